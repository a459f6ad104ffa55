// velmora-info: prints the tag and stream details of audio files.
//
//   velmora-info FILE...          a readable listing per file
//   velmora-info --json FILE...   one JSON object per line, per file
//
// "tag" is what the playlist's tag reader holds after reading the file,
// "stream" what the stream analyser holds, and "refresh" the analyser's
// verdict when asked to analyse the same file again.

#include "MP3Info.h"
#include "NativeName.h"
#include "clsMP3Info.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <string>

namespace {

void appendJsonString(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = shownFileName(text).toUtf8(); // a name's raw bytes show as U+FFFD
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Builds one JSON object as text: m_out opens with "{", each setter adds a key and value and
// returns the object so calls chain, and done() closes it.
class JsonObject
{
public:
    JsonObject &str(const char *key, const QString &v)
    {
        keyed(key);
        appendJsonString(m_out, v);
        return *this;
    }
    JsonObject &num(const char *key, long long v)
    {
        keyed(key);
        m_out += std::to_string(v);
        return *this;
    }
    JsonObject &boolean(const char *key, bool v)
    {
        keyed(key);
        m_out += v ? "true" : "false";
        return *this;
    }
    // Inserts json as it stands, with no check, so the caller must pass a complete JSON value such
    // as another object's done().
    JsonObject &raw(const char *key, const std::string &json)
    {
        keyed(key);
        m_out += json;
        return *this;
    }
    // Appends the brace to a copy, so m_out stays open and done() gives the same text each time it
    // is called.
    std::string done() const { return m_out + "}"; }

private:
    // Puts ", " before every key except the first, so {"a": 1, "b": 2} never gets a leading or
    // trailing comma.
    void keyed(const char *key)
    {
        m_out += m_first ? "" : ", ";
        m_first = false;
        appendJsonString(m_out, QString::fromLatin1(key));
        m_out += ": ";
    }
    std::string m_out = "{";
    bool m_first = true;
};

// Works with either reader, since both offer these seven getters, and gives both objects the same
// keys in the same order.
template <class Reader> void tagFields(JsonObject &o, const Reader &r)
{
    o.str("Filename", r.Filename())
        .str("Title", r.Title())
        .str("Artist", r.Artist())
        .str("Album", r.Album())
        .str("Year", r.Year())
        .str("Comment", r.Comment())
        .str("Genre", r.Genre());
}

std::string jsonLine(const QString &path)
{
    clsMP3Info tag;
    tag.setFilename(path);
    JsonObject tagJson;
    tagFields(tagJson, tag);

    // The stream fields are read right after setFilename and before refresh, so "stream" shows
    // what loading the file left and "refresh" is a separate, later verdict.
    MP3Info s;
    s.setFilename(path);
    JsonObject st;
    tagFields(st, s);
    st.num("Version", s.Version())
        .str("VersionText", s.VersionText())
        .num("Layer", s.Layer())
        .str("LayerText", s.LayerText())
        .num("BitRate", s.BitRate())
        .num("Frequency", s.Frequency())
        .num("ChannelMode", s.ChannelMode())
        .str("ChannelModeText", s.ChannelModeText())
        .num("ChannelModeExtention", s.ChannelModeExtention())
        .boolean("Padding", s.Padding())
        .boolean("PrivateBit", s.PrivateBit())
        .boolean("CRCProtected", s.CRCProtected())
        .boolean("Copyright", s.Copyright())
        .boolean("Original", s.Original())
        .num("Emphasis", s.Emphasis())
        .str("EmphasisText", s.EmphasisText())
        .num("FrameSize", s.FrameSize())
        .num("Frames", s.Frames())
        .num("seconds", s.seconds())
        .num("FileSize", s.FileSize());
    // Called only after every field is copied, so whatever refresh changes cannot reach "stream".
    const bool refreshed = s.refresh();

    JsonObject line;
    line.str("file", shownFileName(path))
        .raw("tag", tagJson.done())
        .raw("stream", st.done())
        .boolean("refresh", refreshed);
    return line.done();
}

QString yesNo(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

// Minutes are not capped and seconds get two digits: 125 gives "2:05", 3725 gives "62:05".
QString clock(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::string listing(const QString &path)
{
    MP3Info s;
    s.setFilename(path);
    // Its result decides whether the stream lines are printed at all, so on failure only the tag
    // fields appear.
    const bool complete = s.refresh();

    QString t;
    t += QStringLiteral("%1\n").arg(shownFileName(path));
    // The analyser's copy of the fields ends each at its first NUL, which
    // reads better than the padding the playlist's reader keeps.
    t += QStringLiteral("  Title:    %1\n").arg(s.Title());
    t += QStringLiteral("  Artist:   %1\n").arg(s.Artist());
    t += QStringLiteral("  Album:    %1\n").arg(s.Album());
    t += QStringLiteral("  Year:     %1\n").arg(s.Year());
    t += QStringLiteral("  Comment:  %1\n").arg(s.Comment());
    t += QStringLiteral("  Genre:    %1\n").arg(s.Genre());
    if (complete) {
        // BitRate is divided by 1000 with integer division, so 128000 prints as 128 and 127999 as
        // 127.
        t += QStringLiteral("  Stream:   %1 %2, %3 kbit/s, %4 Hz, %5\n")
                 .arg(s.VersionText(), s.LayerText())
                 .arg(s.BitRate() / 1000)
                 .arg(s.Frequency())
                 .arg(s.ChannelModeText());
        t += QStringLiteral("  Length:   about %1 (%2 frames of %3 bytes, %4 bytes in all)\n")
                 .arg(clock(s.seconds()))
                 .arg(s.Frames())
                 .arg(s.FrameSize())
                 .arg(s.FileSize());
        t += QStringLiteral("  Flags:    CRC %1, copyright %2, original %3, padding %4, private %5, emphasis %6\n")
                 .arg(yesNo(s.CRCProtected()), yesNo(s.Copyright()), yesNo(s.Original()), yesNo(s.Padding()),
                      yesNo(s.PrivateBit()), s.EmphasisText());
    } else {
        t += QStringLiteral("  Stream:   no MPEG audio header found in the first 4096 bytes\n");
    }
    // Control characters (NULs from tags) would garble a terminal.
    for (QChar &c : t)
        if (c.unicode() < 0x20 && c != u'\n')
            c = u'.';
    return shownFileName(t).toStdString();
}

void usage(FILE *to)
{
    std::fputs("usage: velmora-info [--json] FILE...\n"
               "Prints the ID3v1 tag and the MPEG stream details of each FILE.\n"
               "  --json   one JSON object per line and file, in the order given\n",
               to);
}

} // namespace

// Options count only until "--", and a lone "-" is taken as a file name because the unknown-option
// test needs more than one character.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool json = false;
    bool options = true;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // --json may come before or after the file names and still applies to every file, since
        // output starts only after the whole command line is read.
        if (options && arg == "--json") {
            json = true;
        } else if (options && (arg == "-h" || arg == "--help")) {
            usage(stdout);
            return 0;
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg.startsWith("-") && arg.size() > 1) {
            std::fprintf(stderr, "velmora-info: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        } else {
            files << fileNameFromBytes(arg); // file names are bytes, kept exactly
        }
    }
    // With no file names, usage goes to stderr and the exit code is 2, the same as for an unknown
    // option.
    if (files.isEmpty()) {
        usage(stderr);
        return 2;
    }
    for (const QString &f : files) {
        // jsonLine ends without a newline and gets one here, while listing already ends each of
        // its lines with one, so both forms put every file on fresh lines.
        const std::string out = json ? jsonLine(f) + "\n" : listing(f);
        // fwrite sends the bytes exactly as built, with no conversion and no trailing NUL.
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
