// Playlists of other players (M3U, M3U8, PLS, XSPF) loaded into the list, and
// the list saved as M3U8 and read back.
#include "NativeName.h"
#include "PlaylistEntries.h"
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

class OtherPlaylistFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder path as bytes, so names can be joined byte for byte, including bytes that are
        // no UTF-8.
        base = fileNameBytes(dir.path());
        for (const QByteArray &name :
             {QByteArray("music/a.mp3"), QByteArray("music/b.wav"), QByteArray("music/Mot\xC3\xB6rhead/c.mp3"),
              QByteArray("music/x\xE9.mp3"), QByteArray("music/Live: Set.mp3")})
            touch(name);
    }

    // Creates a file named by exact bytes under the temporary folder.
    void touch(const QByteArray &relative)
    {
        const QByteArray path = base + '/' + relative;
        // The parent folders are made first; QDir needs them as a QString.
        QDir().mkpath(fileNameFromBytes(path.left(path.lastIndexOf('/'))));
        // ::open takes the bytes as they are, so the file gets exactly this name even when it is
        // not valid UTF-8.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }

    // A name under the temporary folder; "@" in `bytes` stands for its path.
    QString name(const QByteArray &relative) const { return fileNameFromBytes(base + '/' + relative); }
    // Swaps every '@' for the folder path, e.g. "@/music/b.wav" → "<folder>/music/b.wav".
    QByteArray withBase(QByteArray bytes) const { return bytes.replace('@', base); }

    QTemporaryDir dir;
    QByteArray base;
};

// Each file is loaded into an empty list, which must then hold `expected`
// (paths under the temporary folder unless they start with "!").
TEST_F(OtherPlaylistFiles, ReadTheEntriesAsFileNames)
{
    // A 200 KiB run of 'x', long enough that a line holding it is no path.
    const QByteArray huge(200 * 1024, 'x');
    const struct
    {
        const char *why;
        QByteArray file; // its name under the folder
        QByteArray bytes;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"relative and absolute, comments, blank lines, BOM, CR LF, spaces",
         "list.m3u8",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:123,Band - Title\r\nmusic/a.mp3\r\n\r\n  @/music/b.wav \t\r\n# x.mp3\r\n",
         {"music/a.mp3", "music/b.wav"}},
        {"lone CR and LF line ends, no end on the last line",
         "list.m3u",
         "music/a.mp3\rmusic/b.wav\n./gone/../music/a.mp3",
         {"music/a.mp3", "music/b.wav", "music/a.mp3"}},
        {"1252 names a UTF-8 file", "list.m3u", "music/Mot\xF6rhead/c.mp3\r\n", {"music/Mot\xC3\xB6rhead/c.mp3"}},
        {"bytes that name a file are kept", "list.m3u", "music/x\xE9.mp3\n", {"music/x\xE9.mp3"}},
        {"missing 1252 reads as text", "list.m3u", "gone/\xE9t\xE9.mp3\n", {"gone/\xC3\xA9t\xC3\xA9.mp3"}},
        {"M3U8 keeps bytes that are no UTF-8", "list.m3u8", "gone/\xE9.mp3\n", {"gone/\xE9.mp3"}},
        {"missing files are listed all the same", "list.m3u", "gone/x.mp3\n", {"gone/x.mp3"}},
        {"file URIs decode to bytes; web addresses are passed over",
         "list.m3u",
         "file://@/music/x%E9.mp3\nhttp://radio.example/stream.mp3\nfile://localhost@/music/Mot%C3%B6rhead/c.mp3\n",
         {"music/x\xE9.mp3", "music/Mot\xC3\xB6rhead/c.mp3"}},
        {"a colon in a name is no URI", "list.m3u", "music/Live: Set.mp3\n", {"music/Live: Set.mp3"}},
        {"a Windows path stays", "list.m3u", "C:\\Music\\Band\\03 - Song.mp3\r\n", {"!C:\\Music\\Band\\03 - Song.mp3"}},
        {"a relative path with backslashes finds its file", "list.m3u", "music\\a.mp3\r\n", {"music/a.mp3"}},
        {"a line too long to be a path is skipped",
         "list.m3u",
         "music/" + huge + ".mp3\nmusic/a.mp3\n",
         {"music/a.mp3"}},
        {"a playlist naming itself or another one adds nothing more",
         "self.m3u",
         "self.m3u\n@/self.m3u\nother.pls\nmusic/a.mp3\n",
         {"music/a.mp3"}},
        {"PLS entries in the order of their numbers, the later of two equal",
         "list.pls",
         "[playlist]\r\nFile2=music/b.wav\r\nTitle2=Bee\r\nfile1 = @/music/x.mp3\r\nNumberOfEntries=3\r\n"
         "File3=http://radio.example/live\r\nFile1=music/a.mp3\r\nFile10=list.pls\r\nFilex=music/b.wav\r\n",
         {"music/a.mp3", "music/b.wav"}},
        {"XSPF locations: relative and absolute URIs, the first local one per track",
         "list.xspf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
         "<title>t</title><trackList>"
         "<track><location>music/Mot%C3%B6rhead/c.mp3</location><title>ignored</title></track>"
         "<track><location>http://radio.example/a.mp3</location><location>file://@/music/x%E9.mp3</location>"
         "</track><track><title>no location</title></track>"
         "<track><location> music/a.mp3 </location><location>music/b.wav</location></track>"
         "</trackList></playlist>",
         {"music/Mot\xC3\xB6rhead/c.mp3", "music/x\xE9.mp3", "music/a.mp3"}},
        {"XSPF that stops being well-formed keeps the tracks before",
         "list.xspf",
         "<playlist><trackList><track><location>music/a.mp3</location></track>"
         "<track><location>music/b.wav</wrong></track><track><location>music/a.mp3</location></track>",
         {"music/a.mp3"}},
        {"XSPF cut short keeps its whole tracks",
         "cut.xspf",
         "<playlist><trackList><track><location>music/a.mp3</location></track><track><location>music/b",
         {"music/a.mp3"}},
    };
    // Each case writes its bytes under its own file name and loads them into a fresh model, which
    // must then hold exactly the expected paths in order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = name(c.file);
        // '@' is replaced before writing, so absolute paths and file URIs point into the temporary
        // folder.
        writeBytes(file, withBase(c.bytes));
        PlaylistModel model;
        const auto tester = checkModel(model);
        const PlaylistFileStatus status = model.LoadPlaylist(file);
        // On failure, the status message is printed with the check.
        EXPECT_TRUE(status.ok()) << status.message.toStdString();
        QStringList expected;
        for (const QByteArray &e : c.expected)
            expected << (e.startsWith('!') ? fileNameFromBytes(e.mid(1)) : name(e));
        EXPECT_EQ(model.paths(), expected);
    }
}

