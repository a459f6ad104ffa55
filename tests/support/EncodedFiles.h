#pragma once
// FLAC, Ogg FLAC, Ogg Vorbis and Opus test files, made on the spot by the
// Debian tools (sox, flac, oggenc, opusenc): a sine tone of an exact number
// of frames, with the tags asked for. Header-only: any test may use it.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace encoded {

enum class Codec { Flac, OggFlac, Vorbis, Opus };

inline const char *codecName(Codec codec)
{
    switch (codec) {
    case Codec::Flac: return "flac";
    case Codec::OggFlac: return "oggflac";
    case Codec::Vorbis: return "vorbis";
    case Codec::Opus: return "opus";
    }
    return "";
}

struct Tags
{
    QString title, artist, album;
    QStringList more = {}; // further "KEY=value" comments
};

// Runs `program` with a bounded wait; an error text, empty when it exited 0.
inline QString run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return program + QStringLiteral(" did not start (is it installed?)");
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return program + QStringLiteral(" did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

// A 16-bit WAV of `frames` frames of a `hz` sine at half scale (both channels alike).
inline QString makeTone(const QString &wav, int rate, int channels, qint64 frames, double hz = 1000)
{
    return run(QStringLiteral("sox"),
               // The rate goes to the null input too: the count of frames is taken at the input's rate.
               {QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"), QString::number(channels),
                QStringLiteral("-n"), QStringLiteral("-b"), QStringLiteral("16"), wav, QStringLiteral("synth"),
                QString::number(frames) + u's', QStringLiteral("sine"), QString::number(hz), QStringLiteral("vol"),
                QStringLiteral("0.5")});
}

// Encodes `wav` into `out`; an error text, empty on success.
inline QString encode(const QString &wav, const QString &out, Codec codec, const Tags &tags = {})
{
    QStringList comments = tags.more;
    if (!tags.title.isNull())
        comments.prepend(QStringLiteral("TITLE=") + tags.title);
    if (!tags.artist.isNull())
        comments.prepend(QStringLiteral("ARTIST=") + tags.artist);
    if (!tags.album.isNull())
        comments.append(QStringLiteral("ALBUM=") + tags.album);
    QStringList args;
    switch (codec) {
    case Codec::Flac:
    case Codec::OggFlac:
        args << QStringLiteral("-s") << QStringLiteral("-f");
        if (codec == Codec::OggFlac)
            args << QStringLiteral("--ogg");
        for (const QString &c : comments)
            args << QStringLiteral("-T") << c;
        return run(QStringLiteral("flac"), args << wav << QStringLiteral("-o") << out);
    case Codec::Vorbis:
        args << QStringLiteral("-Q");
        for (const QString &c : comments)
            args << QStringLiteral("-c") << c;
        return run(QStringLiteral("oggenc"), args << QStringLiteral("-o") << out << wav);
    case Codec::Opus:
        args << QStringLiteral("--quiet");
        for (const QString &c : comments)
            args << QStringLiteral("--comment") << c;
        return run(QStringLiteral("opusenc"), args << wav << out);
    }
    return QStringLiteral("no such codec");
}

// A tone file made in one go; the WAV it is encoded from is left beside it.
inline QString make(const QString &out, Codec codec, int rate, int channels, qint64 frames, const Tags &tags = {},
                    double hz = 1000)
{
    const QString wav = out + QStringLiteral(".source.wav");
    if (QString error = makeTone(wav, rate, channels, frames, hz); !error.isEmpty())
        return error;
    return encode(wav, out, codec, tags);
}

} // namespace encoded
