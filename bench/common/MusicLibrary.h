#pragma once
// A music library made on the spot for the benchmarks: kFull small MP3 files
// with ID3v2.4 and ID3v1 tags (realistic titles, 2,000 artists) in a temporary folder,
// 100 files an album, 5 albums an artist, and a playlist file naming them all.
// Made once per process; always the same names, tags and order.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct MusicLibrary
{
    static constexpr int kFull = 32767;
    static constexpr int kFolderFiles = 10000; // the first files, under folderTree: 100 folders of 100

    QTemporaryDir dir;
    QString folderTree;
    QString playlist; // kFull lines, CR LF, one per file
    QStringList paths; // every file, in playlist order
    QStringList titles, artists; // their tags' texts

    MusicLibrary();
};

MusicLibrary &musicLibrary();
