// File names as bytes: decoding keeps every byte, encoding gives them back,
// and valid UTF-8 reads exactly as Qt's own strict decoder reads it.

#include "NativeName.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

// Qt's strict decoder is the independent judge of what valid UTF-8 is.
bool validUtf8(const QByteArray &bytes, QString *text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder(bytes);
    return !decoder.hasError();
}

void expectRoundTrip(const QByteArray &bytes)
{
    const QString name = fileNameFromBytes(bytes);
    ASSERT_EQ(fileNameBytes(name), bytes) << bytes.toHex().toStdString();
    ASSERT_TRUE(isExactFileName(name));
    QString strict;
    const bool valid = validUtf8(bytes, &strict);
    ASSERT_EQ(holdsRawBytes(name), !valid) << bytes.toHex().toStdString();
    if (valid)
        ASSERT_EQ(name, strict) << bytes.toHex().toStdString();
    else
        ASSERT_FALSE(holdsRawBytes(shownFileName(name)));
}

TEST(NativeName, NamedCasesRoundTrip)
{
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"empty", ""},
        {"ASCII", "/music/a b.mp3"},
        {"two, three and four byte characters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"Latin-1", "caf\xe9.mp3"},
        {"lone continuation bytes", "\x80\xbf"},
        {"sequence cut at the end", "ab\xe2\x82"},
        {"sequence cut by ASCII", "\xe2(\x82"},
        {"overlong slash", "\xc0\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf"},
        {"encoded surrogate", "\xed\xa0\x80\xed\xb2\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
        {"bytes no sequence starts with", "\xf5\xf8\xfe\xff"},
        {"escape-looking valid character U+10080", "\xf0\x90\x82\x80"},
        {"newline and control bytes", "a\nb\x01\x7f"},
    };
    for (const auto &[row, bytes] : cases) {
        SCOPED_TRACE(row);
        expectRoundTrip(bytes);
    }
}

TEST(NativeName, EveryShortByteStringRoundTrips)
{
    QByteArray bytes(2, '\0');
    for (int a = 1; a < 256; ++a) {
        expectRoundTrip(QByteArray(1, char(a)));
        for (int b = 1; b < 256; ++b) {
            bytes[0] = char(a);
            bytes[1] = char(b);
            expectRoundTrip(bytes);
        }
    }
    // Random longer strings, weighted towards bytes that start or continue sequences.
    std::mt19937 random(12345);
    const unsigned char pool[] = {'a',  '/',  0x80, 0x8f, 0x90, 0xa0, 0xbf, 0xc2, 0xc3,
                                  0xdf, 0xe0, 0xe2, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int i = 0; i < 200000; ++i) {
        QByteArray s(int(random() % 9) + 1, '\0');
        for (char &c : s)
            c = char(pool[random() % sizeof pool]);
        expectRoundTrip(s);
    }
}

TEST(NativeName, ShownTextMarksOnlyRawBytes)
{
    const QString name = fileNameFromBytes("\xf0\x90\x82\x80 caf\xe9");
    EXPECT_EQ(shownFileName(name), QStringLiteral("\U00010080 caf\uFFFD"));
    // A lone surrogate no decoding gives has no bytes of its own.
    EXPECT_FALSE(isExactFileName(QString(QChar(0xD800))));
    EXPECT_EQ(fileNameBytes(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd"));
}

} // namespace
