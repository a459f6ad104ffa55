#include "AudioLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace velmora::playback {

namespace {

struct Loaded {
    const AudioLibraryEntryPoints* points = nullptr;
    QString why;
};

Loaded load()
{
    Loaded result;
    // Next to the program, the way the build and the installation lay it out.
    const QString programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QByteArray beside = QFile::encodeName(programFolder + QStringLiteral("/" VELMORA_AUDIO_LIBRARY_FROM_PROGRAM));
    void* handle = dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.why = QString::fromLocal8Bit(dlerror());
        handle = dlopen(VELMORA_AUDIO_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return result;
    }
    using EntryPoints = const AudioLibraryEntryPoints* (*)();
    auto entry = reinterpret_cast<EntryPoints>(dlsym(handle, "velmora_audio_entry_points"));
    const AudioLibraryEntryPoints* points = entry ? entry() : nullptr;
    if (!points || points->version != AudioLibraryEntryPoints::kVersion) {
        result.why = QStringLiteral("%1 is from another version of the player").arg(QFile::decodeName(beside));
        return result;
    }
    result.points = points;
    result.why.clear();
    return result;
}

} // namespace

const AudioLibraryEntryPoints* audioLibrary(QString* why)
{
    static const Loaded loaded = [] {
        Loaded l = load();
        if (!l.points)
            std::fprintf(stderr, "velmora: no sound device, WAV or MIDI: %s\n", qPrintable(l.why));
        return l;
    }();
    if (why && !loaded.points)
        *why = loaded.why;
    return loaded.points;
}

} // namespace velmora::playback
