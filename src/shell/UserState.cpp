#include "UserState.h"

#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

bool operator==(const FontLook &a, const FontLook &b)
{
    return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic;
}

QString userStateFilePath()
{
    return QFileInfo(reg::storeFilePath()).absolutePath() + QStringLiteral("/state.ini");
}

namespace {

// Point sizes outside this range are no font a user chose.
constexpr double kMinPoints = 1;
constexpr double kMaxPoints = 200;
constexpr int kMaxColumnWidth = 10000;

std::optional<qint64> number(const QSettings &ini, const QString &key, qint64 min, qint64 max)
{
    bool ok = false;
    const qlonglong n = ini.value(key).toString().trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<qint32> colour(const QSettings &ini, const QString &key)
{
    if (const auto n = number(ini, key, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
        return qint32(*n);
    return std::nullopt;
}

std::optional<bool> flag(const QSettings &ini, const QString &key)
{
    const QString t = ini.value(key).toString().trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<FontLook> font(const QSettings &ini, const QString &group, bool withFamily)
{
    FontLook f;
    bool ok = false;
    f.pointSize = ini.value(group + QStringLiteral("/FontSize")).toString().toDouble(&ok);
    const auto bold = flag(ini, group + QStringLiteral("/Bold"));
    const auto italic = flag(ini, group + QStringLiteral("/Italic"));
    if (!ok || f.pointSize < kMinPoints || f.pointSize > kMaxPoints || !bold || !italic)
        return std::nullopt;
    f.bold = *bold;
    f.italic = *italic;
    if (withFamily) {
        f.family = ini.value(group + QStringLiteral("/FontName")).toString();
        if (f.family.trimmed().isEmpty())
            return std::nullopt;
    }
    return f;
}

void putFont(QSettings &ini, const QString &group, const FontLook &f, bool withFamily)
{
    if (withFamily)
        ini.setValue(group + QStringLiteral("/FontName"), f.family);
    ini.setValue(group + QStringLiteral("/FontSize"), QString::number(f.pointSize));
    ini.setValue(group + QStringLiteral("/Bold"), f.bold ? QStringLiteral("true") : QStringLiteral("false"));
    ini.setValue(group + QStringLiteral("/Italic"), f.italic ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

UserState readUserState(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxUserStateBytes)
        return {};
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {};
    UserState s;
    if (const auto v = number(ini, QStringLiteral("Sound/Volume"), -3000, 0))
        s.volume = int(*v);
    s.playlistFont = font(ini, QStringLiteral("Playlist"), false);
    s.playlistChosenColor = colour(ini, QStringLiteral("Playlist/ChosenColor"));
    if (const auto w = number(ini, QStringLiteral("Playlist/TitleWidth"), 1, kMaxColumnWidth))
        s.titleWidth = int(*w);
    if (const auto k = number(ini, QStringLiteral("Playlist/CurrentEntry"), 1, 32767))
        s.currentEntry = int(*k);
    s.displayFont = font(ini, QStringLiteral("Display"), true);
    s.displayColor = colour(ini, QStringLiteral("Display/Color"));
    s.displayChosenColor = colour(ini, QStringLiteral("Display/ChosenColor"));
    const auto left = number(ini, QStringLiteral("Window/Left"), -100000, 100000);
    const auto top = number(ini, QStringLiteral("Window/Top"), -100000, 100000);
    if (left && top)
        s.windowPos = QPoint(int(*left), int(*top));
    const QString folder = ini.value(QStringLiteral("Open/Folder")).toString();
    if (!folder.isEmpty())
        s.openFolder = folder;
    if (const QVariant prefer = ini.value(QStringLiteral("Tags/PreferId3v2")); prefer.isValid())
        s.preferId3v2 = prefer.toString() == QLatin1String("true");
    return s;
}

std::optional<QString> writeUserState(const QString &path, const UserState &s)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    // QSettings would read an existing file first to merge with it; the new
    // file is written alone and then renamed over the old one.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    {
        QSettings ini(temporary, QSettings::IniFormat);
        if (s.volume)
            ini.setValue(QStringLiteral("Sound/Volume"), *s.volume);
        if (s.playlistFont)
            putFont(ini, QStringLiteral("Playlist"), *s.playlistFont, false);
        if (s.playlistChosenColor)
            ini.setValue(QStringLiteral("Playlist/ChosenColor"), *s.playlistChosenColor);
        if (s.titleWidth)
            ini.setValue(QStringLiteral("Playlist/TitleWidth"), *s.titleWidth);
        if (s.currentEntry)
            ini.setValue(QStringLiteral("Playlist/CurrentEntry"), *s.currentEntry);
        if (s.displayFont)
            putFont(ini, QStringLiteral("Display"), *s.displayFont, true);
        if (s.displayColor)
            ini.setValue(QStringLiteral("Display/Color"), *s.displayColor);
        if (s.displayChosenColor)
            ini.setValue(QStringLiteral("Display/ChosenColor"), *s.displayChosenColor);
        if (s.windowPos) {
            ini.setValue(QStringLiteral("Window/Left"), s.windowPos->x());
            ini.setValue(QStringLiteral("Window/Top"), s.windowPos->y());
        }
        if (s.openFolder)
            ini.setValue(QStringLiteral("Open/Folder"), *s.openFolder);
        if (s.preferId3v2)
            ini.setValue(QStringLiteral("Tags/PreferId3v2"), *s.preferId3v2);
        ini.sync();
        // With nothing to keep, QSettings makes no file; an empty one says just that.
        if (ini.status() == QSettings::NoError && !QFileInfo::exists(temporary)) {
            QFile empty(temporary);
            if (!empty.open(QIODevice::WriteOnly))
                return empty.errorString();
        }
        if (ini.status() != QSettings::NoError) {
            QFile::remove(temporary);
            return QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(temporary));
        }
    }
    // rename() replaces the old file in one step; QFile::rename would refuse to.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return why;
    }
    return std::nullopt;
}

QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return window.topLeft();
    const QRect *best = &screens.first();
    qint64 bestArea = 0;
    for (const QRect &s : screens) {
        const QRect common = s.intersected(window);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    const QRect &s = *best;
    const int x = qMax(s.left(), qMin(window.left(), s.right() + 1 - window.width()));
    const int y = qMax(s.top(), qMin(window.top(), s.bottom() + 1 - window.height()));
    return {x, y};
}
