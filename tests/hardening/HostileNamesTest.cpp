// Hostile paths and names: a 4,000-character path, a sparse 3 GiB file, files
// that vanish or change kind between a folder listing and the reading, and
// names holding a newline or bytes that are no UTF-8 (more of those in
// ByteNamesTest.cpp).

#include "Fixtures.h"

#include <Decoder.h>
#include <FilenameParser.h>
#include <FolderScan.h>
#include <MP3Info.h>
#include <PlaylistModel.h>
#include <clsMP3Info.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <PlaylistFile.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora::playback;

namespace {

QByteArray id3v1(const QByteArray &title, const QByteArray &artist)
{
    QByteArray tag = "TAG";
    tag += title.leftJustified(30, ' ', true);
    tag += artist.leftJustified(30, ' ', true);
    tag += QByteArray(64, ' ');
    tag += char(17);
    return tag;
}

// Frame headers (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz) spread over 8 KB, then a tag.
QByteArray headerAndTag(const QByteArray &title)
{
    QByteArray bytes;
    while (bytes.size() < 8192)
        bytes += QByteArray("\xFF\xFB\x90\x44", 4) + QByteArray(413, '\0');
    return bytes + id3v1(title, "Artist");
}

void expectNoFileRead(const QString &path)
{
    clsMP3Info tags;
    tags.setFilename(path);
    EXPECT_EQ(tags.record(), TagInfo{});
    MP3Info info;
    info.setFilename(path);
    EXPECT_EQ(info.record(), TagInfo{});
    EXPECT_FALSE(info.refresh());
    EXPECT_EQ(info.BitRate(), 12800);
    const OpenResult opened = openDecoder(path, {});
    EXPECT_FALSE(opened.decoder);
    EXPECT_EQ(opened.error, OpenError::Missing) << opened.message.toStdString();
}

} // namespace

TEST(HostilePaths, FourThousandCharacterPathIsReadLikeAnyOther)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    while (folder.size() < 4000 - 220)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    const QString name = QStringLiteral("Band - 01 - Song.mp3");
    folder += QLatin1Char('/') + QString(4000 - folder.size() - 2 - name.size(), QLatin1Char('e'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    ASSERT_EQ(path.size(), 4000);
    ASSERT_TRUE(fixtures::writeFile(path, headerAndTag("Long Way")));

    clsMP3Info tags;
    tags.setFilename(path);
    EXPECT_EQ(tags.Title(), QStringLiteral("Long Way"));
    MP3Info info;
    info.setFilename(path);
    EXPECT_TRUE(info.refresh());
    EXPECT_EQ(info.FileSize(), QFileInfo(path).size());
    const TagInfo fromName = ParseFilename(path);
    EXPECT_EQ(fromName.Artist.trimmed(), QStringLiteral("Band"));
    EXPECT_EQ(fromName.Title.trimmed(), QStringLiteral("Song"));

    PlaylistModel model;
    model.AddFolder(dir.path());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.path(1), path);
    EXPECT_EQ(model.title(1).trimmed(), QStringLiteral("Long Way"));

    // Longer than the system takes: nothing can be opened, and nothing breaks.
    expectNoFileRead(folder + QLatin1Char('/') + QString(300, QLatin1Char('f')) + QStringLiteral(".mp3"));
    expectNoFileRead(path + QLatin1Char('/') + QString(1000, QLatin1Char('g')) + QStringLiteral(".mp3"));
}

