#include "FilenameParser.h"

#include "TextUtil.h"

#include <QStringList>

int CountSeparators(const QString &text, const QString &separator)
{
    if (text.isEmpty() || separator.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            return count;
        ++count;
        from = at + separator.size();
    }
}

QString PrependFolderName(const QString &path)
{
    const qsizetype last = path.lastIndexOf(kFolderSeparator);
    if (last < 0)
        return path;
    return trimSpaces(path.left(last)) + QStringLiteral(" - ") + trimSpaces(path.mid(last + 1));
}

bool isPlainDecimal(const QString &text)
{
    const QString t = trimSpaces(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && t.at(i) >= u'0' && t.at(i) <= u'9')
            ++i;
        return i - start;
    };
    const qsizetype intDigits = digits();
    if (i < n && t.at(i) == u'.') {
        ++i;
        const qsizetype fracDigits = digits();
        if (intDigits == 0 && fracDigits == 0)
            return false;
    } else if (intDigits == 0) {
        return false;
    }
    return i == n;
}

namespace {

// One reading of one path. Returns true when the result is final as it stands
// (a name without spaces); otherwise `rest` is the name as left by the artist
// and part rules, for the folder-fallback test.
bool parseOnce(const QString &path, TagInfo &r, QString &rest)
{
    QString n = path;
    const qsizetype sep = n.lastIndexOf(kFolderSeparator);
    if (sep >= 0)
        n = n.mid(sep + 1);
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot >= 0) // a name without a dot keeps the whole name
        n.truncate(dot);
    n = trimSpaces(n);

    if (CountSeparators(n, QStringLiteral(" ")) == 0) {
        r.Title = n.replace(u'_', u' ');
        return true;
    }
    n = trimSpaces(n.replace(u'_', u' '));

    const qsizetype close = n.indexOf(u')');
    if (n.startsWith(u'(') && CountSeparators(n, QStringLiteral("-")) < 3 && close >= 0) {
        // "(Artist) Title", "(Artist) - Title", "(Artist) Title - Album"
        r.Artist = n.mid(1, close - 1);
        n = trimSpaces(n.mid(close + 1));
        const qsizetype dash = n.indexOf(u'-');
        if (n.startsWith(u'-')) {
            r.Title = trimSpaces(n.mid(1));
        } else if (dash >= 0) {
            r.Title = n.left(dash);
            r.Album = n.mid(dash + 1);
        } else {
            r.Title = n;
        }
    } else {
        // "Artist - Album - 03 - Title": the first text part is the artist, the
        // first text part after a number the title, the first other one the album.
        const QStringList parts = n.split(QStringLiteral("- "));
        bool previousNumeric = false;
        for (const QString &part : parts) {
            const bool numeric = isPlainDecimal(part);
            if (!numeric) {
                if (r.Artist.isEmpty()) {
                    r.Artist = part;
                } else if (previousNumeric) {
                    if (r.Title.isEmpty())
                        r.Title = part;
                } else if (r.Album.isEmpty()) {
                    r.Album = part;
                }
            }
            previousNumeric = numeric;
        }
    }
    r.Artist.remove(u'(').remove(u')');
    rest = n;
    return false;
}

bool hasTwoSeparators(const QString &path)
{
    const qsizetype first = path.indexOf(kFolderSeparator);
    return first >= 0 && first != path.lastIndexOf(kFolderSeparator);
}

} // namespace

TagInfo ParseFilename(const QString &pathIn)
{
    QString path = pathIn;
    // Each round joins one folder into the name, so this ends when at most one
    // separator is left.
    for (;;) {
        TagInfo r;
        QString rest;
        if (parseOnce(path, r, rest))
            return r;
        if (r.Title.isEmpty() && !rest.startsWith(u'(') && hasTwoSeparators(path)) {
            path = PrependFolderName(path);
            continue;
        }
        return r;
    }
}
