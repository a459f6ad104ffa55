#pragma once
// Shared by the fuzz targets: a private scratch folder in memory-backed storage
// and a quick way to put an input's bytes into a file there.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

// The scratch folder holds only plain files.
inline void removeTree(const std::string &dir)
{
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                ::unlink((dir + "/" + name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

// One folder per fuzzing process, made on first use. /dev/shm keeps the
// per-input file writes off the disk; /tmp serves when it is missing.
inline const std::string &scratchDir()
{
    static const std::string dir = [] {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            std::string templ = std::string(base) + "/velmora-fuzz-XXXXXX";
            if (::mkdtemp(templ.data())) {
                static std::string made = templ;
                std::atexit([] { removeTree(made); });
                return templ;
            }
        }
        std::abort();
    }();
    return dir;
}

// Replaces the file at `path` with `size` bytes; aborts when that fails, so a
// full disk is never mistaken for a parser finding.
inline void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::close(fd);
}

inline QString qpath(const std::string &path) { return QString::fromStdString(path); }

// A tag text is bounded (at most `maxChars`) and holds no terminator.
inline void checkTagText(const QString &text, std::size_t maxChars)
{
    if (text.size() > qsizetype(maxChars) || text.contains(QChar(u'\0')))
        std::abort();
}

} // namespace fuzzsupport
