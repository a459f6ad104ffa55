// Paths from outside the window (command line, a second start): added in
// order, folders as a drop adds them, playlists as Open loads them; the
// whole file system and system folders refused; permission problems told;
// and the window title that follows the current entry.

#include "WindowFixture.h"

#include "Player.h"
#include "PlaylistFile.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

class OpenPaths : public Window
{
protected:
    QString make(const QString &relative, const QByteArray &bytes = {})
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(OpenPaths, AddedInOrderFoldersScannedPlaylistsLoadedOthersSkipped)
{
    const QString a = make("a.wav");
    const QString b = make("tree/Sub/b.mid");
    const QString c = make("tree/c.mp3");
    const QString d = make("elsewhere/d.wav");
    const QString e = make("elsewhere/e.wav");
    const QString list = make("list.MPL", (d + "\r\n" + e + "\r\n").toUtf8());
    const QString text = make("notes.txt");
    const QString dotted = make("Music.Old/f.wav");
    auto w = makeWindow(install);
    w->Form_Load();
    w->openPaths({a, dir.filePath("tree"), text, dir.filePath("missing.wav"), list, dir.filePath("Music.Old"), a});
    EXPECT_EQ(w->playlist().paths(), QStringList({a, b, c, d, e, dotted, a}));
    EXPECT_EQ(w->iCurrentSong(), 1) << "loading the playlist made entry 1 current, as Open does";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Playlists of other players load from the command line and from a drop; a
// dropped ".mpl" file is still refused, as it always was.
TEST_F(OpenPaths, OtherPlayersPlaylistsLoadFromTheCommandLineAndDrops)
{
    const QString a = make("music/a.wav");
    const QString b = make("music/b.mid");
    const QString m3u = make("list.m3u", "#EXTM3U\r\n#EXTINF:1,x\r\nmusic/a.wav\r\n");
    const QString pls = make("list.pls", "[playlist]\nFile1=music/b.mid\n");
    const QString xspf = make("list.xspf",
                              "<playlist><trackList><track><location>music/a.wav</location></track>"
                              "</trackList></playlist>");
    const QString mpl = make("list.mpl", (b + "\r\n").toUtf8());
    auto w = makeWindow(install);
    w->Form_Load();
    w->openPaths({m3u});
    EXPECT_EQ(w->playlist().paths(), QStringList{a});
    w->lstPlayList1_OLEDragDrop({pls, xspf, mpl});
    EXPECT_EQ(w->playlist().paths(), QStringList({a, b, a}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(OpenPaths, APlaylistProblemIsReportedAsOpenReportsIt)
{
    // Longer than any playlist can be (a sparse file: it takes no disk space).
    const QString a = make("a.wav");
    const QString huge = make("huge.mpl", (a + "\r\n").toUtf8());
    QFile f(huge);
    ASSERT_TRUE(f.resize(kMaxPlaylistFileBytes + 1));
    auto w = makeWindow(install);
    w->Form_Load();
    w->openPaths({huge});
    EXPECT_EQ(w->playlist().paths(), QStringList({a})) << "its start is read";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("huge.mpl"))) << errors[0].toStdString();
}

TEST_F(OpenPaths, TheWholeFileSystemAndSystemFoldersAreRefusedWithANotice)
{
    const QString a = make("a.wav");
    auto w = makeWindow(install);
    w->Form_Load();
    notices.clear();
    w->openPaths(
        {QStringLiteral("/"), QStringLiteral("/proc"), QStringLiteral("/sys/kernel"), QStringLiteral("/dev/"), a});
    EXPECT_EQ(w->playlist().paths(), QStringList{a});
    EXPECT_EQ(notices,
              (QStringList{
                  QStringLiteral("Velmora Player does not scan /: it is the whole file system."),
                  QStringLiteral("Velmora Player does not scan /proc: it is a system folder, not music."),
                  QStringLiteral("Velmora Player does not scan /sys/kernel: it is a system folder, not music."),
                  QStringLiteral("Velmora Player does not scan /dev/: it is a system folder, not music."),
              }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Told by a notice: a second start or a desktop's media controls may have
// asked while nobody watches the window, and a notice waits for no answer.
TEST_F(OpenPaths, PermissionProblemsAreToldNotPassedOverInSilence)
{
    const QString open = make("music/open.wav");
    make("music/closed/hidden.wav");
    const QString behind = make("private/song.wav");
    auto w = makeWindow(install);
    w->Form_Load();
    notices.clear();
    runUnprivileged(dir.path(), [&] {
        for (const char *closed : {"music/closed", "private"})
            ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QLatin1String(closed))).constData(), 0), 0);
        w->openPaths({dir.filePath("music"), behind});
        for (const char *closed : {"music/closed", "private"})
            ::chmod(QFile::encodeName(dir.filePath(QLatin1String(closed))).constData(), 0755);
        EXPECT_EQ(w->playlist().paths(), QStringList{open});
        EXPECT_EQ(notices,
                  (QStringList{
                      QStringLiteral("This folder could not be read (permission denied), so its songs "
                                     "were not added:\n")
                          + dir.filePath("music/closed"),
                      QStringLiteral("This could not be reached (permission denied), so it was not added:\n") + behind,
                  }));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    });
}

TEST_F(OpenPaths, TheWindowTitleNamesTheCurrentEntry)
{
    auto w = makeWindow(install);
    w->Form_Load();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmora Player"));
    EXPECT_EQ(w->sFormTitle(), QStringLiteral("Velmora Player"));
    w->playlist().addFile(QStringLiteral("/m/one.wav"));
    w->playlist().addFile(QStringLiteral("/m/two.wav"));
    w->player().playEntry(2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("/m/two - Unknown"));
    w->playlist().setTitle(
        2, QStringLiteral("Renamed")); // File Info rewrites the row; the title waits for the next change
    EXPECT_EQ(w->windowTitle(), QStringLiteral("/m/two - Unknown"));
    w->player().next(); // after the last: entry 1 loaded, not playing
    EXPECT_EQ(w->windowTitle(), QStringLiteral("/m/one - Unknown"));
}

} // namespace
