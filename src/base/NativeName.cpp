#include "NativeName.h"

#include <QHash>
#include <QUrl>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + the byte, for bytes 0x80..0xFF
constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s[0..n), or 0. Overlong forms,
// surrogates and code points past U+10FFFF are not valid.
int validSequence(const unsigned char *s, qsizetype n)
{
    const unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF)
        return n >= 2 && isContinuation(s[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !isContinuation(s[1]) || !isContinuation(s[2]))
            return 0;
        if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !isContinuation(s[1]) || !isContinuation(s[2]) || !isContinuation(s[3]))
            return 0;
        if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

bool isEscape(char16_t u) { return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF; }

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype ascii = 0;
    while (ascii < n && s[ascii] < 0x80)
        ++ascii;
    if (ascii == n)
        return QString::fromLatin1(bytes.data(), n);

    // Every byte gives at most one UTF-16 unit (four bytes give two).
    QString out(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < ascii; ++i)
        *d++ = s[i];
    for (qsizetype i = ascii; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            *d++ = c;
            ++i;
            continue;
        }
        switch (validSequence(s + i, n - i)) {
        case 2:
            *d++ = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            break;
        case 3:
            *d++ = char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            break;
        case 4: {
            const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12)
                | (char32_t(s[i + 2] & 0x3F) << 6) | char32_t(s[i + 3] & 0x3F);
            *d++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 4;
            break;
        }
        default:
            *d++ = char16_t(kEscapeBase + c); // one byte; the next may start a valid sequence
            ++i;
        }
    }
    out.truncate(d - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QByteArray fileNameBytes(QStringView name)
{
    const char16_t *u = name.utf16();
    const qsizetype n = name.size();
    QByteArray out(n * 3, Qt::Uninitialized);
    auto *d = reinterpret_cast<unsigned char *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            *d++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
            *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (isEscape(char16_t(c))) {
            *d++ = static_cast<unsigned char>(c - kEscapeBase);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement; // a lone surrogate no decoding gives
        if (c < 0x800) {
            *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        } else {
            *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        }
        *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    out.truncate(reinterpret_cast<char *>(d) - out.data());
    return out;
}

bool isExactFileName(QStringView name) { return fileNameFromBytes(fileNameBytes(name)) == name; }

namespace {

// Index of the first escaped byte at or after `from`, or -1. The low half of
// a surrogate pair is never one.
qsizetype nextRawByte(QStringView name, qsizetype from)
{
    const char16_t *u = name.utf16();
    for (qsizetype i = from; i < name.size(); ++i)
        if (isEscape(u[i]) && !(i > 0 && u[i - 1] >= 0xD800 && u[i - 1] <= 0xDBFF))
            return i;
    return -1;
}

} // namespace

bool holdsRawBytes(QStringView name) { return nextRawByte(name, 0) >= 0; }

QString shownFileName(QString name)
{
    for (qsizetype i = nextRawByte(name, 0); i >= 0; i = nextRawByte(name, i + 1))
        name[i] = QChar(kReplacement);
    return name;
}

QString fileNameFromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return url.toLocalFile(); // a share by host name: no byte path of ours
    return fileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString fileUrlFromName(QStringView name)
{
    return QStringLiteral("file://") + QString::fromLatin1(fileNameBytes(name).toPercentEncoding("/"));
}

namespace {

bool existsBytes(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The entries of `folder` whose Qt decoding is `shown`, in byte order.
QList<QByteArray> entriesShownAs(const QByteArray &folder, const QString &shown)
{
    QList<QByteArray> found;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.isEmpty() ? "." : folder.constData()), ::closedir);
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (QString::fromUtf8(name) == shown)
            found.append(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The bytes of `path` with each missing component that holds U+FFFD replaced
// by the `pick`th entry shown the same way; empty when nothing matches.
QByteArray resolveOne(const QString &path, int pick)
{
    const QStringList parts = path.split(u'/');
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            resolved += '/';
        const QByteArray plain = fileNameBytes(parts[i]);
        if (!parts[i].contains(QChar(kReplacement)) || existsBytes(resolved + plain)) {
            resolved += plain;
            continue;
        }
        const QList<QByteArray> matches = entriesShownAs(resolved, parts[i]);
        if (matches.isEmpty())
            return {};
        // Only the last component can be one of several picked ones; a folder
        // on the way is the first that matches.
        const int index = i + 1 == parts.size() ? std::min<int>(pick, int(matches.size()) - 1) : 0;
        resolved += matches[index];
    }
    return resolved;
}

} // namespace

QStringList resolveDialogPaths(const QStringList &paths)
{
    QStringList out;
    out.reserve(paths.size());
    QHash<QString, int> seen;
    for (const QString &path : paths) {
        if (!path.contains(QChar(kReplacement)) || existsBytes(fileNameBytes(path))) {
            out.append(path);
            continue;
        }
        const QByteArray resolved = resolveOne(path, seen[path]++);
        out.append(resolved.isEmpty() ? path : fileNameFromBytes(resolved));
    }
    return out;
}
