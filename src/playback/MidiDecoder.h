#pragma once
// MIDI through FluidSynth: its file player drives the synthesizer on the sample
// clock while we pull rendered stereo frames. Duration and seeking come from
// our own tempo map; rendering stops exactly at that duration, so the
// synthesizer's release tail is not played.

#include "Decoder.h"
#include "MidiTempoMap.h"

#include <QByteArray>

#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace velmora::playback {

class MidiDecoder final : public Decoder {
public:
    static constexpr int kSampleRate = 44100;

    // Loads the file and the soundfont (the slow part: the whole soundfont is read).
    static std::unique_ptr<MidiDecoder> open(const QString& path, const QString& soundfont, QString* error);
    ~MidiDecoder() override;

    long read(float* out, long frames) override;
    bool seek(int64_t frame) override;
    int64_t length() const override { return m_length; }
    AudioFormat format() const override { return {kSampleRate, 2}; }

    const MidiTempoMap& tempoMap() const { return m_map; }

private:
    struct SettingsDeleter { void operator()(_fluid_hashtable_t* s) const; };
    struct SynthDeleter { void operator()(_fluid_synth_t* s) const; };
    struct PlayerDeleter { void operator()(_fluid_player_t* p) const; };

    MidiDecoder() = default;
    bool startPlayerAt(int64_t tick);

    QByteArray m_bytes;
    MidiTempoMap m_map;
    std::unique_ptr<_fluid_hashtable_t, SettingsDeleter> m_settings;
    std::unique_ptr<_fluid_synth_t, SynthDeleter> m_synth;
    std::unique_ptr<_fluid_player_t, PlayerDeleter> m_player; // destroyed before the synth
    int64_t m_length = 0;
    int64_t m_position = 0;
    // The player loads its file inside its first callback; we run that callback
    // at open/seek time by rendering a few frames ahead, so the render path
    // never parses or allocates. These frames are handed out first.
    std::vector<float> m_ahead;
    size_t m_aheadPos = 0;
};

} // namespace velmora::playback
