#pragma once
// Ogg Vorbis through libvorbisfile. libsndfile also reads Ogg Vorbis, but its
// seeks in Debian 12's 1.2.0 land thousands of frames away from the frame
// asked for (and can end the stream early), while ov_pcm_seek is exact.
// A chained stream whose later link has another rate or channel count ends
// where that link begins.

#include "Decoder.h"

#include <memory>

namespace velmora::playback {

class VorbisFileDecoder final : public Decoder
{
public:
    // Returns null and fills `error` when the file is no readable Ogg Vorbis stream.
    static std::unique_ptr<VorbisFileDecoder> open(const QString &path, QString *error);
    ~VorbisFileDecoder() override;

    long read(float *out, long frames) override;
    bool seek(int64_t frame) override;
    int64_t length() const override { return m_length; }
    AudioFormat format() const override { return m_format; }

private:
    struct Stream; // the OggVorbis_File and the file it reads
    VorbisFileDecoder() = default;
    std::unique_ptr<Stream> m_stream;
    AudioFormat m_format;
    int64_t m_length = 0;
    bool m_ended = false; // a damaged stream or a link in another format
};

} // namespace velmora::playback
