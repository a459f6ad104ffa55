// Hostile playlist files: more lines than the playlist holds, a line longer
// than any path, NUL bytes, every kind of line end, bytes that are no text.

#include <NativeName.h>
#include <PlaylistModel.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PlaylistRow
{
    const char *row;
    QByteArray bytes;
    int rows; // entries added
    int listFull; // listFull() signals
    QString last; // path of the last entry, when there is one
};

// Concatenates `times` copies of `line`; reserving the full size first keeps the 40,000-line rows
// from reallocating as they grow.
QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray out;
    out.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

} // namespace

TEST(HostilePlaylistFiles, LoadingEndsInAClearState)
{
    const QByteArray longName = "/m/" + QByteArray(100000, 'x') + ".mp3";
    // The first row overfills the playlist, so only kMaxEntries rows are added and listFull is
    // expected once. Empty lines add no entry, and CR, LF, LF CR and the end of the file each end
    // a line.
    const std::vector<PlaylistRow> rows = {
        {"40,000 playable lines", repeated("/m/a.mid\r\n", 40000), PlaylistModel::kMaxEntries, 1,
         QStringLiteral("/m/a.mid")},
        {"40,000 lines, most of them empty", repeated("\r\n", 39990) + repeated("b.wav\n", 10), 10, 0,
         QStringLiteral("b.wav")},
        {"a line of 100,000 characters", longName + "\r\n/m/after.mid", 2, 0, QStringLiteral("/m/after.mid")},
        {"NUL bytes inside a line", QByteArray("/m/a\0b.mp3\r\n", 12), 1, 0,
         QStringLiteral("/m/a") + QChar(0) + "b.mp3"},
        {"lone CR, lone LF, LF CR, no final end", "a.mp3\rb.mp3\nc.mp3\n\rd.mp3", 4, 0, QStringLiteral("d.mp3")},
        {"bytes that are no UTF-8", "/m/\xff\xfe\xfd.mp3\r\n", 1, 0, fileNameFromBytes("/m/\xff\xfe\xfd.mp3")},
        {"only line ends", repeated("\r\n\n\r", 1000), 0, 0, QString()},
        {"binary noise", repeated(QByteArray("\x00\x01\xfe\xff\x7f", 5), 4000), 0, 0, QString()},
    };
    QTemporaryDir dir;
    for (const PlaylistRow &row : rows) {
        SCOPED_TRACE(row.row);
        // Each row rewrites the same list.mpl; Truncate drops whatever the previous, longer row
        // left behind.
        const QString path = dir.filePath(QStringLiteral("list.mpl"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        file.close();

        // A fresh model for each row, so row counts and signal counts start at zero.
        PlaylistModel model;
        QSignalSpy full(&model, &PlaylistModel::listFull);
        int selected = 0;
        // playlistFileLoaded must come once, with 1, when any row was added, and never when
        // nothing was.
        QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [&](int k) {
            EXPECT_EQ(k, 1);
            ++selected;
        });
        ASSERT_TRUE(model.LoadPlaylist(path).ok());
        EXPECT_EQ(model.rowCount(), row.rows);
        EXPECT_EQ(full.count(), row.listFull);
        EXPECT_EQ(selected, row.rows > 0 ? 1 : 0);
        if (row.rows > 0) {
            // Rows are numbered from 1, so path(rowCount()) is the last entry.
            EXPECT_EQ(model.path(model.rowCount()), row.last);
        }
    }
}
