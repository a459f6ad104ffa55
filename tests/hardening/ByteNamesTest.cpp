// File names are bytes: names that are no valid UTF-8 (Latin-1, stray
// continuation bytes, encoded surrogates, names that differ only in such
// bytes) and a name holding a newline, through a folder scan, tag reading,
// playback, a playlist file and Save, compared byte for byte.

#include "Fixtures.h"

#include <Decoder.h>
#include <FolderScan.h>
#include <ManualClockOutput.h>
#include <MediaPlayer.h>
#include <NativeName.h>
#include <PlaylistFile.h>
#include <PlaylistModel.h>
#include <ShownText.h>

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora::playback;
using namespace fixtures;

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

struct HostileName
{
    const char *row;
    QByteArray name; // the last part of the path, as bytes
};

const std::vector<HostileName> &hostileNames()
{
    static const std::vector<HostileName> names = {
        {"Latin-1", "caf\xe9.mp3"},
        {"lone continuation bytes", "\x80\xbf tail.mp3"},
        {"twin one: differs only in an invalid byte", "twin \xff.mp3"},
        {"twin two", "twin \xfe.mp3"},
        {"a sequence cut short", "\xc3(.mp3"},
        {"an encoded surrogate", "\xed\xb2\x80.mp3"},
        {"an overlong slash", "\xc0\xaf.mp3"},
        {"valid UTF-8", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5.mp3"},
    };
    return names;
}

bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readRaw(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<cannot open>";
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

QByteArray id3v1(const QByteArray &title)
{
    return "TAG" + title.leftJustified(30, '\0', true) + QByteArray("Byte Band").leftJustified(30, '\0')
        + QByteArray(64, '\0') + char(17);
}

// One real MP3 (a quarter second of sine), made once; each copy gets its own tag.
class ByteNames : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString wav = s_dir->filePath(QStringLiteral("tone.wav"));
        const QString mp3 = s_dir->filePath(QStringLiteral("tone.mp3"));
        ASSERT_TRUE(writeWav(wav, 44100, 2, SF_FORMAT_PCM_16, 11025, sine(440, 0.5, 44100)));
        ASSERT_TRUE(encodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")}));
        s_audio = readRaw(fileNameBytes(mp3));
    }
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = fileNameBytes(dir.path());
    }
    void TearDown() override
    {
        // QTemporaryDir cannot remove what Qt cannot name.
        for (const QByteArray &path : made)
            ::unlink(path.constData());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::rmdir(it->constData());
    }

    QByteArray song(const QByteArray &path, const QByteArray &title)
    {
        EXPECT_TRUE(writeRaw(path, s_audio + id3v1(title))) << path.toStdString();
        made.push_back(path);
        return path;
    }
    QByteArray folder(const QByteArray &path)
    {
        EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
        folders.push_back(path);
        return path;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QByteArray s_audio;
    QTemporaryDir dir;
    QByteArray root;
    std::vector<QByteArray> made, folders;
};

// Plays the start of the file through a manual clock: true when the engine
// opened it and time moved.
bool plays(const QString &path)
{
    auto out = std::make_unique<ManualClockOutput>(2048, 512);
    ManualClockOutput *clock = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(path);
    engine.Play();
    clock->advanceSeconds(0.1);
    return engine.lastError().isEmpty() && polledState(engine) == 2 && engine.CurrentPosition() > 0.05;
}

TEST_F(ByteNames, ScannedReadPlayedAndSavedByteForByte)
{
    const QByteArray sub = folder(root + "/sub \xe9");
    QList<QByteArray> expected; // in the order the scan gives: the folder first, then files by name
    expected << song(sub + "/inner \xe9.mp3", "Inner");
    for (int i = 0; i < int(hostileNames().size()); ++i)
        song(root + '/' + hostileNames()[size_t(i)].name, "Title " + QByteArray::number(i));

    const QStringList found = scanFolder(fileNameFromBytes(root), 100, false);
    ASSERT_EQ(found.size(), qsizetype(hostileNames().size()) + 1);
    EXPECT_EQ(fileNameBytes(found[0]), expected[0]);
    QList<QByteArray> listed;
    for (const QString &path : found)
        listed << fileNameBytes(path);
    for (const HostileName &h : hostileNames())
        EXPECT_TRUE(listed.contains(root + '/' + h.name)) << h.row;

    PlaylistModel model;
    model.AddFolder(fileNameFromBytes(root));
    ASSERT_EQ(model.rowCount(), found.size());
    for (int row = 1; row <= model.rowCount(); ++row) {
        const QByteArray bytes = fileNameBytes(model.path(row));
        SCOPED_TRACE(bytes.toStdString());
        // The tag was read through the name's bytes.
        EXPECT_TRUE(model.title(row).startsWith(row == 1 ? QStringLiteral("Inner") : QStringLiteral("Title ")));
        EXPECT_TRUE(plays(model.path(row)));
    }

    // Saved and loaded again, every line holds the same bytes.
    const QByteArray list = root + "/list.mpl";
    made.push_back(list);
    ASSERT_TRUE(model.SavePlaylist(fileNameFromBytes(list)).ok());
    QByteArray lines;
    for (const QByteArray &path : listed)
        lines += path + "\r\n";
    EXPECT_EQ(readRaw(list), lines);

    PlaylistModel loaded;
    ASSERT_TRUE(loaded.LoadPlaylist(fileNameFromBytes(list)).ok());
    EXPECT_EQ(loaded.paths(), model.paths());
    const QByteArray again = root + "/again \xe9.mpl"; // the playlist's own name is bytes too
    made.push_back(again);
    ASSERT_TRUE(loaded.SavePlaylist(fileNameFromBytes(again)).ok());
    EXPECT_EQ(readRaw(again), lines);
}

TEST_F(ByteNames, NewlineInANameIsListedAndPlayedButCannotBeALine)
{
    const QByteArray newline = song(root + "/new\nline.mp3", "Newline");
    const QStringList found = scanFolder(fileNameFromBytes(root), 10, false);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(fileNameBytes(found[0]), newline);
    EXPECT_TRUE(plays(found[0]));

    PlaylistModel model;
    model.AddFolder(fileNameFromBytes(root));
    ASSERT_EQ(model.rowCount(), 1);
    const QByteArray list = root + "/list.mpl";
    made.push_back(list);
    ASSERT_TRUE(writeRaw(list, "/old/entry.mp3\r\n"));
    const PlaylistFileStatus status = model.SavePlaylist(fileNameFromBytes(list));
    EXPECT_EQ(status.code, PlaylistFileStatus::Code::UnsavablePath);
    EXPECT_EQ(readRaw(list), QByteArray("/old/entry.mp3\r\n")); // the old file stays as it was
}

TEST_F(ByteNames, AMissingFileKeepsItsBytesAndReadsAsMissing)
{
    const QByteArray list = root + "/list.mpl";
    made.push_back(list);
    const QByteArray gone = "/nowhere/gone \xff\xfe.mp3";
    ASSERT_TRUE(writeRaw(list, gone + "\r\n"));
    PlaylistModel model;
    ASSERT_TRUE(model.LoadPlaylist(fileNameFromBytes(list)).ok());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(fileNameBytes(model.path(1)), gone);
    EXPECT_EQ(openDecoder(model.path(1), {}).error, OpenError::Missing);
    EXPECT_FALSE(plays(model.path(1)));
    ASSERT_TRUE(model.SavePlaylist(fileNameFromBytes(list)).ok());
    EXPECT_EQ(readRaw(list), gone + "\r\n");
}

// What people see of a name whose bytes are no text: U+FFFD for each such
// byte, in the row (a title taken from the file name) and in messages.
TEST_F(ByteNames, InvalidBytesShowAsReplacementCharacters)
{
    song(root + "/Band - Caf\xe9 \xff.wav", "");
    PlaylistModel model;
    model.AddFolder(fileNameFromBytes(root));
    ASSERT_EQ(model.rowCount(), 1);
    const QString shown = shown::text(model.title(1));
    EXPECT_FALSE(holdsRawBytes(shown));
    EXPECT_TRUE(shown.contains(QStringLiteral("Caf\uFFFD \uFFFD"))) << shown.toStdString();
    const QString message = openDecoder(fileNameFromBytes(root + "/gone\xe9.mp3"), {}).message;
    EXPECT_TRUE(message.contains(QStringLiteral("gone\uFFFD.mp3"))) << message.toStdString();
}

// A drop's URL escapes bytes, not UTF-8 text; Qt's file dialog shows invalid
// bytes as U+FFFD, and the name picked there is found again by its bytes.
TEST_F(ByteNames, DropUrlsAndDialogChoicesFindTheBytes)
{
    const QByteArray one = song(root + "/twin \xff.mp3", "One");
    const QByteArray two = song(root + "/twin \xfe.mp3", "Two");
    const QByteArray sub = folder(root + "/d\xe9j\xe0");
    const QByteArray inner = song(sub + "/x.mp3", "Inner");

    QByteArray url = "file://" + QByteArray(root + "/twin \xff.mp3").toPercentEncoding("/");
    EXPECT_EQ(fileNameBytes(fileNameFromUrl(QUrl::fromEncoded(url))), one);
    EXPECT_EQ(fileNameFromUrl(QUrl(QStringLiteral("http://host/a.mp3"))), QString());
    EXPECT_EQ(fileNameBytes(fileNameFromUrl(QUrl(fileUrlFromName(fileNameFromBytes(one))))), one);

    // Both twins look the same in the dialog; picked twice, each is found once.
    const QString lossyTwin = QString::fromUtf8(root + "/twin \xff.mp3");
    const QString lossyInner = QString::fromUtf8(inner);
    ASSERT_NE(fileNameFromBytes(inner), lossyInner);
    const QStringList resolved =
        resolveDialogPaths({lossyTwin, lossyTwin, lossyInner, QStringLiteral("/no/such\uFFFD")});
    ASSERT_EQ(resolved.size(), 4);
    QList<QByteArray> twins = {fileNameBytes(resolved[0]), fileNameBytes(resolved[1])};
    std::sort(twins.begin(), twins.end());
    QList<QByteArray> expectedTwins = {one, two};
    std::sort(expectedTwins.begin(), expectedTwins.end());
    EXPECT_EQ(twins, expectedTwins);
    EXPECT_EQ(fileNameBytes(resolved[2]), inner);
    EXPECT_EQ(resolved[3], QStringLiteral("/no/such\uFFFD")); // nothing matches: left as it was
}

} // namespace
