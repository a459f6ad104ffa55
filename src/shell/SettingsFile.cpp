#include "SettingsFile.h"

#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <limits>

namespace {

// The text of a line's value. A row with no value and no start value (the
// playlist's font family) gives an empty text.
QByteArray valueText(const KeptValue &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    if (const qint32 *n = std::get_if<qint32>(&value))
        return QByteArray::number(*n);
    if (const QString *text = std::get_if<QString>(&value))
        return text->toLocal8Bit();
    return {};
}

} // namespace

QByteArray formatSettings(const KeptValues &values)
{
    QByteArray out;
    for (const KeptSetting &row : keptIn(KeptFile::SkinIni)) {
        out += valueText(values.has(row.name) ? values[row.name] : row.start);
        out += row.key;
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

std::optional<bool> flag(const QByteArray &value)
{
    const QByteArray t = value.trimmed().toLower();
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    if (const auto n = wholeNumber(t, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
        return *n != 0;
    return std::nullopt;
}

// The value a line of `row` holds before its key, or none.
KeptValue lineValue(const KeptSetting &row, const QByteArray &value)
{
    switch (row.type) {
    case KeptType::Flag:
        if (const auto b = flag(value))
            return *b;
        break;
    case KeptType::Number:
        if (const auto n = wholeNumber(value, row.min, row.max))
            return *n;
        break;
    case KeptType::Family:
        if (const QString name = QString::fromLocal8Bit(value).trimmed(); !name.isEmpty())
            return name;
        break;
    case KeptType::Text: return QString::fromLocal8Bit(value);
    case KeptType::Look:
    case KeptType::LookAndFamily:
    case KeptType::Place: break; // kept in "state.ini" only
    }
    return {};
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

// Which rows had a line.
using Seen = std::array<bool, std::size_t(Kept::Count)>;

KeptValues parseLines(const QByteArray &bytes, bool cut, Seen &seen)
{
    KeptValues values;
    for (const QByteArray &line : settingsLines(bytes, cut)) {
        for (const KeptSetting &row : keptIn(KeptFile::SkinIni)) {
            bool &rowSeen = seen[std::size_t(row.name)];
            if (rowSeen || !line.endsWith(row.key))
                continue;
            rowSeen = true;
            values[row.name] = lineValue(row, line.left(line.size() - qsizetype(std::strlen(row.key))));
            break;
        }
    }
    return values;
}

// Why `bytes` are not a whole settings file, or empty when they are.
QString damageIn(const QByteArray &bytes, const KeptValues &read, const Seen &seen)
{
    if (bytes.isEmpty())
        return QStringLiteral("it is empty");
    if (bytes.size() > kMaxSettingsFileBytes)
        return QStringLiteral("it is larger than a settings file can be");
    // A font family may be empty; every other line holds a value.
    for (const KeptSetting &row : keptIn(KeptFile::SkinIni)) {
        if (!seen[std::size_t(row.name)] || (!read.has(row.name) && row.type != KeptType::Family))
            return QStringLiteral("its line \u201c%1\u201d is missing or cannot be read")
                .arg(QString::fromLatin1(row.key).trimmed());
    }
    return {};
}

} // namespace

KeptValues parseSettings(const QByteArray &bytes)
{
    const bool cut = bytes.size() > kMaxSettingsFileBytes;
    Seen seen = {};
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
    Seen seen = {};
    SettingsFileRead result;
    result.values = parseLines(cut ? bytes.left(kMaxSettingsFileBytes) : bytes, cut, seen);
    result.damage = damageIn(bytes, result.values, seen);
    result.movable = true;
    return result;
}

KeptValues ReadINIFile(const QString &folder) { return readSettingsFile(folder).values; }

std::optional<QString> SaveINIFile(const QString &folder, const KeptValues &values)
{
    if (const QString failed = writeWholeFile(folder + kSettingsFileName, formatSettings(values)); !failed.isEmpty())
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

// The fifteen lines of the older layout: the value each holds, or none for
// a line that is skipped (and for the fourth, read into displayFamily).
constexpr std::optional<Kept> kLegacyLines[] = {
    Kept::PlaylistFontColor, Kept::DisplayColor,   Kept::PlaylistFamily, std::nullopt,
    Kept::PlaylistBackColor, Kept::OtherBackColor, Kept::ConfirmDelete,  Kept::SavePlaylist,
    Kept::SaveSettings,      Kept::ScrollTitle,    std::nullopt,         std::nullopt,
    Kept::Balance,           std::nullopt,         Kept::PlayerTitle,
};
constexpr int kLegacyDisplayFamilyLine = 3;

KeptValue legacyValue(KeptType type, const QString &text)
{
    switch (type) {
    case KeptType::Number: return toNumber(text);
    case KeptType::Flag: return toBool(text);
    default: return text.trimmed();
    }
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
            for (int line = 0; line < int(std::size(kLegacyLines)); ++line) {
                const QString text = next();
                if (line == kLegacyDisplayFamilyLine)
                    s.displayFamily = text.trimmed();
                else if (const auto name = kLegacyLines[line])
                    s.values[*name] = legacyValue(keptSetting(*name).type, text);
            }
        }
    } catch (const Failure &failure) {
        if (error)
            *error = failure.reason + QStringLiteral(" in LoadINIFile");
    }
    return s;
}
