/*
 * Loads each optional sound library with dlopen and hands out its table of entry points.
 * openLibrary tries the program's own folder, found through /proc/self/exe, before the loader's
 * search path. load then looks up the exported entry function and checks the table's version, and
 * told writes any failure to standard error. Each public accessor keeps its Loaded in a
 * function-local static, so loading and the message happen on the first call only, and later calls
 * just copy the stored reason.
 */
#include "AudioLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace velmora::playback {

namespace {

struct Loaded
{
    // Null when loading failed, and `why` then holds the reason.
    const void *points = nullptr;
    QString why;
};

// Opens `file` beside the program (VELMORA_SOUND_LIBRARY_DIR relative to its
// folder), else by name; null with `why` set when neither opens.
void *openLibrary(const char *file, QString &beside, QString &why)
{
    const QString programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    beside = programFolder + QStringLiteral("/" VELMORA_SOUND_LIBRARY_DIR "/") + QLatin1String(file);
    void *handle = dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = QString::fromLocal8Bit(dlerror());
        // The first dlopen's error stays in `why` even when this bare-name attempt succeeds; load
        // clears it on success.
        handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    }
    return handle;
}

// Loads `file` and calls its `entry` function, which returns the Table; a
// table of another version is refused.
template <class Table> Loaded load(const char *file, const char *entry)
{
    Loaded result;
    QString beside;
    void *handle = openLibrary(file, beside, result.why);
    if (!handle)
        return result;
    using Entry = const Table *(*)();
    const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
    const Table *points = function ? function() : nullptr;
    // A missing entry symbol, a null table and a version other than Table::kVersion all give the
    // same message.
    if (!points || points->version != Table::kVersion) {
        result.why = QStringLiteral("%1 is from another version of the player").arg(beside);
        return result;
    }
    result.points = points;
    result.why.clear();
    return result;
}

const void *loaded(const Loaded &l, QString *why)
{
    // `why` is written only on failure, so after a success the caller's text is left as it was.
    if (why && !l.points)
        *why = l.why;
    return l.points;
}

Loaded told(Loaded l, const char *what)
{
    if (!l.points)
        std::fprintf(stderr, "velmora: %s: %s\n", what, qPrintable(l.why));
    return l;
}

} // namespace

const PulseLibraryEntryPoints *pulseLibrary(QString *why)
{
    // A function-local static is initialized once even with concurrent callers, so later callers
    // wait for the first load.
    static const Loaded l = told(load<PulseLibraryEntryPoints>(VELMORA_PULSE_LIBRARY, "velmora_pulse_entry_points"),
                                 "no sound server output");
    return static_cast<const PulseLibraryEntryPoints *>(loaded(l, why));
}

const SdlLibraryEntryPoints *sdlLibrary(QString *why)
{
    static const Loaded l =
        told(load<SdlLibraryEntryPoints>(VELMORA_SDL_LIBRARY, "velmora_sdl_entry_points"), "no sound device");
    return static_cast<const SdlLibraryEntryPoints *>(loaded(l, why));
}

const FormatsLibraryEntryPoints *formatsLibrary(QString *why)
{
    static const Loaded l = told(
        load<FormatsLibraryEntryPoints>(VELMORA_FORMATS_LIBRARY, "velmora_formats_entry_points"), "no WAV or MIDI");
    return static_cast<const FormatsLibraryEntryPoints *>(loaded(l, why));
}

} // namespace velmora::playback
