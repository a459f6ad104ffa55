/*
 * Tests the file-backed registry calls against a REGEDIT4-style text store kept in a temporary
 * folder. RegistryQuery returns a stored value without asking. Otherwise it asks once through the
 * input box it is given and writes the answer back, so the next query reads that answer. The same
 * fixture also covers the lower-level open, read and write calls, text escaping, write failures
 * and oversized stores, while counting the questions and keeping the last prompt and title.
 */
#include "Registry.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegistryFile : public testing::Test
{
protected:
    // Each test points the store at its own temporary directory, and the path is set back to empty
    // afterwards.
    void SetUp() override { reg::setStoreFilePath(dir.filePath("store/registry.reg")); }
    void TearDown() override { reg::setStoreFilePath({}); }

    // Writes the bytes exactly as given, so tests can plant damaged or oversized stores.
    void writeStore(const QByteArray &text)
    {
        QDir().mkpath(dir.filePath("store"));
        QFile f(reg::storeFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray storeText()
    {
        QFile f(reg::storeFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Answers the input box and counts how often it was asked.
    InputBoxFn answer(const QString &text)
    {
        // The returned input box counts each call and records its prompt and title; a null QString
        // answer plays the part of a cancelled question.
        return [this, text](const QString &prompt, const QString &title) {
            ++asked;
            lastPrompt = prompt;
            lastTitle = title;
            return text;
        };
    }

    QTemporaryDir dir;
    int asked = 0;
    QString lastPrompt, lastTitle;
};

// A store header and key section; each case appends one value line after it.
const QByteArray kHeader = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SoftWare\\VE3Zeriva]\r\n";

TEST_F(RegistryFile, StoredValuesAreReturnedWithoutAsking)
{
    // Each line is stored alone and must come back through RegistryQuery: dword 0000002a gives
    // "42", ffffffff is read as a signed 32-bit value and gives "-1", and hex(1) drops its final
    // byte.
    struct
    {
        QByteArray line;
        const char *expected;
    } cases[] = {
        {"\"Path\"=\"/opt/velmora/\"", "/opt/velmora/"},
        {"\"path\"=\"C:\\\\Programs\\\\\"", "C:\\Programs\\"}, // names ignore letter case
        {"\"Path\"=dword:0000002a", "42"},
        {"\"Path\"=dword:ffffffff", "-1"},
        {"\"Path\"=\"\"", ""}, // stored empty text is an answer
        {"\"Path\"=hex(1):61,62,63", "ab"}, // text without terminator loses its last character
    };
    for (const auto &c : cases) {
        writeStore(kHeader + c.line + "\r\n");
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("Where?"), answer("never")), QString::fromUtf8(c.expected))
            << c.line.constData();
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(RegistryFile, AbsentOrUnusableValuesAskOnceAndStoreTheAnswer)
{
    // Each case must cause exactly one question, whose answer is stored and then read by the
    // second query without asking.
    const QByteArray cases[] = {
        "", // no key at all
        kHeader, // key without the value
        kHeader + "\"Path\"=hex:01,02\r\n", // another type
        kHeader + "\"Path\"=\"$$empty$$\"\r\n", // the absent marker, any case
        "garbage\r\n\x01\x02[", // a damaged file
        kHeader + "\"Path\"=dword:12\r\n", // a malformed line is passed over
    };
    for (const QByteArray &text : cases) {
        QFile::remove(reg::storeFilePath());
        if (!text.isEmpty())
            writeStore(text);
        asked = 0;
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("Enter the folder"), answer("/srv/player")),
                  QStringLiteral("/srv/player"));
        EXPECT_EQ(asked, 1) << text.constData();
        // The input box title is fixed whatever the key, and the prompt is passed through
        // unchanged.
        EXPECT_EQ(lastTitle, QStringLiteral("Quorvath"));
        EXPECT_EQ(lastPrompt, QStringLiteral("Enter the folder"));
        // The next start reads the stored answer.
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("Enter the folder"), answer("other")),
                  QStringLiteral("/srv/player"));
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(RegistryFile, CancelledQuestionStoresEmptyTextAndIsNotAskedAgain)
{
    // The cancelled answer is stored as empty text, which counts as an answer, so the second query
    // returns empty without asking.
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer(QString())), QString());
    EXPECT_TRUE(storeText().contains("\"Path\"=\"\""));
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("late")), QString());
    EXPECT_EQ(asked, 1);
}

TEST_F(RegistryFile, NoPromptMeansNoQuestionAndNothingWritten)
{
    // Without a prompt nothing is asked and no store file is created; the result is empty.
    EXPECT_EQ(RegistryQuery("Path", std::nullopt, answer("x")), QString());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(reg::storeFilePath()));
}

TEST_F(RegistryFile, TextsWithQuotesAndBackslashesRoundTrip)
{
    // The text mixes backslashes, double quotes, non-ASCII letters and a trailing backslash;
    // getting it back from the second query shows the stored escaping reads back exactly.
    const QString tricky = QString::fromUtf8("C:\\Prog \"x\"\\Ünï ü\\");
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer(tricky)), tricky);
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("no")), tricky);
    // A written dword appears as eight lowercase hex digits ending in CRLF, and reads back as the
    // qint32 alternative.
    WriteRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, "N", qint32(42), reg::REG_DWORD);
    EXPECT_TRUE(storeText().contains("\"N\"=dword:0000002a\r\n"));
    EXPECT_TRUE(storeText().startsWith("REGEDIT4\r\n"));
    EXPECT_EQ(std::get<qint32>(ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, "N")), 42);
}