TEST_F(OtherPlaylistFiles, AreBoundedAndReportedAsMplFilesAre)
{
    PlaylistModel model;
    // A file that does not exist gives the NotFound code.
    EXPECT_EQ(model.LoadPlaylist(name("none.m3u")).code, PlaylistFileStatus::Code::NotFound);
    // Longer than any playlist can be (a sparse file: it takes no disk space):
    // its start is read and the rest is reported.
    const QString huge = name("huge.pls");
    writeBytes(huge, withBase("File1=@/music/a.mp3\n"));
    QFile f(huge);
    // One byte over kMaxPlaylistFileBytes is enough for TooLarge, yet the entry at the start is
    // still added, as the paths check shows.
    ASSERT_TRUE(f.resize(kMaxPlaylistFileBytes + 1));
    EXPECT_EQ(model.LoadPlaylist(huge).code, PlaylistFileStatus::Code::TooLarge);
    EXPECT_EQ(model.paths(), QStringList{name("music/a.mp3")});
}

// What Save writes as M3U8 reads back as the same list, byte for byte.
TEST_F(OtherPlaylistFiles, SavedAsM3u8ReadBackEqual)
{
    // Names a plain line would misread: "#1 hit.mp3" starts like a comment, " lead.mp3" starts
    // with a space, and the second name holds a byte that is no UTF-8, so it is written as a file
    // URI.
    const QStringList under = {name("music/a.mp3"), name("music/x\xE9.mp3"),
                               name("#1 hit.mp3"),  name("music/Live: Set.mp3"),
                               name(" lead.mp3"),   name("music/Mot\xC3\xB6rhead/c.mp3")};
    const struct
    {
        const char *why;
        QStringList paths;
        QByteArray written; // the file's start
    } cases[] = {
        {"all under the list's folder: relative lines", under, "#EXTM3U\nmusic/a.mp3\nfile://"},
        {"one not written plainly: absolute lines", under + QStringList{name("music//a.mp3")},
         withBase("#EXTM3U\n@/music/a.mp3\nfile://")},
        {"one elsewhere: absolute lines", under + QStringList{"/elsewhere/b.wav", "C:\\Music\\c.mp3"},
         withBase("#EXTM3U\n@/music/a.mp3\nfile://")},
        {"an empty list", {}, "#EXTM3U\n"},
    };
    // A doubled separator cannot be written as a plain relative line, and a path outside the
    // folder cannot be relative at all; either one makes every line absolute.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        PlaylistModel model;
        for (const QString &p : c.paths)
            ASSERT_TRUE(model.addFile(p));
        const QString file = name("saved.m3u8");
        ASSERT_TRUE(model.SavePlaylist(file).ok());
        const QByteArray bytes = readBytes(file);
        EXPECT_TRUE(bytes.startsWith(c.written)) << bytes.constData();
        EXPECT_TRUE(bytes.isValidUtf8()) << "the byte name went as a percent-encoded URI";
        // One line per entry plus the #EXTM3U header, so an empty list writes the header alone.
        EXPECT_EQ(bytes.count('\n'), c.paths.size() + 1);
        PlaylistModel back;
        ASSERT_TRUE(back.LoadPlaylist(file).ok());
        // Reading back gives the same paths, including those that were written as URIs.
        EXPECT_EQ(back.paths(), c.paths);
    }
}

TEST_F(OtherPlaylistFiles, SaveChoosesTheFormatByTheName)
{
    PlaylistModel model;
    ASSERT_TRUE(model.addFile(name("music/a.mp3")));
    // Only the name ending .M3U (case ignored) gets the #EXTM3U header; the .mpl and .txt names
    // are written another way.
    for (const char *file : {"list.M3U", "list.mpl", "list.txt"}) {
        ASSERT_TRUE(model.SavePlaylist(name(file)).ok());
        EXPECT_EQ(readBytes(name(file)).startsWith("#EXTM3U\n"), QByteArray(file) == "list.M3U") << file;
    }
}

} // namespace
