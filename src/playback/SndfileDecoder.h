#pragma once
// WAV (and the other formats libsndfile reads): 8/16/24/32-bit integer and
// float PCM, any channel count and sample rate.

#include "Decoder.h"

struct sf_private_tag;

namespace velmora::playback {

class SndfileDecoder final : public Decoder
{
public:
    static std::unique_ptr<SndfileDecoder> open(const QString &path, QString *error);
    ~SndfileDecoder() override;

    long read(float *out, long frames) override;
    bool seek(int64_t frame) override;
    int64_t length() const override { return m_length; }
    AudioFormat format() const override { return m_format; }

private:
    struct FileDeleter
    {
        void operator()(sf_private_tag *f) const;
    };
    SndfileDecoder() = default;
    std::unique_ptr<sf_private_tag, FileDeleter> m_file;
    AudioFormat m_format;
    int64_t m_length = 0;
};

} // namespace velmora::playback
