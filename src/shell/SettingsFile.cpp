#include "SettingsFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
QByteArray boolWord(bool b) { return b ? "True" : "False"; }
} // namespace

QByteArray formatSettings(const SkinSettings &s)
{
    QByteArray out;
    auto line = [&out](const QByteArray &value, const char *key) {
        out += value;
        out += key;
        out += "\r\n";
    };
    line(QByteArray::number(s.playlistFontColor), " //Playlist Font Color");
    line(s.playlistFontName.toLocal8Bit(), " //Playlist Font Name");
    line(QByteArray::number(s.playlistBackColor), " //Playlist Background Color");
    line(QByteArray::number(s.otherBackColor), " //All Other Background Color");
    line(boolWord(s.bConfirmDelete), " //Confirm Delete");
    line(boolWord(s.bSavePlaylist), " //Save Playlist");
    line(boolWord(s.bSaveSettings), " //Save Settings");
    line(boolWord(s.bScrollTitle), " //Scroll Title");
    line(QByteArray::number(s.balance), " //Volume");
    line(s.sPlayerName.toLocal8Bit(), " //Player Title");
    return out;
}

std::optional<QString> SaveINIFile(const QString &folder, const SkinSettings &s)
{
    QSaveFile f(folder + kSettingsFileName);
    const QByteArray bytes = formatSettings(s);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    if (f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString();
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
