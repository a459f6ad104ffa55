#include "SettingsFile.h"

#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace {

QByteArray boolWord(bool b) { return b ? "True" : "False"; }

// The key texts in the order of the file's lines; the writer and the reader share them.
enum Line { FontColor, FontName, BackColor, OtherBackColor, ConfirmDelete, SavePlaylist, SaveSettings, ScrollTitle,
            Balance, PlayerTitle, LineCount };
constexpr const char *kKeys[LineCount] = {
    " //Playlist Font Color", " //Playlist Font Name", " //Playlist Background Color",
    " //All Other Background Color", " //Confirm Delete", " //Save Playlist", " //Save Settings",
    " //Scroll Title", " //Volume", " //Player Title",
};

} // namespace

QByteArray formatSettings(const SkinSettings &s)
{
    const QByteArray values[LineCount] = {
        QByteArray::number(s.playlistFontColor), s.playlistFontName.toLocal8Bit(),
        QByteArray::number(s.playlistBackColor), QByteArray::number(s.otherBackColor),
        boolWord(s.bConfirmDelete), boolWord(s.bSavePlaylist), boolWord(s.bSaveSettings),
        boolWord(s.bScrollTitle), QByteArray::number(s.balance), s.sPlayerName.toLocal8Bit(),
    };
    QByteArray out;
    for (int i = 0; i < LineCount; ++i) {
        out += values[i];
        out += kKeys[i];
        out += "\r\n";
    }
    return out;
}

namespace {

std::optional<qint32> wholeNumber(const QByteArray &value, qint64 min, qint64 max)
{
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return qint32(n);
}

std::optional<qint32> colour(const QByteArray &value)
{
    return wholeNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

std::optional<bool> flag(const QByteArray &value)
{
    const QByteArray t = value.trimmed().toLower();
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    if (const auto n = colour(t))
        return *n != 0;
    return std::nullopt;
}

// The lines that ended within `bytes`, and the last one when it ran to the
// end; a line cut by the read limit is not among them.
QList<QByteArray> settingsLines(const QByteArray &bytes, bool cut)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size() && !cut)
        lines << bytes.mid(start);
    return lines;
}

// `seen` tells which keys had a line.
StoredSkinSettings parseLines(const QByteArray &bytes, bool cut, bool (&seen)[LineCount])
{
    StoredSkinSettings s;
    for (const QByteArray &line : settingsLines(bytes, cut)) {
        for (int key = 0; key < LineCount; ++key) {
            if (seen[key] || !line.endsWith(kKeys[key]))
                continue;
            seen[key] = true;
            const QByteArray value = line.left(line.size() - qsizetype(std::strlen(kKeys[key])));
            switch (Line(key)) {
            case FontColor: s.playlistFontColor = colour(value); break;
            case FontName: {
                const QString name = QString::fromLocal8Bit(value).trimmed();
                if (!name.isEmpty())
                    s.playlistFontName = name;
                break;
            }
            case BackColor: s.playlistBackColor = colour(value); break;
            case OtherBackColor: s.otherBackColor = colour(value); break;
            case ConfirmDelete: s.bConfirmDelete = flag(value); break;
            case SavePlaylist: s.bSavePlaylist = flag(value); break;
            case SaveSettings: s.bSaveSettings = flag(value); break;
            case ScrollTitle: s.bScrollTitle = flag(value); break;
            case Balance: s.balance = wholeNumber(value, -3000, 3000); break;
            case PlayerTitle: s.sPlayerName = QString::fromLocal8Bit(value); break;
            case LineCount: break;
            }
            break;
        }
    }
    return s;
}

} // namespace

SkinSettings StoredSkinSettings::over(SkinSettings start) const
{
    auto take = [](auto &target, const auto &read) {
        if (read)
            target = *read;
    };
    take(start.playlistFontColor, playlistFontColor);
    take(start.playlistFontName, playlistFontName);
    take(start.playlistBackColor, playlistBackColor);
    take(start.otherBackColor, otherBackColor);
    take(start.bConfirmDelete, bConfirmDelete);
    take(start.bSavePlaylist, bSavePlaylist);
    take(start.bSaveSettings, bSaveSettings);
    take(start.bScrollTitle, bScrollTitle);
    take(start.balance, balance);
    take(start.sPlayerName, sPlayerName);
    return start;
}

