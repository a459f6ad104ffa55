// A permission problem is told as one, never as a missing file: a folder on
// the way that may not be searched, or a file that may not be read, through
// every reader the player has (decoder, tag reader, playlist file, folder
// scan). Run as a user whom permissions stop (see Unprivileged.h).

#include "Fixtures.h"
#include "Unprivileged.h"

#include <Decoder.h>
#include <FolderScan.h>
#include <NativeFile.h>
#include <PlaylistFile.h>
#include <clsMP3Info.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora::playback;

namespace {

struct Row
{
    const char *name;
    bool closeFolder; // else the files themselves lose their read permission
};

TEST(Permission, IsToldAsPermissionNotAsAMissingFile)
{
    for (const Row row : {Row{"folder that may not be searched", true}, Row{"files that may not be read", false}}) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("closed"));
        const QString mp3 = folder + QStringLiteral("/01 - From Name.mp3");
        const QString list = folder + QStringLiteral("/list.mpl");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(fixtures::writeFile(mp3, QByteArray(4096, '\xff')));
        ASSERT_TRUE(fixtures::writeFile(list, QFile::encodeName(mp3) + "\r\n"));
        runUnprivileged(dir.path(), [&] {
            if (row.closeFolder) {
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
            } else {
                for (const QString &file : {mp3, list})
                    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
            }

            EXPECT_EQ(entryKind(mp3), row.closeFolder ? EntryKind::NoAccess : EntryKind::File);

            const OpenResult opened = openDecoder(mp3, {});
            EXPECT_EQ(opened.error, OpenError::NoPermission) << opened.message.toStdString();
            EXPECT_EQ(openErrorText(opened.error), QStringLiteral("permission denied"));

            // Untagged as far as anyone can tell: the name gives the title,
            // as for any file whose tag cannot be read.
            clsMP3Info tags;
            tags.setFilename(mp3);
            EXPECT_EQ(tags.Title(), QStringLiteral("From Name"));

            const PlaylistFileStatus status = readPlaylistFile(list, [](QString &&) { return true; });
            EXPECT_EQ(status.code, PlaylistFileStatus::Code::ReadFailed);
            EXPECT_TRUE(status.message.contains(QStringLiteral("Permission denied"))) << status.message.toStdString();

            FolderScanReport report;
            const QStringList found = scanFolder(dir.path(), 100, false, &report);
            EXPECT_EQ(report.deniedFolders, row.closeFolder ? QStringList{folder} : QStringList{});
            EXPECT_EQ(found, row.closeFolder ? QStringList{} : QStringList{mp3});

            ::chmod(QFile::encodeName(folder).constData(), 0755); // for the clean-up
        });
    }
}

} // namespace
