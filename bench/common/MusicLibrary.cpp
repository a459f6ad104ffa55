/*
 * Builds the benchmark library once per process. A fixed-seed generator draws 2,000 artist names.
 * Each of kFull files then gets a random title, an artist from that pool, an ID3v2.4 header, 1,024
 * filler bytes and a 128-byte ID3v1 trailer, and is listed in a CR LF playlist. musicLibrary()
 * builds the single instance on first use.
 */
#include "MusicLibrary.h"

#include <QDir>
#include <QFile>

#include <random>

namespace {

const char *const kWords[] = {"love",  "night",  "Dance", "heart",    "Blue",  "river",  "fire",  "Home",
                              "rain",  "Gold",   "dream", "Road",     "light", "summer", "Stone", "wild",
                              "echo",  "Angel",  "city",  "time",     "été",   "Straße", "ocean", "ghost",
                              "Queen", "silver", "moon",  "Electric", "storm", "Paper"};

QByteArray randomWords(std::mt19937 &rng, int minWords, int maxWords)
{
    // Both ranges are inclusive, so the word count runs from minWords to maxWords and any entry of
    // kWords can be drawn.
    std::uniform_int_distribution<int> count(minWords, maxWords), word(0, int(std::size(kWords)) - 1);
    QByteArray text;
    for (int i = count(rng); i > 0; --i) {
        if (!text.isEmpty())
            text += ' ';
        text += kWords[word(rng)];
    }
    return text;
}

// An ID3v2.4 tag with UTF-8 title, artist and album, then padding.
QByteArray id3v2Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    // Syncsafe integers keep 7 bits per byte with the top bit clear, e.g. 300 becomes 00 00 02 2C.
    auto syncsafe = [](qsizetype v) {
        QByteArray b;
        for (int shift : {21, 14, 7, 0})
            b += char((v >> shift) & 0x7F);
        return b;
    };
    QByteArray frames;
    // Each frame is its ID, a size that counts the encoding byte plus the text, two zero flag
    // bytes, encoding 3 (UTF-8) and the unterminated text.
    for (const auto &[id, text] : {std::pair{"TIT2", title}, {"TPE1", artist}, {"TALB", album}})
        frames += id + syncsafe(text.size() + 1) + QByteArray(2, '\0') + char(3) + text;
    frames += QByteArray(256, '\0');
    return "ID3\x04" + QByteArray(2, '\0') + syncsafe(frames.size()) + frames;
}

} // namespace

MusicLibrary::MusicLibrary()
{
    // The fixed seed and the order of draws (all artists first, then a title and an artist per
    // file) make every run produce the same names and tags.
    std::mt19937 rng(42);
    std::vector<QByteArray> artistNames;
    for (int i = 0; i < 2000; ++i)
        artistNames.push_back(randomWords(rng, 1, 3));
    QByteArray listing;
    const QByteArray frames(1024, '\x55');
    for (int i = 0; i < kFull; ++i) {
        const QString part = i < kFolderFiles ? "part0" : "part1";
        // For example, i = 1234 lands in Artist 2/Album 12 as "34 - Track 1234.mp3". Since each
        // album starts at a multiple of 100, mkpath runs once per album.
        const QString folder =
            QStringLiteral("%1/library/%2/Artist %3/Album %4").arg(dir.path(), part).arg(i / 500).arg(i / 100);
        const QString path = QStringLiteral("%1/%2 - Track %3.mp3").arg(folder).arg(i % 100, 2, 10, QChar(u'0')).arg(i);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        const QByteArray title = randomWords(rng, 1, 4);
        const QByteArray &artist = artistNames[std::size_t(rng() % artistNames.size())];
        // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the size the write check below expects.
        QByteArray tag = "TAG" + title.leftJustified(30, ' ', true) + artist.leftJustified(30, ' ', true)
            + QByteArray(30, ' ') + "1999" + QByteArray(30, ' ') + char(17);
        const QByteArray head = id3v2Tag(title, artist, "Album " + QByteArray::number(i / 100));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(head + frames + tag) != head.size() + frames.size() + 128)
            qFatal("cannot write the benchmark library");
        paths.append(path);
        titles.append(QString::fromUtf8(title));
        artists.append(QString::fromUtf8(artist));
        listing += QFile::encodeName(path) + "\r\n";
    }
    folderTree = dir.path() + "/library/part0";
    playlist = dir.filePath("all.mpl");
    QFile list(playlist);
    if (!list.open(QIODevice::WriteOnly) || list.write(listing) != listing.size())
        qFatal("cannot write the benchmark playlist");
}

MusicLibrary &musicLibrary()
{
    static MusicLibrary library;
    return library;
}
