#include "SndfileDecoder.h"

#include "NativeName.h"

#include <sndfile.h>

#include <vector>

namespace velmora::playback {

void SndfileDecoder::FileDeleter::operator()(sf_private_tag *f) const { sf_close(f); }

namespace {

// Decodes the whole stream to count its frames, and goes back to its start;
// 0 when it cannot go back.
sf_count_t countFrames(SNDFILE *file, int channels)
{
    std::vector<float> scratch(size_t(4096) * size_t(channels));
    sf_count_t frames = 0;
    while (const sf_count_t n = sf_readf_float(file, scratch.data(), 4096)) {
        if (n < 0)
            break;
        frames += n;
    }
    return sf_seek(file, 0, SEEK_SET) == 0 ? frames : 0;
}

} // namespace

std::unique_ptr<SndfileDecoder> SndfileDecoder::open(const QString &path, QString *error)
{
    SF_INFO info{};
    const QByteArray native = fileNameBytes(path);
    std::unique_ptr<sf_private_tag, FileDeleter> file(sf_open(native.constData(), SFM_READ, &info));
    if (!file) {
        if (error)
            *error = QStringLiteral("not a readable sound file: %1").arg(sf_strerror(nullptr));
        return {};
    }
    // Integer files are scaled to [-1, 1); float files are passed as they are.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // A stream that does not say its length (a FLAC file written as a
    // stream) is counted once through: the length must be exact.
    if (info.samplerate > 0 && info.channels >= 1 && info.frames == SF_COUNT_MAX)
        info.frames = countFrames(file.get(), info.channels);
    if (info.samplerate <= 0 || info.channels < 1 || info.frames <= 0) {
        if (error)
            *error = QStringLiteral("sound file holds no audio");
        return {};
    }

    std::unique_ptr<SndfileDecoder> d(new SndfileDecoder);
    d->m_file = std::move(file);
    d->m_format = {info.samplerate, info.channels};
    d->m_length = info.frames;
    return d;
}

SndfileDecoder::~SndfileDecoder() = default;

long SndfileDecoder::read(float *out, long frames)
{
    const sf_count_t n = sf_readf_float(m_file.get(), out, frames);
    return n > 0 ? long(n) : 0;
}

bool SndfileDecoder::seek(int64_t frame)
{
    if (frame < 0)
        frame = 0;
    if (frame > m_length)
        frame = m_length;
    return sf_seek(m_file.get(), sf_count_t(frame), SEEK_SET) >= 0;
}

} // namespace velmora::playback
