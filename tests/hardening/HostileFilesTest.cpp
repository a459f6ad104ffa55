// Hostile files through every reader of file bytes: the two tag readers, the
// decoders behind openDecoder, and the playlist's AddSong. Each row is one
// damaged or deceptive file; every reader must end in a clear state (no file
// opened, empty or name-derived fields, a refused decoder with its reason)
// within a bounded time, and the file must be the same afterwards.

#include "Fixtures.h"
#include "TinySoundfont.h"

#include <Decoder.h>
#include <MP3Info.h>
#include <PlaylistModel.h>
#include <clsMP3Info.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <random>

using namespace velmora::playback;

namespace {

// ---- fixtures ----------------------------------------------------------------

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(gen() & 0xFF);
    return bytes;
}

// A 128-byte ID3v1 tag with the given title and artist.
QByteArray id3v1(const QByteArray &title, const QByteArray &artist)
{
    QByteArray tag = "TAG";
    tag += title.leftJustified(30, ' ', true);
    tag += artist.leftJustified(30, ' ', true);
    tag += QByteArray(30 + 4 + 30, ' ');
    tag += char(17);
    return tag;
}

// An ID3v2.3 header announcing `size` bytes of tag (syncsafe), then the tag as zeros.
QByteArray id3v2(int size)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag += char((size >> shift) & 0x7F);
    tag += QByteArray(size, '\0');
    return tag;
}

// An ID3v2 tag whose header claims 200 MB: a whole title frame, then an
// artist frame claiming 100 MB, then the audio. Version 3 is unsynchronised
// as a whole, so its body is read at once; version 4 is read frame by frame.
QByteArray id3v2Claiming(int major, const QByteArray &audio)
{
    auto syncsafe = [](quint32 v) {
        QByteArray b;
        for (int shift : {21, 14, 7, 0})
            b += char((v >> shift) & 0x7F);
        return b;
    };
    const QByteArray title("\0Claimed", 8);
    QByteArray tag("ID3", 3);
    tag += char(major);
    tag += '\0';
    tag += char(major == 3 ? 0x80 : 0);
    tag += syncsafe(200'000'000);
    tag += "TIT2" + (major == 4 ? syncsafe(title.size()) : QByteArray("\0\0\0", 3) + char(title.size()))
        + QByteArray(2, '\0') + title;
    tag += "TPE1" + syncsafe(100'000'000) + QByteArray("\0\0\0Never", 8);
    return tag + audio;
}

