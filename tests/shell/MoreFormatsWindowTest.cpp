// "Also play FLAC, Ogg and Opus files" through the window: drops and paths
// from outside (the command line, a second start, MPRIS) take such files only
// with the option on; with it off what they passed over is told once, in a
// notice; the Options box sets it and Open offers the files.
#include "WindowFixture.h"

#include "DefaultDialogs.h"
#include "ModalDriver.h"
#include "OptionsDialog.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

namespace {

// Sends a drag-enter and then a drop to the playlist view's viewport, both at the same point and
// carrying the paths as local-file URLs, in the order a real drag delivers them.
void drop(frmMain &w, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.controls().lstPlayList1->viewport(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.controls().lstPlayList1->viewport(), &event);
}

class MoreFormatsWindow : public Window
{
protected:
    // Creates an empty file under the fixture's folder, making any missing parent folders first.
    // The file is closed when f goes out of scope, and the returned full path is what the tests
    // pass to drops and openPaths.
    QString make(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

} // namespace

TEST_F(MoreFormatsWindow, DropsAndPathsFromOutsideTakeThemOnlyWithTheOptionAndOtherwiseSaySo)
{
    // Twelve FLAC files named 00 to 11: width 2 with a '0' fill turns 3 into "03". Their count is
    // the "12 FLAC files" in the folder's notice.
    for (int i = 0; i < 12; ++i)
        make(QStringLiteral("album/%1.flac").arg(i, 2, 10, QChar(u'0')));
    // x.OGG and y.oga both count as Ogg, which gives "2 Ogg files". The upper-case extension here
    // and "one.Flac" below check that matching ignores case.
    make("album/x.OGG");
    make("album/y.oga");
    make("album/z.opus");
    // Neither of these is ever one of the new kinds: song.mp3 is the one row the folder gives with
    // the option off, and cover.jpg is never added. With it on, the folder gives 12 + 2 + 1 + 1 =
    // 16 rows.
    make("album/cover.jpg");
    const QString mp3 = make("album/song.mp3");
    const QString single = make("one.Flac"), wav = make("two.wav"), text = make("notes.txt");
    // %1 takes the skipped counts, with "file" for one, "files" for more, and "and" before the
    // last kind.
    const QString skippedMessage = QStringLiteral("%1 skipped: Options > Also play FLAC, Ogg and Opus files");
    // Describes one way in: how to add the files, the rows expected with the option off and on,
    // and the single notice expected when off. An empty notice means none is expected.
    struct Way
    {
        const char *name;
        std::function<void(frmMain &)> add;
        int rowsOff, rowsOn;
        QString noticeOff;
    };
    const Way ways[] = {
        {"dropped folder", [&](frmMain &w) { drop(w, {dir.filePath("album")}); }, 1, 16,
         skippedMessage.arg("12 FLAC files, 2 Ogg files and 1 Opus file")},
        {"dropped files",
         [&](frmMain &w) {
             drop(w, {single, wav, text});
         },
         1, 2, skippedMessage.arg("1 FLAC file")},
        {"command line",
         [&](frmMain &w) {
             w.openPaths({single, dir.filePath("album/z.opus"), wav});
         },
         1, 3, skippedMessage.arg("1 FLAC file and 1 Opus file")},
        {"nothing of those kinds",
         [&](frmMain &w) {
             w.openPaths({text, mp3});
         },
         1, 1, QString()},
    };
    // Each way runs twice with a fresh window, so rows added in one run never count in the next.
    for (const Way &way : ways) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (on ? ", on" : ", off"));
            auto w = makeWindow(install);
            w->Form_Load();
            EXPECT_FALSE(w->moreFormats()) << "off unless set";
            w->setMoreFormats(on);
            // Cleared after Form_Load and setMoreFormats, so only what the adding itself reported
            // is compared.
            notices.clear();
            way.add(*w);
            EXPECT_EQ(w->playlist().rowCount(), on ? way.rowsOn : way.rowsOff);
            // A notice is expected only with the option off and something skipped, and then
            // exactly one.
            EXPECT_EQ(notices, on || way.noticeOff.isEmpty() ? QStringList() : QStringList{way.noticeOff});
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MoreFormatsWindow, TheOptionsBoxSetsItAndOpenOffersTheFiles)
{
    // With this set, the menu opens an OptionsDialog that the ModalDriver below finds and answers.
    realOptionsDialog = true;
    auto w = makeWindow(install);
    w->Form_Load();
    // Each pass clicks the box once, so the first pass turns the option on and the second turns it
    // off again.
    for (const bool ticked : {true, false}) {
        // The driver is made before trigger() so that its zero-interval timer fires inside the
        // dialog's modal loop. It is destroyed at the end of each pass, which stops its timers
        // before the next dialog.
        ModalDriver<OptionsDialog> answer([](OptionsDialog *d) {
            // '&' marks the accelerator key, so it is removed before the text is compared.
            EXPECT_EQ(d->checkBox(Kept::MoreFormats)->text().remove(u'&'),
                      QStringLiteral("Also play FLAC, Ogg and Opus files"));
            d->checkBox(Kept::MoreFormats)->click();
            d->okButton()->click();
        });
        w->controls().mnuOptions->trigger();
        EXPECT_EQ(w->moreFormats(), ticked);
    }
    // The Open filters without the option, in the order the dialog lists them.
    const QStringList today{
        "MP3 Audio (*.mp3)",           "Wave Files (*.wav)",   "MIDI Files (*.mid)",     "PlayList (*.mpl)",
        "M3U Playlist (*.m3u *.m3u8)", "PLS Playlist (*.pls)", "XSPF Playlist (*.xspf)", "All Files (*.*)"};
    EXPECT_EQ(openFilters(false), today);
    QStringList more = today;
    // The new filter goes at index 3, after MIDI and before the playlist kinds.
    more.insert(3, "FLAC, Ogg and Opus (*.flac *.ogg *.oga *.opus)");
    EXPECT_EQ(openFilters(true), more);
}
