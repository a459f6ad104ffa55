#include "SystemFolders.h"

#include "NativeName.h"

#include <QDir>

#include <sys/vfs.h>

#include <array>
#include <climits>
#include <cstdlib>

namespace {

// The f_type values of statfs(2) for the kernel's pseudo file systems
// (linux/magic.h). tmpfs is left out: /dev is a devtmpfs, told by its path,
// while /tmp and /run/user are tmpfs too and may hold a user's files.
constexpr std::array<unsigned long, 17> kPseudoTypes = {
    0x9fa0, // proc
    0x62656572, // sysfs
    0x1cd1, // devpts
    0x27e0eb, // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x62656570, // configfs
    0xcafe4a11, // bpf
    0x6165676c, // pstore
    0xde5e81e4, // efivarfs
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x42494e4d, // binfmt_misc
    0x65735543, // fusectl
    0xf97cff8c, // selinuxfs
};

constexpr unsigned long kTmpfs = 0x01021994;

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

bool isSystemFolder(const QString &path)
{
    // By path first: it needs no system call, and /proc and /sys are where
    // they are even while unmounted.
    for (const char *folder : {"/proc", "/sys", "/dev"})
        if (isAtOrBelow(path, QLatin1String(folder)))
            return true;
    const QByteArray native = fileNameBytes(path);
    struct statfs fs;
    if (::statfs(native.constData(), &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long pseudo : kPseudoTypes)
        if (type == pseudo)
            return true;
    // /dev is a tmpfs like any other; a link to it is told by where it leads.
    if (type == kTmpfs) {
        char real[PATH_MAX];
        if (::realpath(native.constData(), real))
            return isAtOrBelow(fileNameFromBytes(real), QStringLiteral("/dev"));
    }
    return false;
}

QString outsideScanRefusal(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return QStringLiteral("the whole file system");
    if (isSystemFolder(clean))
        return QStringLiteral("a system folder, not music");
    return {};
}
