#pragma once
// Brings a decoder's audio to the output's rate with libsoxr (high quality,
// linear phase), so one output at one rate plays every file. It pulls the
// decoder's frames itself and keeps their first one or two channels.
//
// libsoxr's output is time-aligned with its input: output frame j belongs to
// input time j * inRate / outRate, and soxr_delay() tells exactly how much
// output the frames already taken still owe. That is what lets the engine say
// which frame of the file the listener hears.
//
// Threads: created, restarted and destroyed on the UI thread (that is where it
// allocates its filters); read() runs on the audio thread. The engine's decoder
// mutex keeps the two apart, and it keeps the decoder alive as long as this.
// soxr grows its internal buffers a few times during the first blocks after a
// start; in steady state read() does not allocate.

#include <cstdint>
#include <memory>
#include <vector>

struct soxr;

namespace velmora::playback {

class Decoder;

class RateConverter
{
public:
    // Null when libsoxr refuses the rates (it never has for 8-192 kHz).
    static std::unique_ptr<RateConverter> create(Decoder &decoder, int outRate);
    ~RateConverter();

    int channels() const { return m_channels; } // 1 or 2, interleaved in what read() writes

    // Audio thread. Writes up to `frames` frames at the output rate. Fewer
    // only when the decoder has ended and every frame owed has come out.
    long read(float *out, long frames);

    // The decoder frame that the next frame read() writes starts at, in
    // decoder frames (fractional between two frames).
    double nextInputFrame() const;

    // UI thread, after the decoder was moved to `frame`: forgets the old signal.
    void restart(int64_t frame);

private:
    RateConverter(Decoder &decoder, soxr *resampler, int inRate, int outRate, int decoderChannels);
    static size_t supply(void *self, const void **data, size_t frames); // audio thread, inside read()

    static constexpr long kInputFrames = 1024;

    Decoder &m_decoder;
    soxr *m_soxr;
    double m_inPerOut;
    int m_decoderChannels;
    int m_channels;
    int64_t m_start = 0; // decoder frame of the last restart
    int64_t m_taken = 0; // frames taken from the decoder since then
    std::vector<float> m_input;
};

} // namespace velmora::playback
