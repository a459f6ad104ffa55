#pragma once
// MPEG audio (layer 1-3) through libmpg123: gapless, exact length from a full
// scan at open (so VBR files without a Xing/LAME header are exact too). Frames
// of another rate or channel count end the stream: reading stops there.

#include "Decoder.h"

struct mpg123_handle_struct;

namespace velmora::playback {

class Mp3Decoder final : public Decoder
{
public:
    // Returns null and fills `error` when the file is not decodable MPEG audio.
    static std::unique_ptr<Mp3Decoder> open(const QString &path, QString *error);
    ~Mp3Decoder() override;

    long read(float *out, long frames) override;
    bool seek(int64_t frame) override;
    int64_t length() const override { return m_length; }
    AudioFormat format() const override { return m_format; }

private:
    struct HandleDeleter
    {
        void operator()(mpg123_handle_struct *h) const;
    };
    Mp3Decoder() = default;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> m_handle;
    AudioFormat m_format;
    int64_t m_length = 0;
    bool m_formatChanged = false; // read met frames of another rate or channel count
};

} // namespace velmora::playback
