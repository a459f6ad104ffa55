/*
 * Runs a test body with an ordinary user's file permissions. A non-root process simply calls the
 * body. As root, the tree is handed to nobody with nftw and the process forks; the child drops its
 * supplementary groups, group and user, runs the body and exits 1 on any GoogleTest failure. The
 * parent waits for it, gives the tree back to root and expects exit status 0.
 */
#include "Unprivileged.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Kept at file scope because the nftw callback takes no user argument; chownTree sets them just
// before each walk.
uid_t g_owner = 0;
gid_t g_group = 0;

int chownEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::lchown(path, g_owner, g_group) == 0 ? 0 : -1;
}

bool chownTree(const QString &tree, uid_t uid, gid_t gid)
{
    g_owner = uid;
    g_group = gid;
    return ::nftw(QFile::encodeName(tree).constData(), chownEntry, 16, FTW_PHYS) == 0;
}

} // namespace

void runUnprivileged(const QString &tree, const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const struct passwd *nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    ASSERT_TRUE(chownTree(tree, uid, gid)) << "cannot hand " << tree.toStdString() << " to nobody";
    // Flushing before fork keeps output buffered so far from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // setuid comes last, because after it the process can no longer change its groups or group
        // id.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            std::fprintf(stderr, "cannot become nobody\n");
            ::_exit(2);
        }
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ASSERT_GT(child, 0) << "fork failed";
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, 0);
    chownTree(tree, 0, 0);
    ASSERT_EQ(ended, child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as nobody failed (its messages are above); wait status " << status;
}
