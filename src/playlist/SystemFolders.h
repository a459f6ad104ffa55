#pragma once
// Folders that hold no music and must not be walked: the kernel's pseudo file
// systems (/proc, /sys and the like, told by their file system type), /dev,
// and, when asked for from outside the window, the whole file system.
// /proc alone reaches every other process's files through /proc/<pid>/cwd
// and /proc/<pid>/root, and a walk from / would go through all of it.

#include <QString>

// True for a folder on a kernel pseudo file system (proc, sysfs, devpts,
// cgroup, debugfs, tracefs, securityfs, configfs, bpf, pstore, efivarfs,
// mqueue, hugetlbfs, binfmt_misc, fusectl, selinuxfs) or at or below /dev.
// `path` is absolute and clean (no "." or ".." segments, no doubled "/").
bool isSystemFolder(const QString &path);

// Why a folder handed to the player from outside (its command line, a second
// start, MPRIS) is not scanned: a few words such as "the whole file system"
// or "a system folder, not music"; empty when it may be scanned. `path` is
// absolute; it is cleaned here.
QString outsideScanRefusal(const QString &path);
