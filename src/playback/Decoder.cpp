/*
 * Opens a media file for playback: it checks that the path leads to a regular file, reads up to 64
 * bytes from its start, and picks one of four decoder kinds, by extension first and by those bytes
 * after. The MP3 decoder is built directly; the sndfile, Vorbis and MIDI decoders come from the
 * formats library's entry points. Every failure comes back as an OpenResult with an OpenError and
 * a one-line message naming the file, and openErrorText turns the error into the short text shown
 * to the user. The soundfont callback is asked only for a MIDI file.
 */
#include "Decoder.h"

#include "AudioLibrary.h"
#include "MidiTempoMap.h"
#include "Mp3Decoder.h"

#include "VorbisComments.h"

#include "NativeFile.h"
#include "NativeName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::playback {

namespace {

enum class Kind { Mpeg, Sndfile, Vorbis, Midi };

// An Ogg stream whose first packet is a Vorbis identification header.
bool isOggVorbis(const QByteArray &head)
{
    // An Ogg page header is 27 bytes long, and byte 26 holds the number of entries in the segment
    // table that follows it.
    if (!head.startsWith("OggS") || head.size() < 27)
        return false;
    // The first packet starts after the header and its segment table; one segment puts it at 28.
    const qsizetype packet = 27 + quint8(head[26]);
    // mid() returns fewer bytes when the packet starts near or past the end of the 64 read, so the
    // comparison fails. A segment count of 40 puts the packet at 67, past the head.
    return head.mid(packet, 7) == QByteArrayView("\x01vorbis", 7);
}

// A known extension decides before any content check, so a .wav holding MP3 data still goes to
// libsndfile.
Kind kindOf(const QString &path, const QByteArray &head)
{
    const QString ext = suffixOf(path).toLower();
    if (ext == QLatin1String("mp3") || ext == QLatin1String("mp2") || ext == QLatin1String("mp1"))
        return Kind::Mpeg;
    if (ext == QLatin1String("wav"))
        return Kind::Sndfile;
    if (ext == QLatin1String("mid") || ext == QLatin1String("midi") || ext == QLatin1String("kar"))
        return Kind::Midi;
    // Standard MIDI files begin with an MThd chunk.
    if (head.startsWith("MThd"))
        return Kind::Midi;
    if (isOggVorbis(head))
        return Kind::Vorbis;
    // FLAC, Ogg and Opus by name too: a FLAC file may start with an ID3v2 tag.
    if (vorbisKindOf(path) != VorbisKind::None)
        return Kind::Sndfile;
    if (head.startsWith("RIFF") || head.startsWith("FORM") || head.startsWith("fLaC") || head.startsWith("OggS"))
        return Kind::Sndfile;
    // Anything unrecognised goes to the MP3 decoder, whose own failure reason then ends up in the
    // message.
    return Kind::Mpeg;
}

} // namespace

QString openErrorText(OpenError error)
{
    switch (error) {
    case OpenError::None: return {};
    case OpenError::Missing: return QStringLiteral("file not found");
    case OpenError::Unreadable: return QStringLiteral("cannot read the file");
    case OpenError::Empty: return QStringLiteral("empty file");
    // Unsupported and Damaged share one text for the user.
    case OpenError::Unsupported:
    case OpenError::Damaged: return QStringLiteral("not playable audio");
    case OpenError::NoSoundfont: return QStringLiteral("no MIDI soundfont installed");
    case OpenError::NoPermission: return QStringLiteral("permission denied");
    case OpenError::TooComplex: return QStringLiteral("too many MIDI events");
    }
    return {};
}

OpenResult openDecoder(const QString &path, const std::function<QString()> &soundfont)
{
    OpenResult result;
    // An empty path counts as missing without asking the file system.
    const EntryKind kind = path.isEmpty() ? EntryKind::Missing : entryKind(path);
    if (kind == EntryKind::NoAccess) {
        // A folder on the way may not be searched: the file may well be there.
        result.error = OpenError::NoPermission;
        result.message = QStringLiteral("cannot reach %1: %2").arg(shownFileName(path), systemErrorText(EACCES));
        return result;
    }
    // A directory or any other non-file entry is reported as missing too.
    if (kind != EntryKind::File) {
        result.error = OpenError::Missing;
        result.message = QStringLiteral("no such file: %1").arg(shownFileName(path));
        return result;
    }
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal.
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = errno == EACCES ? OpenError::NoPermission : OpenError::Unreadable;
        result.message = QStringLiteral("cannot read %1: %2").arg(shownFileName(path), systemErrorText(errno));
        return result;
    }
    // The first bytes tell the kind of a file whose name does not.
    char headBytes[64];
    // pread is retried only when a signal interrupted it; other errors leave got negative.
    ssize_t got;
    do
        got = ::pread(fd, headBytes, sizeof headBytes, 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    // Only a read of zero bytes means an empty file. A failed read gives an empty head, and the
    // choice then rests on the extension alone.
    if (got == 0) {
        result.error = OpenError::Empty;
        result.message = QStringLiteral("empty file: %1").arg(shownFileName(path));
        return result;
    }
    const QByteArray head(headBytes, got > 0 ? qsizetype(got) : 0);

    QString why;
    switch (kindOf(path, head)) {
    case Kind::Mpeg: result.decoder = Mp3Decoder::open(path, &why); break;
    case Kind::Sndfile:
        // A library that cannot be loaded returns null and fills why, so the decoder stays null
        // and the open fails as Damaged.
        if (const FormatsLibraryEntryPoints *library = formatsLibrary(&why))
            result.decoder.reset(library->openSndfile(path, &why));
        break;
    case Kind::Vorbis:
        if (const FormatsLibraryEntryPoints *library = formatsLibrary(&why))
            result.decoder.reset(library->openVorbis(path, &why));
        break;
    case Kind::Midi: {
        const QString sf = soundfont ? soundfont() : QString();
        if (sf.isEmpty()) {
            result.error = OpenError::NoSoundfont;
            result.message = QStringLiteral("no General MIDI soundfont found; cannot play %1").arg(shownFileName(path));
            return result;
        }
        if (const FormatsLibraryEntryPoints *library = formatsLibrary(&why))
            result.decoder.reset(library->openMidi(path, sf, &why));
        // The MIDI decoder's reason is recognised as TooComplex by its prefix.
        if (!result.decoder && why.startsWith(QLatin1String(MidiTempoMap::kTooComplex)))
            result.error = OpenError::TooComplex;
        break;
    }
    }
    // Any failure that has no more specific error is reported as Damaged.
    if (!result.decoder) {
        if (result.error == OpenError::None)
            result.error = OpenError::Damaged;
        result.message = QStringLiteral("%1: %2").arg(shownFileName(path), why);
    }
    return result;
}

} // namespace velmora::playback
