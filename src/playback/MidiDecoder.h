#pragma once
// MIDI through FluidSynth: its file player drives the synthesizer on the sample
// clock while we pull rendered stereo frames. Duration and seeking come from
// our own tempo map. After the last event the notes still sounding ring out:
// rendering goes on past the duration until the synthesizer falls silent
// (kMaxTailSeconds at most), so a song's last chord is heard to its end; the
// length stays the events' own.
//
// Loudness: FluidSynth 2.3's defaults leave General MIDI songs far quieter
// than ordinary MP3s, and how quiet depends on the soundfont, mostly through
// its chorus. We tame the chorus, raise the gain so that a dense arrangement
// lands near -17 dBFS RMS (bench/playback/MidiLoudness.cpp measures it), and
// put a peak limiter behind the synthesizer: how loud a MIDI file gets depends
// on how many voices it stacks at what velocity, which no fixed gain bounds.

#include "Decoder.h"
#include "MidiSynthPool.h"
#include "MidiTempoMap.h"
#include "PeakLimiter.h"

#include <QByteArray>

#include <vector>

struct _fluid_player_t;

namespace velmora::playback {

// How MIDI is rendered. The defaults are what the player uses; other values
// are for measuring.
struct MidiRenderSettings
{
    // synth.gain: a linear factor on every voice, reverb and chorus included.
    // At 0.6 a dense pop arrangement with channel volumes at 100 peaks near
    // -2.5 dBFS with TimGM6mb and FluidR3, so the limiter leaves it alone.
    double gain = 0.6;
    // synth.chorus.level and .depth (ms). FluidSynth 2.3's 2.0 and 8.0 make
    // any preset with a chorus send far louder than its neighbours (a string
    // ensemble by 14 dB in TimGM6mb); these are the values FluidSynth took as
    // its defaults from 2.4.0 on.
    double chorusLevel = 0.6;
    double chorusDepth = 4.25;
    // Limits samples to MidiDecoder::kLimiterCeiling; off, they may pass 1.0.
    bool limit = true;

    // FluidSynth 2.3's own defaults, without our limiter.
    static MidiRenderSettings fluidSynthDefaults() { return {0.2, 2.0, 8.0, false}; }
};

class MidiDecoder final : public Decoder
{
public:
    static constexpr int kSampleRate = 44100;

    // The release after the last event is cut off after this long, and ends
    // as soon as a block is quieter than kTailSilence (-60 dBFS).
    static constexpr int kMaxTailSeconds = 4;
    static constexpr float kTailSilence = 1e-3f;

    // -1 dBFS: headroom for the overshoot of resampling to the device's rate.
    static constexpr float kLimiterCeiling = 0.891f;

    // Loads the file and takes a synthesizer with the soundfont loaded from
    // MidiSynthPool; only when the pool has none free is the soundfont read
    // (the slow part). Any thread; the decoder is then used by one at a time.
    static std::unique_ptr<MidiDecoder> open(const QString &path, const QString &soundfont, QString *error,
                                             MidiRenderSettings settings = {});
    // Gives the synthesizer back to the pool, which resets it for the next file.
    ~MidiDecoder() override;

    long read(float *out, long frames) override;
    bool seek(int64_t frame) override;
    int64_t length() const override { return m_length; }
    AudioFormat format() const override { return {kSampleRate, 2}; }

    const MidiTempoMap &tempoMap() const { return m_map; }

private:
    struct PlayerDeleter
    {
        void operator()(_fluid_player_t *p) const;
    };

    MidiDecoder() = default;
    bool startPlayerAt(int64_t tick);
    long renderTail(float *out, long frames); // past the last event

    QByteArray m_bytes;
    MidiTempoMap m_map;
    MidiSynthLease m_synth;
    std::unique_ptr<_fluid_player_t, PlayerDeleter> m_player; // destroyed before the synth goes back
    int64_t m_length = 0;
    int64_t m_position = 0;
    bool m_tailDone = false; // the release after the last event has fallen silent
    bool m_limit = true;
    // The hold spans a period of a 40 Hz bass note, so a steady loud tone gets
    // a steady gain; a 0.4 s release keeps the gain from pumping with the beat
    // when a file is limited all along.
    PeakLimiter m_limiter{kSampleRate, kLimiterCeiling, 0.025, 0.4};
    // The player loads its file inside its first callback; we run that callback
    // at open/seek time by rendering a few frames ahead, so the render path
    // never parses or allocates. These frames are handed out first.
    std::vector<float> m_ahead;
    size_t m_aheadPos = 0;
};

} // namespace velmora::playback
