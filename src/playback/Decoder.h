#pragma once
// One small interface for every file format the engine plays.
//
// A decoder is created, used and destroyed by one thread at a time; the engine
// guarantees that (see MediaPlayer.h for the lock). Samples come out as
// interleaved 32-bit floats in [-1, 1], in the file's own rate and channel count.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::playback {

struct AudioFormat
{
    int sampleRate = 0; // frames per second
    int channels = 0; // 1 or 2 (more are possible for WAV; the engine plays the first two)
};

class Decoder
{
public:
    virtual ~Decoder() = default;

    // Reads up to `frames` frames into `out` (frames * channels floats).
    // Returns the number of frames read; 0 means the end of the stream (or an
    // unrecoverable error inside it). Never allocates after open.
    virtual long read(float *out, long frames) = 0;

    // Moves to frame `frame` (clamped to [0, length()]). Returns false when the
    // format cannot get there; the decoder then stays usable at some position.
    virtual bool seek(int64_t frame) = 0;

    // Exact length in frames, known once the decoder is open.
    virtual int64_t length() const = 0;

    virtual AudioFormat format() const = 0;
};

// NoPermission: the file, or a folder on its way, may not be read by this user.
// TooComplex: a file the engine refuses rather than spend memory and time on
// (a MIDI file with more events than any song has).
enum class OpenError { None, Missing, Unreadable, Empty, Unsupported, Damaged, NoSoundfont, NoPermission, TooComplex };

// The reason in a few words, for the user: "file not found", "not playable audio"...
QString openErrorText(OpenError error);

struct OpenResult
{
    std::unique_ptr<Decoder> decoder; // null on failure
    OpenError error = OpenError::None;
    QString message; // one line, for logs and tests; empty on success
};

// Picks the decoder by the file's extension (mp3, wav, mid/midi/kar) and, for
// other names, by its first bytes: Ogg Vorbis through libvorbisfile, FLAC,
// Opus and the other sound files through libsndfile. FLAC in an Ogg stream
// fails as Damaged: Debian 12's libsndfile cannot decode it. `soundfont` is asked, only for a MIDI file,
// for the General MIDI soundfont to render it with; an empty answer makes the
// file fail with NoSoundfont.
OpenResult openDecoder(const QString &path, const std::function<QString()> &soundfont);

} // namespace velmora::playback