// About 0.8 s of a tone as a 128 kbit/s MP3 (a little over 12 KB), made once.
const QByteArray &toneMp3()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString wav = dir.filePath("tone.wav");
        const QString mp3 = dir.filePath("tone.mp3");
        if (!fixtures::writeWav(wav, 44100, 2, SF_FORMAT_PCM_16, 36000, fixtures::sine(440, 0.5, 44100))
            || !fixtures::encodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")}))
            return QByteArray();
        QFile f(mp3);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

// A 16-bit mono WAV at 8 kHz with `frames` frames of audio whose headers
// announce `claimedDataBytes` bytes of data.
QByteArray wavClaiming(int frames, quint32 claimedDataBytes)
{
    auto le32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [](QByteArray &b, unsigned v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    QByteArray w("RIFF");
    le32(w, 36 + claimedDataBytes);
    w += "WAVEfmt ";
    le32(w, 16);
    le16(w, 1); // PCM
    le16(w, 1); // mono
    le32(w, 8000); // rate
    le32(w, 16000); // bytes per second
    le16(w, 2); // block align
    le16(w, 16); // bits
    w += "data";
    le32(w, claimedDataBytes);
    for (int i = 0; i < frames; ++i)
        le16(w, unsigned(qint16(8000 * std::sin(i * 0.1))) & 0xFFFF);
    return w;
}

// A MIDI header (format, declared track count, division) followed by raw track chunks.
QByteArray midiHeader(int format, int tracks, int division)
{
    QByteArray h("MThd\0\0\0\x06", 8);
    for (int v : {format, tracks, division}) {
        h += char((v >> 8) & 0xFF);
        h += char(v & 0xFF);
    }
    return h;
}
QByteArray midiTrack(const QByteArray &events, quint32 declaredLength)
{
    QByteArray t("MTrk");
    for (int shift : {24, 16, 8, 0})
        t += char((declaredLength >> shift) & 0xFF);
    return t + events;
}
QByteArray midiTrack(const QByteArray &events) { return midiTrack(events, quint32(events.size())); }

// A note held for `ticks` ticks (a two-byte delta), after a tempo event of
// `microseconds` per quarter note.
QByteArray noteTrack(int microseconds, int ticks)
{
    QByteArray e("\x00\xFF\x51\x03", 4);
    e += char((microseconds >> 16) & 0xFF);
    e += char((microseconds >> 8) & 0xFF);
    e += char(microseconds & 0xFF);
    e += QByteArray("\x00\x90\x3C\x40", 4);
    e += char(0x80 | ((ticks >> 7) & 0x7F));
    e += char(ticks & 0x7F);
    e += QByteArray("\x80\x3C\x00\x00\xFF\x2F\x00", 7);
    return e;
}

// Found by fuzzing the MPEG decoder: frames of MPEG-2.5 at 8 kHz with stray
// Info headers, then MPEG-1 frames at 44.1 kHz and other rates. With only the
// first rate allowed after opening, libmpg123 1.31 met the later frames by
// down-sampling and wrote past its own buffer while decoding (valgrind shows
// it). Kept compressed: 2,143 bytes.
QByteArray rateChangingStream()
{
    static const char *const kBase64 =
        "AAAIX3ja+//Y4wgDDHjmpeUDKX4gZmNgYH/AoAUH/4lUBwGhqOAmNUFoaAMaWIUOrqKD/2gA6HBLH0dfV2M9QwMDRg0g9ytE"
        "FOQ1RwYGvSYGBhEFFeYCJQYGBZAPT8y2SWCgDWAEk0zPcMmDQ96caVsJY7QBo65l5mm/qKLL0+7syVj3nzZgwUuBlqYbYgGb"
        "WJfoM7loKGlPr2FiSkhIY2PjYk77FnDmEIOAU/JytWWX8gvV5eUK9ZddWpSWpPFrTTZDpNMZ8UYDyZSgO2tvZ+fW3m9/+2Le"
        "DA4BR3Y1R57d1wwaIq3/vvmUyCLQ0aHgoDOrvKzSKIVDoKOJhUNYzdd6U8rJCQoOLRIOjUwpJyfvVvOZyQRUadDEAuTstjUC"
        "6epQLy8vL2sBBVo7EDTgZyjz86NHugVaQsEVBKBg/x3gAjTMgDXqqoQCjwrD7rsLWxhba4zjJBcyMExpe8NsAkwYjGs9JBiA"
        "zn3Z0MDAyM1+8IP1QQYHw4I58rUODQocDAc/1Pz/J68gwJR3esUChve7dx9hZmZ/8IuLSajhhx3//CksiDSYB4pqPWCuEnFQ"
        "YVqkx8DgwMDA7KTC9PslRnqgh8P4wvj/89S32c93CGgvWaDtVSBkcJWxrflIrHRi6bE2/voGDgPlg1wGbo4qBuGOhww0Gc3z"
        "dFcz5cX/f8Y1QfcZH4OnGruFOZsAh4/PTNvoVQz1/4V5TdwPszXoglKzuZexkQvj/BcMxnELlj5WYkltlGA4xr5BuG2fpCqb"
        "DIPcvISIZrGsatVFiZOaqjKuaBVs3pT7eFOKF09G5Y/0VzqXlrwt/TrZOV7y/39Di8VGG5YbLdhrcKTA8E2Z4ZM2g4pAw4zI"
        "qfFTru71jd4PjMpnOjzLONvdFDvcFDvdWFjTJNmA6Blj8zGhVSSCSEgZiLWEQy6UINFkUMHdzBtw1eA2G7NwInOUA4OyAQPD"
        "xwY2g2rmyTwb+K25lI1lNjQarBRzpl4hRtdyCw1IfjnGYE5s4QX1gaBnBjEFki59AFrYMqPwSCqbSShsB8RvIBJYf6AX9BrT"
        "a1aRA0KxAKgUAIngdfI=";
    return qUncompress(QByteArray::fromBase64(kBase64));
}

// ---- what a row expects ------------------------------------------------------

enum class Opens { Yes, No, Either };

struct HostileFile
{
    const char *row;
    const char *fileName;
    std::function<QByteArray()> bytes;
    Opens decoderOpens;
    OpenError decoderError; // when it does not open
    QString mp3Title; // clsMP3Info's Title (MP3 rows; others are refused and empty)
    int infoComplete; // MP3Info::refresh(): 1 true, 0 false, -1 either (noise may hold a header)
    qint64 expectedLength; // decoder length in frames when known, else -1
    bool readsToTheEnd = true; // reading gives every frame of length() (when it is under ten seconds)
    const char *id3v2Title = nullptr; // clsMP3Info's Title with "Prefer ID3v2 tags", when not mp3Title
};

std::vector<HostileFile> hostileFiles()
{
    const QByteArray mp3 = toneMp3();
    const int frameStart = mp3.indexOf("\xFF\xFB", 9000); // the estimate of such a file still comes to a second
    return {
        {"zero-byte mp3", "empty.mp3", [] { return QByteArray(); }, Opens::No, OpenError::Empty, "empty", 0, -1},
        {"zero-byte wav", "empty.wav", [] { return QByteArray(); }, Opens::No, OpenError::Empty, "", 0, -1},
        {"zero-byte mid", "empty.mid", [] { return QByteArray(); }, Opens::No, OpenError::Empty, "", 0, -1},
        {"mp3 cut inside a frame", "cut_frame.mp3", [=] { return mp3.left(frameStart + 100); }, Opens::Yes,
         OpenError::None, "cut frame", 1, -1},
        {"mp3 cut inside its ID3v1 tag", "cut_tag.mp3", [=] { return mp3 + id3v1("Title", "Artist").left(70); },
         Opens::Yes, OpenError::None, "cut tag", 1, -1},
        {"5 MB ID3v2 tag before the first frame", "big_id3v2.mp3",
         [=] { return id3v2(5 << 20) + mp3 + id3v1("Behind", "The Tag"); }, Opens::Yes, OpenError::None, "Behind", 0,
         -1},
        {"ID3v2.4 tag claiming more bytes than the file holds", "claims_more.mp3",
         [=] { return id3v2Claiming(4, mp3); }, Opens::Either, OpenError::Damaged, "claims more", -1, -1, true,
         "Claimed"},
        {"unsynchronised ID3v2.3 tag claiming more bytes than the file holds", "claims_more_v3.mp3",
         [=] { return id3v2Claiming(3, mp3); }, Opens::Either, OpenError::Damaged, "claims more v3", -1, -1, true,
         "Claimed"},
        {"random bytes named .mp3", "noise.mp3", [] { return randomBytes(64 << 10, 1); }, Opens::Either,
         OpenError::Damaged, "noise", -1, -1},
        {"random bytes named .wav", "noise.wav", [] { return randomBytes(64 << 10, 2); }, Opens::No, OpenError::Damaged,
         "", 0, -1},
        {"random bytes named .mid", "noise.mid", [] { return randomBytes(64 << 10, 3); }, Opens::No, OpenError::Damaged,
         "", 0, -1},
        {"WAV header claiming more data than the file has", "short_data.wav",
         [] { return wavClaiming(4000, 10'000'000); }, Opens::Yes, OpenError::None, "", 0, 4000},
        {"WAV header claiming 4 GiB of data", "huge_claim.wav", [] { return wavClaiming(4000, 0xFFFFFFF0u); },
         Opens::Yes, OpenError::None, "", 0, 4000},
        // A tempo of zero is ignored, so 120 bpm holds: 960 ticks at 480 per quarter are one second.
        {"MIDI tempo of zero", "tempo0.mid", [] { return midiHeader(0, 1, 480) + midiTrack(noteTrack(0, 960)); },
         Opens::Yes, OpenError::None, "", 0, 44100},
        // The slowest tempo the format can say (16.8 s per quarter) at one tick per quarter.
        {"MIDI absurd tempo", "tempo_max.mid", [] { return midiHeader(0, 1, 1) + midiTrack(noteTrack(0xFFFFFF, 100)); },
         Opens::Yes, OpenError::None, "", 0, std::llround(100 * 16.777215 * 44100)},
        {"MIDI with zero tracks", "no_tracks.mid", [] { return midiHeader(0, 0, 480); }, Opens::No, OpenError::Damaged,
         "", 0, -1},
        {"MIDI track length past the end", "long_track.mid",
         [] { return midiHeader(0, 1, 480) + midiTrack(noteTrack(500000, 960), 100000); }, Opens::No,
         OpenError::Damaged, "", 0, -1},
        {"MIDI declaring 65,535 tracks with one present", "claims_tracks.mid",
         [] { return midiHeader(1, 65535, 480) + midiTrack(noteTrack(500000, 960)); }, Opens::No, OpenError::Damaged,
         "", 0, -1},
        // Every track is read; the empty ones add nothing to the one second of the first.
        {"MIDI with 65,535 tracks", "many_tracks.mid",
         [] {
             QByteArray m = midiHeader(1, 65535, 480) + midiTrack(noteTrack(500000, 960));
             const QByteArray empty = midiTrack(QByteArray("\x00\xFF\x2F\x00", 4));
             for (int i = 1; i < 65535; ++i)
                 m += empty;
             return m;
         },
         Opens::Yes, OpenError::None, "", 0, 44100},
        // The stream ends where the frames change their rate.
        {"MPEG frames changing rate midway", "rate_change.mp3", [] { return rateChangingStream(); }, Opens::Yes,
         OpenError::None, "rate change", 0, -1, false},
    };
}

struct Snapshot
{
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const QString &path)
{
    Snapshot s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return s;
    s.size = f.size();
    s.modified = QFileInfo(path).lastModified();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    s.hash = hash.result();
    return s;
}

QString tinySoundfont(const QTemporaryDir &dir)
{
    const std::string sf = fuzzsupport::tinySoundfont();
    const QString path = dir.filePath(QStringLiteral("tiny.sf2"));
    fixtures::writeFile(path, QByteArray::fromStdString(sf));
    return path;
}

// Reads (at most ten seconds' worth, in blocks), seeks to the middle, the end
// and past both ends, reading after each; returns the frames of the first pass.
int64_t exercise(Decoder &d)
{
    const int channels = d.format().channels;
    std::vector<float> block(size_t(1024) * channels);
    auto pass = [&](int64_t budget) {
        int64_t total = 0;
        while (total < budget) {
            const long n = d.read(block.data(), 1024);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, 1024);
            if (n <= 0)
                break;
            total += n;
        }
        return total;
    };
    const int64_t tenSeconds = int64_t(d.format().sampleRate) * 10;
    const int64_t first = pass(tenSeconds);
    for (int64_t target : {d.length() / 2, d.length(), d.length() + 1000, int64_t(-1)}) {
        d.seek(target);
        pass(4096);
    }
    return first;
}

} // namespace

