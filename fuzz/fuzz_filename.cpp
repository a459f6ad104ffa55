// The file-name parser on arbitrary path texts. The first byte picks how the
// rest becomes a text: UTF-8 (invalid sequences become U+FFFD), Latin-1 (every
// byte one character), or raw UTF-16 (unpaired surrogates included).

#include <FilenameParser.h>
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
    QString path;
    switch (data[0] % 3) {
    case 0: path = QString::fromUtf8(bytes, n); break;
    case 1: path = QString::fromLatin1(bytes, n); break;
    default: {
        QString raw(n / 2, Qt::Uninitialized);
        std::memcpy(raw.data(), bytes, size_t(n / 2) * 2);
        path = raw;
        break;
    }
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
