/*
 * Builds test inputs and measures rendered output. Sample functions feed writeWav, which streams
 * them through libsndfile in 4096-frame blocks. run drives an external program with bounded waits,
 * and encodeMp3 uses it to call lame. The MIDI event helpers produce raw bytes, which midiFile
 * wraps with variable-length delta times into MThd/MTrk chunks. rms, soundingSpan and crossingHz
 * read interleaved stereo floats, the last two only the left channel.
 */
#include "Fixtures.h"

#include <QFile>
#include <QProcess>

#include <sndfile.h>

#include <cmath>

namespace fixtures {

SampleFn sine(double hz, double amplitude, int rate)
{
    // The channel argument is ignored, so every channel gets the same sample; the phase comes from
    // the frame index over the rate.
    return [=](int64_t frame, int) { return amplitude * std::sin(2 * M_PI * hz * double(frame) / rate); };
}

SampleFn constant(double value)
{
    return [=](int64_t, int) { return value; };
}

bool writeWav(const QString &path, int rate, int channels, int sfFormat, int64_t frames, const SampleFn &fn)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | sfFormat;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    // The buffer holds a full block; the final, shorter block writes only its first n frames.
    std::vector<double> block(size_t(4096) * channels);
    int64_t done = 0;
    while (done < frames) {
        const int64_t n = std::min<int64_t>(4096, frames - done);
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                block[size_t(i * channels + c)] = fn(done + i, c);
        sf_writef_double(f, block.data(), n);
        done += n;
    }
    return sf_close(f) == 0;
}

int run(const QString &program, const QStringList &args, int timeoutMs, QByteArray *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // On timeout the process is killed and briefly waited for before reporting -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (output)
        *output = p.readAll();
    // A crash also maps to -1, like a failure to start or a timeout.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool encodeMp3(const QString &wav, const QString &mp3, const QStringList &args)
{
    return run(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + args + QStringList{wav, mp3}) == 0;
}

std::vector<uint8_t> vlq(uint32_t v)
{
    // The lowest 7 bits go last and each higher group is prepended with the continuation bit: 300
    // gives {0x82, 0x2C}, and 0 gives {0x00}.
    std::vector<uint8_t> out{uint8_t(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (v & 0x7F)));
    return out;
}

MidiEvent tempo(uint32_t delta, int us)
{
    // Microseconds per quarter are stored in three big-endian bytes: 500000 becomes 07 A1 20.
    return {delta, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}};
}
MidiEvent noteOn(uint32_t delta, int ch, int key, int vel)
{
    return {delta, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(vel)}};
}
MidiEvent noteOff(uint32_t delta, int ch, int key) { return {delta, {uint8_t(0x80 | ch), uint8_t(key), 0}}; }
MidiEvent program(uint32_t delta, int ch, int prog) { return {delta, {uint8_t(0xC0 | ch), uint8_t(prog)}}; }
MidiEvent control(uint32_t delta, int ch, int cc, int value)
{
    return {delta, {uint8_t(0xB0 | ch), uint8_t(cc), uint8_t(value)}};
}
MidiEvent endOfTrack(uint32_t delta) { return {delta, {0xFF, 0x2F, 0x00}}; }

static void be32(QByteArray &b, uint32_t v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

QByteArray midiFile(int format, int division, const std::vector<std::vector<MidiEvent>> &tracks)
{
    // Header chunk of length 6: format, track count and division, each as two big-endian bytes.
    QByteArray out("MThd");
    be32(out, 6);
    out.append(char(format >> 8)).append(char(format));
    out.append(char(tracks.size() >> 8)).append(char(tracks.size()));
    out.append(char(division >> 8)).append(char(division));
    for (const auto &track : tracks) {
        QByteArray body;
        for (const MidiEvent &e : track) {
            for (uint8_t b : vlq(e.delta))
                body.append(char(b));
            for (uint8_t b : e.bytes)
                body.append(char(b));
        }
        out.append("MTrk");
        // The track length is written only after the whole body has been encoded, since it counts
        // the body's bytes.
        be32(out, uint32_t(body.size()));
        out.append(body);
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double rms(const std::vector<float> &stereo, int channel, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
    // An empty range returns 0 rather than dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

std::pair<size_t, size_t> soundingSpan(const std::vector<float> &stereo, float level)
{
    // If no frame reaches the level, first runs up to last and the span comes back empty at the
    // end.
    size_t first = 0, last = stereo.size() / 2;
    while (first < last && std::fabs(stereo[2 * first]) < level)
        ++first;
    while (last > first && std::fabs(stereo[2 * (last - 1)]) < level)
        --last;
    return {first, last};
}

double crossingHz(const std::vector<float> &stereo, size_t from, size_t to, int rate)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((stereo[2 * (i - 1)] < 0) != (stereo[2 * i] < 0))
            ++crossings;
    // Each cycle crosses zero twice: 880 crossings over 44100 frames at 44100 Hz read as 440 Hz.
    return crossings / 2.0 / (double(to - from) / rate);
}

} // namespace fixtures
