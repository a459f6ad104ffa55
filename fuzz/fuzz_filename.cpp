// The file-name parser on arbitrary path texts. The first byte picks how the
// rest becomes a text: UTF-8 (invalid sequences become U+FFFD), Latin-1 (every
// byte one character), raw UTF-16 (unpaired surrogates included), or a file
// name's bytes (invalid bytes carried as U+DC80..U+DCFF). Every input also
// checks that a file name's bytes survive decoding and encoding.

#include <FilenameParser.h>
#include <NativeName.h>
#include <TextUtil.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    const QByteArray raw(bytes, n);
    const QString asName = fileNameFromBytes(raw);
    if (fileNameBytes(asName) != raw || !isExactFileName(asName) || holdsRawBytes(shownFileName(asName)))
        std::abort();

    QString path;
    switch (data[0] % 4) {
    case 0: path = QString::fromUtf8(bytes, n); break;
    case 1: path = QString::fromLatin1(bytes, n); break;
    case 2: {
        QString units(n / 2, Qt::Uninitialized);
        std::memcpy(units.data(), bytes, size_t(n / 2) * 2);
        path = units;
        // Any text encodes; what it encodes to decodes back to it exactly
        // when isExactFileName says so.
        if ((fileNameFromBytes(fileNameBytes(path)) == path) != isExactFileName(path))
            std::abort();
        break;
    }
    default: path = asName; break;
    }

    const TagInfo tags = ParseFilename(path);
    // Only the three name fields are ever filled.
    if (!tags.Comment.isEmpty() || !tags.Year.isEmpty() || !tags.Genre.isEmpty())
        std::abort();

    // Prepending a folder removes exactly one separator, when there is one.
    const QString joined = PrependFolderName(path);
    const int before = CountSeparators(path, QString(kFolderSeparator));
    const int after = CountSeparators(joined, QString(kFolderSeparator));
    if (after != (before > 0 ? before - 1 : 0))
        std::abort();
    (void)CountSeparators(path, QStringLiteral("- "));
    (void)isPlainDecimal(path);
    return 0;
}