TEST(HostileFiles, EveryReaderEndsInAClearStateAndLeavesTheFileAlone)
{
    ASSERT_FALSE(toneMp3().isEmpty()) << "lame could not make the MP3 fixture";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString soundfont = tinySoundfont(dir);

    for (const HostileFile &row : hostileFiles()) {
        SCOPED_TRACE(row.row);
        const QString path = dir.filePath(QString::fromLatin1(row.fileName));
        ASSERT_TRUE(fixtures::writeFile(path, row.bytes()));
        const Snapshot before = snapshot(path);
        const bool isMp3 = path.endsWith(QLatin1String(".mp3"));
        QElapsedTimer timer;
        timer.start();

        clsMP3Info tags;
        tags.setFilename(path);
        EXPECT_EQ(tags.Title(), isMp3 ? row.mp3Title : QString());
        if (!isMp3) {
            EXPECT_EQ(tags.record(), TagInfo{});
        }
        clsMP3Info preferred;
        preferred.setPreferId3v2(true);
        preferred.setFilename(path);
        EXPECT_EQ(preferred.Title(), !isMp3 ? QString() : row.id3v2Title ? QString(row.id3v2Title) : row.mp3Title);

        MP3Info info;
        info.setFilename(path);
        const bool complete = info.refresh();
        if (row.infoComplete >= 0) {
            EXPECT_EQ(complete, row.infoComplete == 1);
        }
        EXPECT_EQ(info.FileSize(), isMp3 && before.size >= 4096 ? before.size : 0);

        OpenResult opened = openDecoder(path, [&] { return soundfont; });
        if (row.decoderOpens == Opens::Yes) {
            ASSERT_TRUE(opened.decoder) << opened.message.toStdString();
        }
        if (row.decoderOpens == Opens::No) {
            ASSERT_FALSE(opened.decoder);
        }
        if (opened.decoder) {
            Decoder &d = *opened.decoder;
            EXPECT_GT(d.length(), 0);
            if (row.expectedLength >= 0) {
                EXPECT_EQ(d.length(), row.expectedLength);
            }
            const int64_t read = exercise(d);
            EXPECT_LE(read, d.length());
            if (d.length() <= int64_t(d.format().sampleRate) * 10 && row.decoderOpens == Opens::Yes) {
                if (row.readsToTheEnd)
                    EXPECT_EQ(read, d.length()) << "a damaged end loses no more than the damage";
                else
                    EXPECT_LT(read, d.length());
            }
        } else {
            EXPECT_EQ(opened.error, row.decoderError) << opened.message.toStdString();
            EXPECT_FALSE(opened.message.isEmpty());
        }

        PlaylistModel model;
        EXPECT_TRUE(model.addFile(path));
        EXPECT_EQ(model.path(1), path);
        model.setPreferId3v2(true);
        EXPECT_TRUE(model.addFile(path));

        EXPECT_LT(timer.elapsed(), 20000) << "each reader must finish quickly";
        EXPECT_EQ(snapshot(path), before) << "a reader changed the file";
    }
}
