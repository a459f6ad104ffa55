#include "AudioLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace velmora::playback {

namespace {

struct Loaded {
    const void* points = nullptr;
    QString why;
};

// Loads `file` beside the program (VELMORA_SOUND_LIBRARY_DIR relative to its
// folder), else by name, and calls its `entry` function. `version` points at
// the table's first field, which must equal `expected`.
Loaded load(const char* file, const char* entry, int expected)
{
    Loaded result;
    const QString programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QString beside = programFolder + QStringLiteral("/" VELMORA_SOUND_LIBRARY_DIR "/") + QLatin1String(file);
    void* handle = dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.why = QString::fromLocal8Bit(dlerror());
        handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return result;
    }
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
    const void* points = function ? function() : nullptr;
    if (!points || *static_cast<const int*>(points) != expected) {
        result.why = QStringLiteral("%1 is from another version of the player").arg(beside);
        return result;
    }
    result.points = points;
    result.why.clear();
    return result;
}

const void* loaded(const Loaded& l, QString* why)
{
    if (why && !l.points)
        *why = l.why;
    return l.points;
}

Loaded told(Loaded l, const char* what)
{
    if (!l.points)
        std::fprintf(stderr, "velmora: %s: %s\n", what, qPrintable(l.why));
    return l;
}

} // namespace

const SdlLibraryEntryPoints* sdlLibrary(QString* why)
{
    static const Loaded l =
        told(load(VELMORA_SDL_LIBRARY, "velmora_sdl_entry_points", SdlLibraryEntryPoints::kVersion), "no sound device");
    return static_cast<const SdlLibraryEntryPoints*>(loaded(l, why));
}

const FormatsLibraryEntryPoints* formatsLibrary(QString* why)
{
    static const Loaded l = told(
        load(VELMORA_FORMATS_LIBRARY, "velmora_formats_entry_points", FormatsLibraryEntryPoints::kVersion),
        "no WAV or MIDI");
    return static_cast<const FormatsLibraryEntryPoints*>(loaded(l, why));
}

} // namespace velmora::playback