TEST(HostileFiles, SparseThreeGigabyteFileEndsTheStreamAnalysisQuietly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.mp3"));
    const qint64 size = qint64(3) << 30;
    {
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray head = headerAndTag("Ignored").left(8192);
        const QByteArray tag = id3v1("Huge", "Sparse");
        const bool ok = ::ftruncate(fd, off_t(size)) == 0
            && ::pwrite(fd, head.constData(), size_t(head.size()), 0) == head.size()
            && ::pwrite(fd, tag.constData(), size_t(tag.size()), off_t(size - tag.size())) == tag.size();
        ::close(fd);
        if (!ok)
            GTEST_SKIP() << "this file system does not take a sparse 3 GiB file";
    }
    const QDateTime modified = QFileInfo(path).lastModified();

    MP3Info info;
    info.setFilename(path);
    EXPECT_EQ(info.Title(), QStringLiteral("Huge"));
    EXPECT_EQ(info.Artist(), QStringLiteral("Sparse"));
    // Its size does not fit the 32-bit field: no size, no estimates, reset values.
    EXPECT_EQ(info.FileSize(), 0);
    EXPECT_EQ(info.BitRate(), 12800);
    EXPECT_EQ(info.Frames(), 0);
    EXPECT_EQ(info.seconds(), 0);
    EXPECT_EQ(info.FrameSize(), 0);
    EXPECT_FALSE(info.refresh());

    clsMP3Info tags;
    tags.setFilename(path);
    EXPECT_EQ(tags.Title(), QStringLiteral("Huge"));

    PlaylistModel model;
    ASSERT_TRUE(model.addFile(path));
    EXPECT_EQ(model.title(1).trimmed(), QStringLiteral("Huge"));

    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// Between the folder listing and the reading, each file is changed as the row says.
struct Change
{
    const char *row;
    std::function<bool(const QString &path)> apply;
    bool stillAFile; // a normal file is still there, but cannot be read
};

// What the readers got wrong for one listed path after the change; empty when
// each ended in its clear state. Written as a text so that a child process can
// report it too.
QString readProblems(const QString &path, bool stillAFile)
{
    QStringList problems;
    const bool mp3 = path.endsWith(QLatin1String(".mp3"));
    clsMP3Info tags;
    tags.setFilename(path);
    // An unreadable file counts as untagged, so its name tells; a missing one gives nothing.
    const QString title = stillAFile && mp3 ? QStringLiteral("From Name") : QString();
    if (tags.Title() != title)
        problems << QStringLiteral("clsMP3Info title \"%1\"").arg(tags.Title());
    MP3Info info;
    info.setFilename(path);
    if (info.Title() != title)
        problems << QStringLiteral("MP3Info title \"%1\"").arg(info.Title());
    if (info.refresh() || info.FileSize() != 0 || info.BitRate() != 12800)
        problems << QStringLiteral("MP3Info analysed a file it cannot read");
    const OpenResult opened = openDecoder(path, {});
    const OpenError expected = stillAFile ? OpenError::NoPermission : OpenError::Missing;
    if (opened.decoder || opened.error != expected)
        problems << QStringLiteral("decoder: %1").arg(opened.message);
    return problems.join(QStringLiteral("; "));
}

TEST(HostileFiles, FileThatChangesBetweenListingAndReading)
{
    const std::vector<Change> changes = {
        {"vanishes", [](const QString &p) { return QFile::remove(p); }, false},
        {"becomes a folder", [](const QString &p) { return QFile::remove(p) && QDir().mkdir(p); }, false},
        {"becomes a FIFO",
         [](const QString &p) { return QFile::remove(p) && ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; },
         false},
        {"becomes a dangling link",
         [](const QString &p) { return QFile::remove(p) && QFile::link(p + QStringLiteral(".gone"), p); }, false},
        {"loses read permission", [](const QString &p) { return ::chmod(QFile::encodeName(p).constData(), 0) == 0; },
         true},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.row);
        QTemporaryDir dir;
        for (const char *name : {"01 - From Name.mp3", "b.wav", "c.mid"})
            ASSERT_TRUE(fixtures::writeFile(dir.filePath(QLatin1String(name)), headerAndTag("Tagged")));
        const QStringList listed = scanFolder(dir.path(), 100, false);
        ASSERT_EQ(listed.size(), 3);
        const QString list = dir.filePath(QStringLiteral("list.mpl"));
        ASSERT_TRUE(writePlaylistFile(list, listed).ok());
        for (const QString &path : listed)
            ASSERT_TRUE(change.apply(path));

        if (change.stillAFile && ::geteuid() == 0) {
            // Root reads whatever the mode says, so the readers run in a child
            // that has given up root for the "nobody" user.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
            EXPECT_EXIT(
                {
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        _exit(2);
                    QStringList problems;
                    for (const QString &path : listed)
                        if (const QString p = readProblems(path, true); !p.isEmpty())
                            problems << path + QStringLiteral(": ") + p;
                    std::fprintf(stderr, "%s\n", qPrintable(problems.join(QLatin1Char('\n'))));
                    _exit(problems.isEmpty() ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "");
        } else {
            for (const QString &path : listed)
                EXPECT_EQ(readProblems(path, change.stillAFile), QString()) << path.toStdString();
        }

        // The playlist takes the listed paths as they are: a file need not exist.
        PlaylistModel model;
        ASSERT_TRUE(model.LoadPlaylist(list).ok());
        EXPECT_EQ(model.paths(), listed);
        EXPECT_EQ(model.title(2), listed[1].left(listed[1].size() - 4)); // WAV and MIDI rows show the path
    }
}

TEST(HostilePlaylistFiles, PlaylistPathThatIsNoFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.mpl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.mpl"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {fifo, folder, dir.filePath(QStringLiteral("missing.mpl"))}) {
        SCOPED_TRACE(path.toStdString());
        PlaylistModel model;
        int selected = 0;
        QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [&](int) { ++selected; });
        const PlaylistFileStatus status = model.LoadPlaylist(path);
        EXPECT_EQ(status.code, PlaylistFileStatus::Code::NotFound);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(selected, 0);
    }
}
