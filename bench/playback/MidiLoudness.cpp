// How loud the MIDI decoder plays, on generated songs of different density
// (tests/playback/MidiSongs.h), with FluidSynth 2.3's defaults and no limiter
// ("before") and with the player's settings ("after").
//
//   velmora-midi-loudness [--gain G] [--chorus-level L] [SOUNDFONT...] [FILE.mid...]
//       the table; without a soundfont, the one the player would find.
//       --gain and --chorus-level change "after" from the player's settings;
//       MIDI files named are measured after the generated songs.
//   velmora-midi-loudness --check [SOUNDFONT]
//       what FluidSynth's own settings do here: synth.gain, reverb, chorus and
//       polyphony, measured on the dense song straight through FluidSynth.
//
// Levels are dBFS over both channels of the whole song; a full-scale sine is
// -3 dBFS RMS.

#include "MidiDecoder.h"
#include "MidiSongs.h"
#include "Soundfont.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora::playback;

namespace {

// Converts a linear amplitude to decibels, e.g. 0.5 gives -6.02 dB. A silent render gives minus
// infinity, which printf shows as -inf, instead of taking the log of zero.
double dB(double x) { return x > 0 ? 20 * std::log10(x) : -INFINITY; }

struct Level
{
    double rms = 0;
    double peak = 0;
};

// Both measures run over the interleaved samples of both channels together. An empty buffer yields
// zeros, so dB() reports -inf for both.
Level levelOf(const std::vector<float> &s)
{
    Level l;
    double sum = 0;
    for (float x : s) {
        sum += double(x) * x;
        l.peak = std::max(l.peak, double(std::fabs(x)));
    }
    l.rms = s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    return l;
}

// Renders a whole MIDI file through MidiDecoder into interleaved stereo floats. It returns false,
// with a message on standard error, when the decoder cannot open.
bool renderDecoder(const QString &midi, const QString &sf, const MidiRenderSettings &settings, std::vector<float> &out)
{
    QString error;
    auto d = MidiDecoder::open(midi, sf, &error, settings);
    if (!d) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(midi), qPrintable(error));
        return false;
    }
    // length() counts frames and each frame holds two floats, so frame offsets are doubled when
    // indexing the buffer.
    out.assign(size_t(d->length()) * 2, 0.f);
    long done = 0;
    while (done < d->length()) {
        const long n = d->read(out.data() + done * 2, std::min<long>(4096, long(d->length() - done)));
        // A failed or empty read ends the loop early, and the resize below drops the frames that
        // were never written.
        if (n <= 0)
            break;
        done += n;
    }
    out.resize(size_t(done) * 2);
    return true;
}

// Straight through FluidSynth, set up as the decoder does, with `tweak` applied
// to the settings. Also reports the most voices sounding at once.
std::vector<float> renderDirect(const QByteArray &midi, const QString &sf, int64_t frames,
                                const std::function<void(fluid_settings_t *)> &tweak, int *maxVoices)
{
    // The settings must be complete before new_fluid_synth reads them. The sample rate matches the
    // decoder, and sample timing makes the MIDI player advance with the samples rendered, not the
    // wall clock.
    fluid_settings_t *s = new_fluid_settings();
    fluid_settings_setnum(s, "synth.sample-rate", MidiDecoder::kSampleRate);
    fluid_settings_setstr(s, "player.timing-source", "sample");
    tweak(s);
    fluid_synth_t *synth = new_fluid_synth(s);
    fluid_synth_sfload(synth, qPrintable(sf), 1);
    fluid_player_t *player = new_fluid_player(synth);
    fluid_player_add_mem(player, midi.constData(), size_t(midi.size()));
    fluid_player_play(player);
    std::vector<float> out(size_t(frames) * 2);
    *maxVoices = 0;
    // Renders in blocks of 64 frames and reads the active voice count after each block, so
    // maxVoices is the largest count seen at block ends. For example, 100 frames render as 64 then
    // 36.
    for (int64_t at = 0; at < frames; at += 64) {
        const int n = int(std::min<int64_t>(64, frames - at));
        // Left goes to even slots (offset 0, stride 2) and right to odd slots (offset 1, stride
        // 2), the same layout renderDecoder produces.
        fluid_synth_write_float(synth, n, out.data() + at * 2, 0, 2, out.data() + at * 2, 1, 2);
        *maxVoices = std::max(*maxVoices, fluid_synth_get_active_voice_count(synth));
    }
    // Freed in reverse order of creation: the player drives the synth, and the synth was built
    // from the settings.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(s);
    return out;
}

