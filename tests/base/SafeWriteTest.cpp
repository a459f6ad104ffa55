// Every kept file is written through writeWholeFile: whatever goes wrong,
// the old bytes stay or the new bytes are complete, never anything between,
// and the caller gets a reason to show.
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray enc(const QString &path) { return QFile::encodeName(path); }

const QByteArray kOld = QByteArray("old line\r\n").repeated(300); // 3,000 bytes
const QByteArray kNew = QByteArray("a new, longer line\r\n").repeated(4000); // 80,000 bytes

// A small tmpfs of its own, so that the disk really fills (root only).
class SmallDisk
{
public:
    explicit SmallDisk(const QString &where, int kib) : m_where(enc(where))
    {
        const QByteArray size = "size=" + QByteArray::number(kib) + "k";
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_where.constData(), "tmpfs", 0, size.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_where.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_where;
    bool m_mounted = false;
};

// Fills the disk under `folder` until at most `leave` bytes are free.
void fillDisk(const QString &folder, qint64 leave)
{
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
        filler.flush();
    }
    filler.close();
    // Room for `leave` bytes again (tmpfs hands back whole pages).
    ASSERT_TRUE(filler.resize(qMax<qint64>(0, filler.size() - leave)));
}

// How the file to be written looks before the write.
enum class Shape { Plain, HardLinked, Symlinked, ReadOnlyFile, ReadOnlyFolder };

struct Case
{
    const char *name;
    Shape shape;
    qint64 freeBytes; // room left on the disk; -1: plenty
    bool expectWritten;
};

class SafeWriteTable : public ::testing::TestWithParam<Case>
{
protected:
    QTemporaryDir dir;
};

TEST_P(SafeWriteTable, OldBytesStayOrNewBytesAreComplete)
{
    const Case c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QString mountPoint = dir.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    std::optional<SmallDisk> disk;
    if (c.freeBytes >= 0) {
        disk.emplace(mountPoint, 256);
        if (!disk->mounted())
            GTEST_SKIP() << "a full disk needs a tmpfs of the test's own, which only root may mount";
    }
    const QString folder = mountPoint + "/kept";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/playlist.mpl";
    QString written = target; // the name the content lives under
    writeBytes(target, kOld);
    switch (c.shape) {
    case Shape::Plain: break;
    case Shape::HardLinked:
        ASSERT_EQ(::link(enc(target).constData(), enc(folder + "/second name.mpl").constData()), 0);
        break;
    case Shape::Symlinked:
        ASSERT_TRUE(QFile::rename(target, folder + "/real.mpl"));
        ASSERT_TRUE(QFile::link("real.mpl", target));
        written = folder + "/real.mpl";
        break;
    case Shape::ReadOnlyFile: ASSERT_EQ(::chmod(enc(target).constData(), 0444), 0); break;
    case Shape::ReadOnlyFolder: break; // made read-only below, once the disk is filled
    }
    if (c.freeBytes >= 0)
        fillDisk(mountPoint, c.freeBytes);
    if (c.shape == Shape::ReadOnlyFolder) {
        ASSERT_EQ(::chmod(enc(folder).constData(), 0555), 0);
    }
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

    const QString reason = writeWholeFile(target, kNew);
    ::chmod(enc(folder).constData(), 0755);

    if (c.expectWritten) {
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        EXPECT_EQ(readBytes(written), kNew);
    } else {
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(readBytes(written), kOld) << "the old bytes must stay: " << reason.toStdString();
    }
    if (c.shape == Shape::HardLinked) {
        EXPECT_EQ(readBytes(folder + "/second name.mpl"), readBytes(target)) << "both names hold one content";
    }
    if (c.shape == Shape::Symlinked) {
        EXPECT_TRUE(QFileInfo(target).isSymLink());
    }
    if (c.shape == Shape::ReadOnlyFile) {
        EXPECT_TRUE(reason.contains("read-only")) << reason.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), before) << "no file left behind";
}