TEST_F(RegistryFile, ReadStatusCodes)
{
    // Opening the key before any store exists fails with ERROR_FILE_NOT_FOUND and leaves the
    // handle at 0.
    reg::HKEY h = 0;
    EXPECT_EQ(reg::RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, "SoftWare\\VE3Zeriva", 0, 1, &h), reg::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, 0u);
    RegData data;
    EXPECT_EQ(ReadValueData(h, "Path", data), -1); // null handle: nothing is read
    writeStore(kHeader + "\"Path\"=\"x\"\r\n\"Bin\"=hex:00\r\n");
    // Key paths match whatever their letter case; failed reads return -1 and leave the destination
    // unchanged, as "Bin" and "Missing" show.
    ASSERT_EQ(reg::RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, "software\\ve3zeriva", 0, 1, &h), reg::ERROR_SUCCESS);
    EXPECT_EQ(ReadValueData(h, "Path", data), 0);
    EXPECT_EQ(std::get<QString>(data), QStringLiteral("x"));
    RegData untouched = QStringLiteral("keep");
    EXPECT_EQ(ReadValueData(h, "Bin", untouched), -1);
    EXPECT_EQ(std::get<QString>(untouched), QStringLiteral("keep"));
    EXPECT_EQ(ReadValueData(h, "Missing", untouched), -1);
    EXPECT_EQ(reg::RegCloseKey(h), 0);
    EXPECT_EQ(WriteValueData(h, "Path", 7, QStringLiteral("ignored")), 0); // unhandled type stores nothing
}

TEST_F(RegistryFile, WriteFailureIsSilentAndTheAnswerStillReturned)
{
    QDir().mkpath(dir.filePath("store"));
    // Mode 0500 takes write permission from the store folder, so no store can be created and every
    // query asks again; the mode is set back to 0700 afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("store")).constData(), 0500), 0);
    runUnprivileged(dir.path(), [&] {
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/x")), QStringLiteral("/x"));
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/y")), QStringLiteral("/y")); // asked again
    });
    ::chmod(QFile::encodeName(dir.filePath("store")).constData(), 0700);
}

TEST_F(RegistryFile, StoreInAFileWhereAFolderShouldBeDoesNotCrash)
{
    // The store's folder is a file: nothing can be written, every read is absent.
    QFile f(dir.filePath("store"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A plain file named "store" stands where the folder should be, so both queries ask and return
    // their own answer.
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/x")), QStringLiteral("/x"));
    EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/y")), QStringLiteral("/y"));
    EXPECT_EQ(asked, 2);
}

TEST_F(RegistryFile, StoreOverOneMebibyteIsUnreadAndMovedAsideByTheNextWrite)
{
    // 1024 * 1024 = 1048576 bytes; a store of exactly this size is still read, and one byte more
    // makes it unreadable.
    constexpr qint64 kLimit = 1024 * 1024;
    const QByteArray stored = kHeader + "\"Path\"=\"/stored/\"\r\n";
    // Blank lines pad the file to the size wanted; the reader passes over them.
    const auto padded = [&](qint64 size) { return stored + QByteArray(size - stored.size(), '\n'); };
    const QString aside = reg::storeFilePath() + ".damaged";
    struct Case
    {
        const char *name;
        qint64 size;
        bool damagedAlreadyThere;
        const char *expected; // what the query returns
        int asked; // questions over two queries
        bool movedAside; // the big file now lives under ".damaged"
    } cases[] = {
        {"exactly the limit is read", kLimit, false, "/stored/", 0, false},
        {"one byte over is damaged and moved aside", kLimit + 1, false, "/typed/", 1, true},
        {"with no room to move it, nothing is written", kLimit + 1, true, "/typed/", 2, false},
    };
    // When the big store can be moved to ".damaged", the typed answer is written, so only one
    // question is asked; when ".damaged" already exists, nothing is moved or written, and both
    // queries ask.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(reg::storeFilePath());
        QFile::remove(aside);
        writeStore(padded(c.size));
        if (c.damagedAlreadyThere) {
            QFile earlier(aside);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        asked = 0;
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/typed/")), QString::fromUtf8(c.expected));
        EXPECT_EQ(RegistryQuery("Path", QStringLiteral("?"), answer("/typed/")), QString::fromUtf8(c.expected));
        EXPECT_EQ(asked, c.asked);
        if (c.movedAside) {
            EXPECT_EQ(QFileInfo(aside).size(), c.size);
            EXPECT_TRUE(storeText().contains("\"Path\"=\"/typed/\""));
        } else {
            // The user's file is never replaced or shortened.
            EXPECT_EQ(QFileInfo(reg::storeFilePath()).size(), c.size);
            // The planted "earlier" file is 7 bytes long; an absent file reports size 0.
            EXPECT_EQ(QFileInfo(aside).size(), c.damagedAlreadyThere ? 7 : 0);
        }
    }
}

} // namespace
