/*
 * Decodes Ogg Vorbis through libvorbisfile into interleaved float frames. open() builds a Stream
 * that owns both the FILE and the OggVorbis_File, rejects a first link without rate, channels or
 * length, and moves the Stream into the decoder. read() interleaves the per-channel buffers until
 * a link in another format sets m_ended, and seek() clears it again.
 */
#include "VorbisFileDecoder.h"

#include "NativeName.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace velmora::playback {

namespace {

// libvorbisfile reads through these, so the file is opened close-on-exec.
size_t readFile(void *buffer, size_t size, size_t count, void *file)
{
    return std::fread(buffer, size, count, static_cast<FILE *>(file));
}
int seekFile(void *file, ogg_int64_t offset, int whence)
{
    return ::fseeko(static_cast<FILE *>(file), off_t(offset), whence);
}
long tellFile(void *file) { return long(::ftello(static_cast<FILE *>(file))); }

// Frames read in a row that come back as holes before the stream counts as broken.
constexpr int kMaxHoles = 64;

} // namespace

struct VorbisFileDecoder::Stream
{
    OggVorbis_File vf{};
    FILE *file = nullptr;
    bool open = false;
    // ov_clear runs before fclose, and only once ov_open_callbacks has succeeded, which is what
    // open records.
    ~Stream()
    {
        if (open)
            ov_clear(&vf);
        // The callbacks have no close: the file is always closed here.
        if (file)
            std::fclose(file);
    }
};

std::unique_ptr<VorbisFileDecoder> VorbisFileDecoder::open(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<VorbisFileDecoder>();
    };
    auto stream = std::make_unique<Stream>();
    stream->file = std::fopen(fileNameBytes(path).constData(), "rbe");
    if (!stream->file)
        return fail(QStringLiteral("cannot open the file"));
    // Close is left null so ov_clear never closes the file; ~Stream closes it, after a failed open
    // too.
    const ov_callbacks callbacks{readFile, seekFile, nullptr, tellFile};
    if (ov_open_callbacks(stream->file, &stream->vf, nullptr, 0, callbacks) != 0)
        return fail(QStringLiteral("not a readable Ogg Vorbis stream"));
    stream->open = true;
    const vorbis_info *info = ov_info(&stream->vf, 0);
    // This is summed over every link; an unseekable stream gives a negative result, which the
    // check below rejects.
    const ogg_int64_t frames = ov_pcm_total(&stream->vf, -1);
    if (!info || info->rate <= 0 || info->channels < 1 || frames <= 0)
        return fail(QStringLiteral("Ogg Vorbis stream holds no audio"));
    std::unique_ptr<VorbisFileDecoder> d(new VorbisFileDecoder);
    d->m_format = {int(info->rate), info->channels};
    d->m_length = frames;
    d->m_stream = std::move(stream);
    return d;
}

VorbisFileDecoder::~VorbisFileDecoder() = default;

long VorbisFileDecoder::read(float *out, long frames)
{
    OggVorbis_File &vf = m_stream->vf;
    long done = 0;
    int holes = 0;
    while (done < frames && !m_ended) {
        float **pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&vf, &pcm, int(std::min<long>(frames - done, 4096)), &link);
        // holes is not reset after good data, so each read() call passes over at most kMaxHoles
        // holes; the next OV_HOLE, being negative, ends the call below.
        if (got == OV_HOLE && ++holes <= kMaxHoles)
            continue; // a gap in damaged data: decoding goes on after it
        if (got <= 0)
            break; // the end, or damage it cannot get past
        const vorbis_info *info = ov_info(&vf, link);
        // In a chain whose second link runs at 22050 Hz after a 44100 Hz first, read() returns the
        // frames so far, and later calls return 0.
        if (!info || info->channels != m_format.channels || info->rate != m_format.sampleRate) {
            m_ended = true;
            break;
        }
        const int channels = m_format.channels;
        // pcm[c] holds channel c alone; in stereo, frame 3 of a chunk with done at 10 lands in
        // out[26] and out[27].
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                out[(done + i) * channels + c] = pcm[c][i];
        done += got;
    }
    return done;
}

bool VorbisFileDecoder::seek(int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, m_length);
    // Any seek clears m_ended, so the frames before a link in another format can be read again.
    m_ended = false;
    return ov_pcm_seek(&m_stream->vf, ogg_int64_t(frame)) == 0;
}

} // namespace velmora::playback
