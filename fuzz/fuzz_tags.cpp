// The tag readers on hostile files: the input is a file name, a newline, and
// the file's bytes. The file is written to a scratch folder under that name and
// read through clsMP3Info (with and without "Prefer ID3v2 tags") and MP3Info
// (setFilename and refresh).

#include "FuzzSupport.h"

#include <MP3Info.h>
#include <clsMP3Info.h>

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// The name part, made writable as one entry of the scratch folder: '/' and
// NUL become '_', "." and ".." and the empty name get a letter in front.
std::string entryName(const uint8_t *data, size_t size)
{
    std::string name(reinterpret_cast<const char *>(data), std::min<size_t>(size, 200));
    for (char &c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name.insert(0, "n");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *newline = static_cast<const uint8_t *>(std::memchr(data, '\n', size));
    const size_t nameSize = newline ? size_t(newline - data) : 0;
    const size_t bodyAt = newline ? nameSize + 1 : 0;

    const std::string path = fuzzsupport::scratchDir() + "/" + entryName(data, nameSize);
    fuzzsupport::writeFile(path, data + bodyAt, size - bodyAt);
    const QString qpath = QFile::decodeName(QByteArray::fromStdString(path));

    clsMP3Info tags;
    tags.setFilename(qpath);
    // A genre comes only from the genre table, never from the name.
    if (tags.Genre().size() > 30 || (tags.Year().size() > 4 && !tags.Genre().isEmpty()))
        std::abort();

    // Preferring the newer tags changes title, artist and album at most.
    clsMP3Info preferred;
    preferred.setPreferId3v2(true);
    preferred.setFilename(qpath);
    if (preferred.Year() != tags.Year() || preferred.Genre() != tags.Genre() || preferred.Comment() != tags.Comment())
        std::abort();

    MP3Info info;
    info.setFilename(qpath);
    const bool complete = info.refresh();
    // A complete analysis has every estimate; none of them can be negative.
    if (complete && (info.FrameSize() <= 0 || info.Frames() < 0 || info.seconds() <= 0 || info.FileSize() <= 0))
        std::abort();
    if (info.FileSize() != 0 && qint64(info.FileSize()) != qint64(size - bodyAt))
        std::abort();

    ::unlink(path.c_str());
    return 0;
}