// kNew needs 80,000 bytes beside the old file (replace) or 77,000 more in it (in place).
INSTANTIATE_TEST_SUITE_P(
    EveryShape, SafeWriteTable,
    ::testing::Values(Case{"plain", Shape::Plain, -1, true}, Case{"plain_full_before", Shape::Plain, 0, false},
                      Case{"plain_full_while", Shape::Plain, 40 * 1024, false},
                      Case{"plain_full_at_the_last_page", Shape::Plain, 76 * 1024, false},
                      Case{"plain_just_fits", Shape::Plain, 96 * 1024, true},
                      Case{"hard_link", Shape::HardLinked, -1, true},
                      Case{"hard_link_full_while", Shape::HardLinked, 40 * 1024, false},
                      Case{"hard_link_full_at_the_last_page", Shape::HardLinked, 72 * 1024, false},
                      Case{"hard_link_fits_in_place", Shape::HardLinked, 84 * 1024, true},
                      Case{"symlink", Shape::Symlinked, -1, true},
                      Case{"symlink_full_while", Shape::Symlinked, 40 * 1024, false},
                      Case{"read_only_file", Shape::ReadOnlyFile, -1, false},
                      Case{"read_only_folder_in_place", Shape::ReadOnlyFolder, -1, true},
                      Case{"read_only_folder_full_while", Shape::ReadOnlyFolder, 40 * 1024, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A file size limit (the same failure as a full disk, for any user) at any
// byte of the new content.
TEST(SafeWrite, WriteCutAtAnyByteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("skin.ini");
    std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t cut : {rlim_t(0), rlim_t(1), rlim_t(4096), rlim_t(kNew.size() - 1)}) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << (linked ? ", hard-linked" : ""));
            writeBytes(target, kOld);
            QFile::remove(dir.filePath("link"));
            if (linked) {
                ASSERT_EQ(::link(enc(target).constData(), enc(dir.filePath("link")).constData()), 0);
            }
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            small.rlim_cur = cut;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            const QString reason = writeWholeFile(target, kNew);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_EQ(readBytes(target), kOld);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                      linked ? QStringList({"link", "skin.ini"}) : QStringList({"skin.ini"}));
        }
    }
}

// As root, a file that another user owns and lets us write keeps its owner;
// the root may write anything, so a file without write bits is still kept.
TEST(SafeWrite, OtherOwnersFileIsRewrittenInPlaceAndAModeWithoutWriteBitsIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    const QString target = dir.filePath("state.ini");
    writeBytes(target, kOld);
    ASSERT_EQ(::chown(enc(target).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(enc(target).constData(), 0666), 0);
    struct stat before
    {
    }, after{};
    ::stat(enc(target).constData(), &before);
    EXPECT_EQ(writeWholeFile(target, kNew), QString());
    ::stat(enc(target).constData(), &after);
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 65534u);

    ASSERT_EQ(::chmod(enc(target).constData(), 0444), 0);
    EXPECT_EQ(writeWholeFile(target, kOld), keptReadOnlyReason());
    EXPECT_EQ(readBytes(target), kNew);
}

// A save killed at any moment leaves the old file or the new one, whole;
// what the killed writer left beside it goes at the next clean-up.
TEST(SafeWrite, KilledSaveNeverTearsAndItsLeftoversAreRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("playlist.mpl");
    const QByteArray a = QByteArray("first\r\n").repeated(60000), b = QByteArray("second\r\n").repeated(50000);
    writeBytes(target, a);
    std::mt19937 random(20261213);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0;; ++i)
                writeWholeFile(target, i % 2 ? a : b);
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 30000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray now = readBytes(target);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    // Names of the same shape that are not ours stay.
    writeBytes(dir.filePath("playlist.mpl.bak"), "mine");
    writeBytes(dir.filePath("notes.tmp-1-x.txt"), "mine");
    const QString alive = dir.filePath(QStringLiteral("state.ini.tmp-%1-abc").arg(::getppid()));
    writeBytes(alive, "a running writer's");
    removeLeftoverTemporaries(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"notes.tmp-1-x.txt", "playlist.mpl", "playlist.mpl.bak", QFileInfo(alive).fileName()}));
}

} // namespace