// Writes the dense song to a file because the decoder opens by path. It then compares the decoder
// at double gain and renders straight through FluidSynth with each variant, returning 1 if the
// write or a decoder open fails.
int check(const QString &sf, const QString &dir)
{
    const QByteArray dense = fixtures::densePop();
    const QByteArray hot = fixtures::hotPop();
    const QString path = dir + "/dense.mid";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(dense) != dense.size())
        return 1;
    f.close();
    std::vector<float> a, b;
    MidiRenderSettings doubled = MidiRenderSettings::fluidSynthDefaults();
    doubled.gain *= 2;
    if (!renderDecoder(path, sf, MidiRenderSettings::fluidSynthDefaults(), a) || !renderDecoder(path, sf, doubled, b))
        return 1;
    std::printf("soundfont %s\n", qPrintable(QFileInfo(sf).canonicalFilePath().section('/', -1)));
    // Doubling a linear gain adds 20·log10(2) = 6.02 dB, so these differences show how far the
    // decoder departs from a linear response.
    std::printf("synth.gain 0.2 -> 0.4 through the decoder: RMS %+.2f dB, peak %+.2f dB (linear would be +6.02)\n",
                dB(levelOf(b).rms) - dB(levelOf(a).rms), dB(levelOf(b).peak) - dB(levelOf(a).peak));

    // Every direct render, hot_pop included, lasts as many frames as the decoder's dense render.
    const int64_t frames = int64_t(a.size() / 2);
    int voices = 0;
    auto none = [](fluid_settings_t *) {};
    const Level all = levelOf(renderDirect(dense, sf, frames, none, &voices));
    std::printf("dense_pop, FluidSynth defaults: RMS %.2f dBFS, peak %.2f dBFS, at most %d voices\n", dB(all.rms),
                dB(all.peak), voices);
    struct Variant
    {
        const char *what;
        std::function<void(fluid_settings_t *)> tweak;
    };
    const Variant variants[] = {
        {"synth.reverb.active=0", [](fluid_settings_t *s) { fluid_settings_setint(s, "synth.reverb.active", 0); }},
        {"synth.chorus.active=0", [](fluid_settings_t *s) { fluid_settings_setint(s, "synth.chorus.active", 0); }},
        {"reverb and chorus off",
         [](fluid_settings_t *s) {
             fluid_settings_setint(s, "synth.reverb.active", 0);
             fluid_settings_setint(s, "synth.chorus.active", 0);
         }},
        {"synth.reverb.level=0.45", [](fluid_settings_t *s) { fluid_settings_setnum(s, "synth.reverb.level", 0.45); }},
        {"chorus level 0.6 depth 4.25",
         [](fluid_settings_t *s) {
             fluid_settings_setnum(s, "synth.chorus.level", 0.6);
             fluid_settings_setnum(s, "synth.chorus.depth", 4.25);
         }},
        {"synth.polyphony=16", [](fluid_settings_t *s) { fluid_settings_setint(s, "synth.polyphony", 16); }},
    };
    for (const Variant &v : variants) {
        // Each figure is a difference from the untweaked render `all`, and each render overwrites
        // `voices`.
        const Level l = levelOf(renderDirect(dense, sf, frames, v.tweak, &voices));
        std::printf("dense_pop, %-24s RMS %+.2f dB, peak %+.2f dB against the defaults, at most %d voices\n", v.what,
                    dB(l.rms) - dB(all.rms), dB(l.peak) - dB(all.peak), voices);
    }
    const Level h = levelOf(renderDirect(hot, sf, frames, none, &voices));
    std::printf("hot_pop, FluidSynth defaults: RMS %.2f dBFS, peak %.2f dBFS, at most %d voices\n", dB(h.rms),
                dB(h.peak), voices);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    MidiRenderSettings after;
    bool checking = false;
    QStringList soundfonts;
    std::vector<fixtures::MidiSong> songs = fixtures::loudnessSongs();
    std::vector<QByteArray> names; // keeps the external songs' names alive
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // A value flag consumes the next argument only when one follows; a trailing --gain with no
        // value falls through to the last branch and is taken as a soundfont name.
        if (arg == "--gain" && i + 1 < argc)
            after.gain = std::atof(argv[++i]);
        else if (arg == "--chorus-level" && i + 1 < argc)
            after.chorusLevel = std::atof(argv[++i]);
        else if (arg == "--check")
            checking = true;
        else if (arg.endsWith(".mid", Qt::CaseInsensitive) || arg.endsWith(".midi", Qt::CaseInsensitive)) {
            QFile f(arg);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            songs.push_back({nullptr, f.readAll()});
            names.push_back(QFileInfo(arg).fileName().toLocal8Bit());
        } else
            soundfonts << arg;
    }
    if (soundfonts.isEmpty())
        soundfonts << findSoundfont(QString());
    if (soundfonts.first().isEmpty()) {
        std::fprintf(stderr, "no General MIDI soundfont found\n");
        return 1;
    }
    if (checking)
        return check(soundfonts.first(), dir.path());

    std::printf("before: FluidSynth 2.3's defaults (gain 0.2, chorus level 2.0), no limiter\n"
                "after: gain %.2f, chorus level %.2f, limiter at %.1f dBFS\n",
                after.gain, after.chorusLevel, dB(MidiDecoder::kLimiterCeiling));
    std::printf("%-22s %-28s %11s %10s %12s %11s %15s %13s\n", "song", "soundfont", "RMS before", "RMS after",
                "peak before", "peak after", "peak unlimited", "limited time");
    // External songs follow the generated ones, so song i takes the name at i minus the generated
    // count. For example, with 5 generated songs, songs[5] gets names[0].
    for (size_t i = fixtures::loudnessSongs().size(); i < songs.size(); ++i)
        songs[i].name = names[i - fixtures::loudnessSongs().size()].constData();
    for (const auto &song : songs) {
        const QString path = dir.filePath(QString::fromLocal8Bit(song.name) + ".mid");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(song.bytes) != song.bytes.size())
            return 1;
        f.close();
        for (const QString &sf : soundfonts) {
            std::vector<float> before, unlimited, limited;
            // Same as `after` with the limiter off, so the peak the limiter faced and the frames
            // it turned down can be measured.
            MidiRenderSettings withoutLimiter = after;
            withoutLimiter.limit = false;
            if (!renderDecoder(path, sf, MidiRenderSettings::fluidSynthDefaults(), before)
                || !renderDecoder(path, sf, withoutLimiter, unlimited) || !renderDecoder(path, sf, after, limited))
                return 1;
            // The limiter's share of the song: frames it turned down by more
            // than 0.1 dB.
            size_t turnedDown = 0;
            for (size_t i = 0; i + 1 < limited.size(); i += 2) {
                // Compares the louder channel of each render per frame, so a frame counts once
                // even when both channels were turned down.
                const float in = std::max(std::fabs(unlimited[i]), std::fabs(unlimited[i + 1]));
                const float out = std::max(std::fabs(limited[i]), std::fabs(limited[i + 1]));
                // 0.9886 is about -0.1 dB (20·log10(0.9886) ≈ -0.0996). Silent input frames are
                // skipped, and the bool adds 1 or 0.
                turnedDown += in > 0 && out < in * 0.9886f;
            }
            const Level b = levelOf(before), u = levelOf(unlimited), l = levelOf(limited);
            // The last column is turned-down frames as a percentage of all limited frames. The
            // soundfont column shows only the file name of its canonical path.
            std::printf("%-22s %-28s %11.1f %10.1f %12.1f %11.1f %15.1f %12.1f%%\n", song.name,
                        qPrintable(QFileInfo(sf).canonicalFilePath().section('/', -1)), dB(b.rms), dB(l.rms),
                        dB(b.peak), dB(l.peak), dB(u.peak), 100.0 * double(turnedDown) / double(limited.size() / 2));
        }
    }
    return 0;
}
