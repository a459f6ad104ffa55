#pragma once
// Test fixtures made on the spot: WAVs written with libsndfile, MP3s encoded
// with lame from such WAVs, MIDI files assembled byte by byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace fixtures {

// A sample value for (frame, channel), in [-1, 1].
using SampleFn = std::function<double(int64_t frame, int channel)>;

SampleFn sine(double hz, double amplitude, int rate);
SampleFn constant(double value);

// `sfFormat` is a libsndfile subtype (SF_FORMAT_PCM_16 ...); WAV container.
bool writeWav(const QString &path, int rate, int channels, int sfFormat, int64_t frames, const SampleFn &fn);

// Runs lame with `args` (e.g. {"-b", "128"}) on `wav`, writing `mp3`. Bounded wait.
bool encodeMp3(const QString &wav, const QString &mp3, const QStringList &args);

// Runs a program with a bounded wait; returns its exit code or -1.
int run(const QString &program, const QStringList &args, int timeoutMs = 60000, QByteArray *output = nullptr);

// MIDI files.
struct MidiEvent
{
    uint32_t delta;
    std::vector<uint8_t> bytes; // status and data, or FF type len data for meta events
};
std::vector<uint8_t> vlq(uint32_t v);
MidiEvent tempo(uint32_t delta, int microsecondsPerQuarter);
MidiEvent noteOn(uint32_t delta, int channel, int key, int velocity);
MidiEvent noteOff(uint32_t delta, int channel, int key);
MidiEvent program(uint32_t delta, int channel, int program);
MidiEvent control(uint32_t delta, int channel, int controller, int value);
MidiEvent endOfTrack(uint32_t delta = 0);
QByteArray midiFile(int format, int division, const std::vector<std::vector<MidiEvent>> &tracks);
bool writeFile(const QString &path, const QByteArray &bytes);

// RMS of one channel of interleaved stereo samples in [from, to) frames.
double rms(const std::vector<float> &stereo, int channel, size_t fromFrame, size_t toFrame);

// The frames [first, last) of interleaved stereo from the first frame whose
// left channel reaches `level` (in magnitude) to the last one that does.
std::pair<size_t, size_t> soundingSpan(const std::vector<float> &stereo, float level);

// Zero crossings of the left channel of interleaved stereo in [from, to) frames, as a frequency.
double crossingHz(const std::vector<float> &stereo, size_t fromFrame, size_t toFrame, int rate);

// The engine's state and moves as the player's tick sees them: after poll()
// has taken in what playback did by itself.
template <class Engine> int polledState(Engine &engine)
{
    engine.poll();
    return engine.PlayState();
}
template <class Engine> bool polledMovedOn(Engine &engine)
{
    engine.poll();
    return engine.takeMovedOn();
}

// Plays `paths` as the player does: the first opened and played, each next
// one named while the one before plays. Time passes in steps of 256 frames
// until the engine stops or `maxFrames` have passed. Returns the files in
// the order the engine moved on to them; `onMove` (when given) runs right
// after each move.
template <class Engine, class Device>
QStringList playInTurn(Engine &engine, Device &device, const QStringList &paths, int64_t maxFrames,
                       const std::function<void()> &onMove = {})
{
    engine.setFileName(paths[0]);
    engine.Play();
    if (paths.size() > 1)
        engine.setNextFileName(paths[1]);
    qsizetype nextNamed = 2;
    QStringList heard{engine.FileName()};
    for (int64_t frames = 0; polledState(engine) == 2 && frames < maxFrames; frames += 256) {
        device.advance(256);
        if (polledMovedOn(engine)) {
            heard << engine.FileName();
            if (onMove)
                onMove();
            if (nextNamed < paths.size())
                engine.setNextFileName(paths[nextNamed++]);
        }
    }
    return heard;
}

} // namespace fixtures