namespace {

// Why `bytes` are not a whole settings file, or empty when they are.
QString damageIn(const QByteArray &bytes, const StoredSkinSettings &read, const bool (&seen)[LineCount])
{
    if (bytes.isEmpty())
        return QStringLiteral("it is empty");
    if (bytes.size() > kMaxSettingsFileBytes)
        return QStringLiteral("it is larger than a settings file can be");
    // The font name and the title may be empty; every other line holds a value.
    const bool readable[LineCount] = {
        bool(read.playlistFontColor), true, bool(read.playlistBackColor), bool(read.otherBackColor),
        bool(read.bConfirmDelete), bool(read.bSavePlaylist), bool(read.bSaveSettings), bool(read.bScrollTitle),
        bool(read.balance), true,
    };
    for (int key = 0; key < LineCount; ++key) {
        if (!seen[key] || !readable[key])
            return QStringLiteral("its line \u201c%1\u201d is missing or cannot be read")
                .arg(QString::fromLatin1(kKeys[key]).trimmed());
    }
    return {};
}

} // namespace

StoredSkinSettings parseSettings(const QByteArray &bytes)
{
    const bool cut = bytes.size() > kMaxSettingsFileBytes;
    bool seen[LineCount] = {};
    return parseLines(cut ? bytes.left(kMaxSettingsFileBytes) : bytes, cut, seen);
}

SettingsFileRead readSettingsFile(const QString &folder)
{
    const QString path = folder + kSettingsFileName;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    // A folder, a pipe or a device under that name is no settings file; opening a pipe would wait for a writer.
    if (!info.isFile())
        return {{}, QStringLiteral("it is not a normal file"), false};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, f.errorString(), false};
    // One byte past the limit tells a cut file from one that ends there.
    const QByteArray bytes = f.read(kMaxSettingsFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return {{}, f.errorString(), false};
    const bool cut = bytes.size() > kMaxSettingsFileBytes;
    bool seen[LineCount] = {};
    SettingsFileRead result;
    result.values = parseLines(cut ? bytes.left(kMaxSettingsFileBytes) : bytes, cut, seen);
    result.damage = damageIn(bytes, result.values, seen);
    result.movable = true;
    return result;
}

StoredSkinSettings ReadINIFile(const QString &folder) { return readSettingsFile(folder).values; }

std::optional<QString> SaveINIFile(const QString &folder, const SkinSettings &s)
{
    if (const QString failed = writeWholeFile(folder + kSettingsFileName, formatSettings(s)); !failed.isEmpty())
        return failed;
    return std::nullopt;
}

namespace {

struct Failure
{
    QString reason;
};

QString beforeSlash(const QByteArray &line)
{
    const qsizetype slash = line.indexOf('/');
    return QString::fromLocal8Bit(slash >= 0 ? line.left(slash) : line);
}

qint32 toNumber(const QString &text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (!ok)
        throw Failure{QStringLiteral("Type mismatch")};
    return n;
}

bool toBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return toNumber(t) != 0;
}

} // namespace

LegacySettings LoadINIFile(const QString &path, QString *error)
{
    LegacySettings s;
    QFile f(path);
    try {
        if (!f.open(QIODevice::ReadOnly))
            throw Failure{f.errorString()};
        auto next = [&f]() {
            if (f.atEnd())
                throw Failure{QStringLiteral("Input past end of file")};
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            return beforeSlash(line);
        };
        while (!f.atEnd()) {
            s.playlistFontColor = toNumber(next());
            s.otherFontColor = toNumber(next());
            s.playlistFontName = next().trimmed();
            s.otherFontName = next().trimmed();
            s.playlistBackColor = toNumber(next());
            s.otherBackColor = toNumber(next());
            s.bConfirmDelete = toBool(next());
            s.bSavePlaylist = toBool(next());
            s.bSaveSettings = toBool(next());
            s.bScrollTitle = toBool(next());
            next();
            next();
            s.balance = toNumber(next());
            next();
            s.sPlayerName = next().trimmed();
        }
    } catch (const Failure &failure) {
        if (error)
            *error = failure.reason + QStringLiteral(" in LoadINIFile");
    }
    return s;
}
