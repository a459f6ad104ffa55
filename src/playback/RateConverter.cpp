/*
 * Converts decoder audio to the output rate by letting libsoxr pull input through supply(), which
 * reads the decoder into m_input, packs it to at most two channels and counts the frames taken.
 * read() simply drains soxr, which calls supply() whenever it needs input. nextInputFrame()
 * derives the position heard from m_start, m_taken and soxr's pending output. restart() must
 * follow every decoder seek so that position and filter state begin at the new frame.
 */
#include "RateConverter.h"

#include "Decoder.h"

#include <soxr.h>

#include <algorithm>
#include <memory>

namespace velmora::playback {

std::unique_ptr<RateConverter> RateConverter::create(Decoder &decoder, int outRate)
{
    const AudioFormat format = decoder.format();
    if (format.sampleRate <= 0 || outRate <= 0 || format.channels <= 0)
        return nullptr;
    const unsigned channels = unsigned(std::min(format.channels, 2));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(format.sampleRate, outRate, channels, &error, &io, &quality, nullptr);
    if (!resampler || error) {
        soxr_delete(resampler);
        return nullptr;
    }
    std::unique_ptr<RateConverter> converter(
        new RateConverter(decoder, resampler, format.sampleRate, outRate, format.channels));
    // The callback needs the converter's address, so it is registered only after construction;
    // soxr asks for at most kInputFrames per call.
    soxr_set_input_fn(resampler, &RateConverter::supply, converter.get(), size_t(kInputFrames));
    return converter;
}

RateConverter::RateConverter(Decoder &decoder, soxr *resampler, int inRate, int outRate, int decoderChannels)
    : m_decoder(decoder),
      m_soxr(resampler),
      m_inPerOut(double(inRate) / outRate),
      m_decoderChannels(decoderChannels),
      m_channels(std::min(decoderChannels, 2)),
      m_input(size_t(kInputFrames) * size_t(decoderChannels))
{ }

RateConverter::~RateConverter() { soxr_delete(m_soxr); }

long RateConverter::read(float *out, long frames) { return long(soxr_output(m_soxr, out, size_t(frames))); }

// Example: 44100 to 48000 gives m_inPerOut 0.91875; with m_start 1000, m_taken 2048 and 100 output
// frames still owed, the result is 3048 - 91.875 = 2956.125.
double RateConverter::nextInputFrame() const { return double(m_start + m_taken) - soxr_delay(m_soxr) * m_inPerOut; }

void RateConverter::restart(int64_t frame)
{
    soxr_clear(m_soxr); // also forgets the input function
    soxr_set_input_fn(m_soxr, &RateConverter::supply, this, size_t(kInputFrames));
    m_start = frame;
    m_taken = 0;
}

// Audio thread (inside soxr_output). Returning 0 with `*data` set tells soxr
// the input has ended; it then lets out what its filter still holds.
size_t RateConverter::supply(void *self, const void **data, size_t frames)
{
    auto *c = static_cast<RateConverter *>(self);
    // m_input holds kInputFrames frames of every decoder channel, so the clamp keeps the decoder's
    // write inside it.
    const long n = c->m_decoder.read(c->m_input.data(), long(std::min<size_t>(frames, size_t(kInputFrames))));
    *data = c->m_input.data();
    if (n <= 0)
        return 0;
    if (c->m_decoderChannels > 2) { // keep the first two channels, packed
        float *p = c->m_input.data();
        for (long i = 0; i < n; ++i) {
            // Packing in place is sound because each write index (2i, 2i+1) never passes a later
            // read index (j * channels for j > i).
            p[2 * i] = p[i * c->m_decoderChannels];
            p[2 * i + 1] = p[i * c->m_decoderChannels + 1];
        }
    }
    c->m_taken += n;
    return size_t(n);
}

} // namespace velmora::playback
