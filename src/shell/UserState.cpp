#include "UserState.h"

#include "SafeWrite.h"

#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>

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

// The keys inside a font's group and the window's group, for the reader and the writer.
constexpr char kFontName[] = "/FontName", kFontSize[] = "/FontSize", kBold[] = "/Bold", kItalic[] = "/Italic";
constexpr char kLeft[] = "/Left", kTop[] = "/Top";

std::optional<qint64> number(const QSettings &ini, const QString &key, qint64 min, qint64 max)
{
    bool ok = false;
    const qlonglong n = ini.value(key).toString().trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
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
    f.pointSize = ini.value(group + QLatin1String(kFontSize)).toString().toDouble(&ok);
    const auto bold = flag(ini, group + QLatin1String(kBold));
    const auto italic = flag(ini, group + QLatin1String(kItalic));
    if (!ok || f.pointSize < kMinPoints || f.pointSize > kMaxPoints || !bold || !italic)
        return std::nullopt;
    f.bold = *bold;
    f.italic = *italic;
    if (withFamily) {
        f.family = ini.value(group + QLatin1String(kFontName)).toString();
        if (f.family.trimmed().isEmpty())
            return std::nullopt;
    }
    return f;
}

void putFont(QSettings &ini, const QString &group, const FontLook &f, bool withFamily)
{
    if (withFamily)
        ini.setValue(group + QLatin1String(kFontName), f.family);
    ini.setValue(group + QLatin1String(kFontSize), QString::number(f.pointSize));
    ini.setValue(group + QLatin1String(kBold), f.bold ? QStringLiteral("true") : QStringLiteral("false"));
    ini.setValue(group + QLatin1String(kItalic), f.italic ? QStringLiteral("true") : QStringLiteral("false"));
}

// One value of the file: its key (a group for a font or the window's place)
// and how it is read into a state and written from one. The reader and the
// writer both walk kEntries, so a key is spelled once.
struct Entry
{
    const char *key;
    void (*read)(const QSettings &ini, const QString &key, UserState &s);
    void (*write)(QSettings &ini, const QString &key, const UserState &s);
};

// Writes the value under `key` when the state has one.
template <auto field>
void putValue(QSettings &ini, const QString &key, const UserState &s)
{
    if (s.*field)
        ini.setValue(key, *(s.*field));
}

// A whole number in min .. max.
template <auto field, qint64 min, qint64 max>
constexpr Entry whole(const char *key)
{
    return {key,
            [](const QSettings &ini, const QString &k, UserState &s) {
                if (const auto n = number(ini, k, min, max))
                    s.*field = int(*n);
            },
            &putValue<field>};
}

template <auto field>
constexpr Entry colourAt(const char *key)
{
    return whole<field, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()>(key);
}

// FontSize, Bold and Italic in the group, and FontName too when withFamily.
template <auto field, bool withFamily>
constexpr Entry fontIn(const char *group)
{
    return {group, [](const QSettings &ini, const QString &g, UserState &s) { s.*field = font(ini, g, withFamily); },
            [](QSettings &ini, const QString &g, const UserState &s) {
                if (s.*field)
                    putFont(ini, g, *(s.*field), withFamily);
            }};
}

// Left and Top in the group; a place needs both.
template <auto field>
constexpr Entry placeIn(const char *group)
{
    return {group,
            [](const QSettings &ini, const QString &g, UserState &s) {
                const auto left = number(ini, g + QLatin1String(kLeft), -100000, 100000);
                const auto top = number(ini, g + QLatin1String(kTop), -100000, 100000);
                if (left && top)
                    s.*field = QPoint(int(*left), int(*top));
            },
            [](QSettings &ini, const QString &g, const UserState &s) {
                if (s.*field) {
                    ini.setValue(g + QLatin1String(kLeft), (s.*field)->x());
                    ini.setValue(g + QLatin1String(kTop), (s.*field)->y());
                }
            }};
}

// Any text but an empty one.
template <auto field>
constexpr Entry textAt(const char *key)
{
    return {key,
            [](const QSettings &ini, const QString &k, UserState &s) {
                const QString text = ini.value(k).toString();
                if (!text.isEmpty())
                    s.*field = text;
            },
            &putValue<field>};
}

// Written true or false; read as true only when it says "true".
template <auto field>
constexpr Entry yesNoAt(const char *key)
{
    return {key,
            [](const QSettings &ini, const QString &k, UserState &s) {
                if (const QVariant v = ini.value(k); v.isValid())
                    s.*field = v.toString() == QLatin1String("true");
            },
            &putValue<field>};
}

constexpr Entry kEntries[] = {
    whole<&UserState::volume, -3000, 0>("Sound/Volume"),
    fontIn<&UserState::playlistFont, false>("Playlist"),
    colourAt<&UserState::playlistChosenColor>("Playlist/ChosenColor"),
    whole<&UserState::titleWidth, 1, kMaxColumnWidth>("Playlist/TitleWidth"),
    whole<&UserState::currentEntry, 1, 32767>("Playlist/CurrentEntry"),
    fontIn<&UserState::displayFont, true>("Display"),
    colourAt<&UserState::displayColor>("Display/Color"),
    colourAt<&UserState::displayChosenColor>("Display/ChosenColor"),
    placeIn<&UserState::windowPos>("Window"),
    textAt<&UserState::openFolder>("Open/Folder"),
    yesNoAt<&UserState::preferId3v2>("Tags/PreferId3v2"),
};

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
    for (const Entry &e : kEntries)
        e.read(ini, QString::fromLatin1(e.key), s);
    return s;
}

std::optional<QString> writeUserState(const QString &path, const UserState &s)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    // QSettings writes the INI text (and would merge with an existing file),
    // so it writes alone into a scratch folder; the text then goes to the kept
    // file through the one safe way of writing it.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return QStringLiteral("cannot make a temporary folder: %1").arg(scratch.errorString());
    const QString draft = scratch.filePath(QStringLiteral("state.ini"));
    {
        QSettings ini(draft, QSettings::IniFormat);
        for (const Entry &e : kEntries)
            e.write(ini, QString::fromLatin1(e.key), s);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return QStringLiteral("cannot write the temporary file %1").arg(QDir::toNativeSeparators(draft));
    }
    // With nothing to keep, QSettings makes no file; an empty one says just that.
    QByteArray bytes;
    if (QFile f(draft); f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return f.errorString();
        bytes = f.readAll();
    }
    if (const QString failed = writeWholeFile(path, bytes); !failed.isEmpty())
        return failed;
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
