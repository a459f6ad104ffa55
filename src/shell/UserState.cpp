/*
 * Loads and saves the per-user "state.ini" through QSettings in INI format, one row of
 * keptIn(KeptFile::StateIni) at a time. readValue turns a row's keys into a KeptValue, or leaves
 * it empty when they are missing or unreadable. writeValue writes whichever alternative a value
 * holds. Saving lets QSettings write into a scratch folder and then passes the finished bytes to
 * writeWholeFile. keepOnScreen is a separate geometry helper for placing the window on a screen.
 */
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

// absolutePath drops the store's own file name, so "state.ini" lands in the same folder as the
// registry store.
QString userStateFilePath() { return QFileInfo(reg::storeFilePath()).absolutePath() + QStringLiteral("/state.ini"); }

namespace {

// The keys inside a font's group and the window's group, for the reader and the writer.
constexpr char kFontName[] = "/FontName", kFontSize[] = "/FontSize", kBold[] = "/Bold", kItalic[] = "/Italic";
constexpr char kLeft[] = "/Left", kTop[] = "/Top";

// A missing key reads as an empty string, which toLongLong rejects, so it gives none; for example
// " 42 " with a range of 0 to 100 gives 42, and "101" gives none.
std::optional<qint64> number(const QSettings &ini, const QString &key, qint64 min, qint64 max)
{
    bool ok = false;
    const qlonglong n = ini.value(key).toString().trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

// The match ignores letter case and surrounding spaces, so " False " counts; any other text, or a
// missing key, gives none.
std::optional<bool> flag(const QSettings &ini, const QString &key)
{
    const QString t = ini.value(key).toString().trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// FontSize (in `row`'s range), Bold and Italic in the group, and FontName
// too for a LookAndFamily.
std::optional<FontLook> font(const QSettings &ini, const QString &group, const KeptSetting &row)
{
    FontLook f;
    bool ok = false;
    f.pointSize = ini.value(group + QLatin1String(kFontSize)).toString().toDouble(&ok);
    const auto bold = flag(ini, group + QLatin1String(kBold));
    const auto italic = flag(ini, group + QLatin1String(kItalic));
    // All four parts must be readable and the size must lie in the row's range; one bad part drops
    // the whole font, not just that part.
    if (!ok || f.pointSize < row.min || f.pointSize > row.max || !bold || !italic)
        return std::nullopt;
    f.bold = *bold;
    f.italic = *italic;
    if (row.type == KeptType::LookAndFamily) {
        f.family = ini.value(group + QLatin1String(kFontName)).toString();
        // A family made only of spaces counts as missing, but a family that is accepted is kept
        // untrimmed.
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
    // The flags are written as lowercase words, which flag() reads back.
    ini.setValue(group + QLatin1String(kBold), f.bold ? QStringLiteral("true") : QStringLiteral("false"));
    ini.setValue(group + QLatin1String(kItalic), f.italic ? QStringLiteral("true") : QStringLiteral("false"));
}

// The value of `row` in the file, or none.
KeptValue readValue(const QSettings &ini, const KeptSetting &row)
{
    const QString key = QString::fromLatin1(row.key);
    switch (row.type) {
    case KeptType::Number:
        if (const auto n = number(ini, key, row.min, row.max))
            return qint32(*n);
        break;
    case KeptType::Look:
    case KeptType::LookAndFamily:
        if (const auto f = font(ini, key, row))
            return *f;
        break;
    case KeptType::Place: {
        // A place needs both.
        const auto left = number(ini, key + QLatin1String(kLeft), row.min, row.max);
        const auto top = number(ini, key + QLatin1String(kTop), row.min, row.max);
        if (left && top)
            return QPoint(int(*left), int(*top));
        break;
    }
    case KeptType::Text:
        // An empty text counts as no value, so a text saved as empty is not restored.
        if (const QString text = ini.value(key).toString(); !text.isEmpty())
            return text;
        break;
    case KeptType::Flag:
        // Written true or false; read as true only when it says "true".
        if (const QVariant v = ini.value(key); v.isValid())
            return v.toString() == QLatin1String("true");
        break;
    case KeptType::Family: break; // kept in "skin.ini" only
    }
    return {};
}

void writeValue(QSettings &ini, const KeptSetting &row, const KeptValue &value)
{
    const QString key = QString::fromLatin1(row.key);
    // The alternative the value holds decides what is written; the row's type matters only for
    // whether a font's family is written.
    if (const bool *b = std::get_if<bool>(&value))
        ini.setValue(key, *b);
    else if (const qint32 *n = std::get_if<qint32>(&value))
        ini.setValue(key, *n);
    else if (const QString *text = std::get_if<QString>(&value))
        ini.setValue(key, *text);
    else if (const FontLook *f = std::get_if<FontLook>(&value))
        putFont(ini, key, *f, row.type == KeptType::LookAndFamily);
    else if (const QPoint *p = std::get_if<QPoint>(&value)) {
        ini.setValue(key + QLatin1String(kLeft), p->x());
        ini.setValue(key + QLatin1String(kTop), p->y());
    }
}

} // namespace

KeptValues readUserState(const QString &path)
{
    const QFileInfo info(path);
    // A folder, a missing path or a file over the size limit gives no values, before any parsing
    // is done.
    if (!info.isFile() || info.size() > kMaxUserStateBytes)
        return {};
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {};
    KeptValues s;
    for (const KeptSetting &row : keptIn(KeptFile::StateIni))
        s[row.name] = readValue(ini, row);
    return s;
}

std::optional<QString> writeUserState(const QString &path, const KeptValues &s)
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
        for (const KeptSetting &row : keptIn(KeptFile::StateIni))
            if (fitsType(s[row.name], row.type))
                writeValue(ini, row, s[row.name]);
        // sync forces the text out so that status reports write errors; the block then ends the
        // QSettings object before the draft is read.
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
    // writeWholeFile signals success with an empty string.
    if (const QString failed = writeWholeFile(path, bytes); !failed.isEmpty())
        return failed;
    return std::nullopt;
}

QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return window.topLeft();
    const QRect *best = &screens.first();
    // The area starts at 0 and only a strictly larger overlap wins, so a window that overlaps no
    // screen keeps the first screen, and a tie keeps the earlier screen.
    qint64 bestArea = 0;
    for (const QRect &s : screens) {
        const QRect common = s.intersected(window);
        // The product is taken in 64 bits so that large screens cannot overflow it; an empty
        // intersection gives 0.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    const QRect &s = *best;
    // The qMin picks the leftmost x that still keeps the right edge on the screen, and the qMax
    // applied last keeps the left edge on it. For example, a screen at 0 with width 1920 and a
    // window at 1800 with width 400 gives qMin(1800, 1520) = 1520.
    const int x = qMax(s.left(), qMin(window.left(), s.right() + 1 - window.width()));
    const int y = qMax(s.top(), qMin(window.top(), s.bottom() + 1 - window.height()));
    return {x, y};
}
