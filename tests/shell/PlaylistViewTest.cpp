/*
 * Drives the playlist tree view and the window's status lines through a live window from the
 * Window fixture. The three columns must hold the widest row number and full 30-character tags,
 * follow the row count and font, and keep the artist column when a huge title width is kept. A
 * right click anywhere on a row's line must select it. A parameterised suite calls
 * elideKeepingTail directly, and the last test checks that each ElidedLabel draws within its
 * contents rectangle.
 */
#include "WindowFixture.h"

#include "ElidedLabel.h"
#include "PlaylistColumns.h"
#include "Player.h"
#include "PlaylistModel.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace {

class PlaylistView : public Window
{
protected:
    // An MP3 file whose ID3v1 tag holds `title` and `artist` (30 characters at most).
    QString taggedMp3(const QString &name, const QByteArray &title, const QByteArray &artist)
    {
        // Builds the 128-byte ID3v1 block: "TAG", then title and artist each padded with zero
        // bytes to 30, a blank 30-byte album, the 4-byte year, a blank 30-byte comment and a zero
        // genre byte.
        QByteArray tag("TAG");
        tag += title.leftJustified(30, '\0') + artist.leftJustified(30, '\0') + QByteArray(30, '\0') + "1964"
            + QByteArray(30, '\0') + char(0);
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The 1024 zero bytes before the tag put it in the last 128 bytes of the file, where ID3v1
        // is read.
        f.write(QByteArray(1024, '\0') + tag);
        return path;
    }

    // What the view's delegate needs to show a cell whole.
    static int cellNeeds(QTreeView *view, const QModelIndex &index)
    {
        // The option carries the view's current font and metrics, so a font set by ApplyFont
        // changes the measured width.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        return view->itemDelegate()->sizeHint(option, index).width();
    }
};

// The largest playlist numbers and full 30-character tags show whole at the
// default font: no cell and no header is cut, and no column runs past the view.
TEST_F(PlaylistView, FiveDigitNumbersAndThirtyCharacterTagsShowWhole)
{
    auto w = makeWindow(install);
    w->Form_Load();
    const QByteArray title = "Georgia On My Mind (Live 1964)";
    const QByteArray artist = "Ray Charles with the Raelettes";
    ASSERT_EQ(title.size(), 30);
    ASSERT_EQ(artist.size(), 30);
    // 9999 plain rows plus the tagged file make 10000 rows, so the last number has five digits and
    // its tags fill all 30 characters.
    QStringList paths;
    for (int i = 1; i < 10000; ++i)
        paths << QStringLiteral("/m/%1.wav").arg(i);
    for (const QString &p : paths)
        ASSERT_TRUE(w->playlist().addFile(p));
    ASSERT_TRUE(w->playlist().addFile(taggedMp3(QStringLiteral("georgia.mp3"), title, artist)));
    w->player().selectEntry(10000); // bold, as the current entry is
    w->show();
    QCoreApplication::processEvents();

    QTreeView *view = w->controls().lstPlayList1;
    QHeaderView *header = view->header();
    int total = 0;
    // Each section must hold the last row's cell as the delegate sizes it, and the header's own
    // title.
    for (int c = 0; c < 3; ++c) {
        const QModelIndex last = w->playlist().index(9999, c);
        EXPECT_GE(header->sectionSize(c), cellNeeds(view, last)) << "column " << c;
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "header " << c;
        total += header->sectionSize(c);
    }
    EXPECT_EQ(w->playlist().data(w->playlist().index(9999, 1)).toString(), QString::fromLatin1(title));
    // Together these two checks require the sections to add up to exactly the viewport width.
    EXPECT_LE(total, view->viewport()->width()); // nothing runs past the view
    EXPECT_GE(total, view->viewport()->width()); // and no empty band is left
}

TEST_F(PlaylistView, NumberColumnFollowsTheRowCountAndTheFont)
{
    auto w = makeWindow(install);
    QTreeView *view = w->controls().lstPlayList1;
    int widthAt9 = 0;
    // Every added row becomes current, and column 0 must hold its number at once; widthAt9 keeps
    // the width from while numbers still had one digit.
    for (int i = 1; i <= 100; ++i) {
        w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i));
        w->player().selectEntry(i);
        EXPECT_GE(view->columnWidth(0), cellNeeds(view, w->playlist().index(i - 1, 0))) << i;
        if (i == 9)
            widthAt9 = view->columnWidth(0);
    }
    // A bold italic serif face must still leave room for the number 100 and the header title.
    w->ApplyFont(FontTarget::Playlist, QStringLiteral("Liberation Serif"), 8, true, true, -1);
    EXPECT_GE(view->columnWidth(0), cellNeeds(view, w->playlist().index(99, 0)));
    EXPECT_GE(view->columnWidth(0), view->header()->sectionSizeHint(0));
    w->Label6_Click(); // cleared: back to what one digit and the header need
    w->ApplyFont(FontTarget::Playlist, QStringLiteral("Liberation Sans"), 8, false, false, -1);
    // With a plain 8-point sans face on the emptied list, the column may be no wider than it was
    // at nine rows.
    EXPECT_LE(view->columnWidth(0), widthAt9);
}

TEST_F(PlaylistView, AKeptTitleWidthLeavesRoomForTheArtist)
{
    auto w = makeWindow(install);
    w->show();
    QCoreApplication::processEvents();
    QHeaderView *header = w->controls().lstPlayList1->header();
    // Tries a tiny, a middling and an oversized kept title width; each must leave both text
    // columns at least the header's minimum section size and keep all sections within the
    // viewport.
    for (const int kept : {1, 150, 100000}) {
        w->columns().setTitleWidth(kept);
        QCoreApplication::processEvents();
        EXPECT_GE(header->sectionSize(1), header->minimumSectionSize()) << kept;
        EXPECT_GE(header->sectionSize(2), header->minimumSectionSize()) << kept;
        EXPECT_LE(header->length(), w->controls().lstPlayList1->viewport()->width()) << kept;
    }
    // After the 100000 request the title column is wider than 150, so an oversized width is
    // limited, not ignored.
    EXPECT_GT(header->sectionSize(1), 150); // as wide as it may be
}

// A right click anywhere on a row's line selects that row: also where the
// old layout left an empty band, and right of every column.
TEST_F(PlaylistView, RightClickAnywhereOnARowsLineSelectsIt)
{
    auto w = makeWindow(install);
    for (int i = 1; i <= 5; ++i)
        w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i));
    w->show();
    QCoreApplication::processEvents();
    QWidget *viewport = w->controls().lstPlayList1->viewport();
    // Takes the centre line of the row at index 1, which selectedRow reports as 2, because
    // selectRow and selectedRow count from 1.
    const int y = w->controls().lstPlayList1->visualRect(w->playlist().index(1, 0)).center().y();
    auto rightClick = [&](int x) {
        // Each click starts with row 5 selected, so a result of 2 shows that the click itself
        // selected the row; the sort menu it opens is hidden again.
        w->selectRow(5);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), viewport->mapToGlobal(QPointF(x, y)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
        w->controls().mnuSort->hide();
        return w->selectedRow();
    };
    // Integer arithmetic gives 3475 / 15 = 231, plus 20, so x = 251.
    const int formerBand = (375 + 2100 + 1000) / 15 + 20;
    EXPECT_EQ(rightClick(formerBand), 2);
    EXPECT_EQ(rightClick(viewport->width() - 2), 2);
    // Columns narrowed by hand leave room on the right; the line still counts.
    w->controls().lstPlayList1->header()->setStretchLastSection(false);
    // With stretching off, the last column shrunk to 20 pixels leaves more than 10 empty pixels at
    // the right for the third click.
    w->controls().lstPlayList1->header()->resizeSection(2, 20);
    ASSERT_LT(w->controls().lstPlayList1->header()->length(), viewport->width() - 10);
    EXPECT_EQ(rightClick(viewport->width() - 5), 2);
}

// ---- lines shortened with "…" ----

struct ElideCase
{
    // name labels the case in output and in the generated test name; text is the full line and
    // tail the part that must stay at its end, empty for none.
    const char *name;
    QString text, tail;
    // The width, from the metrics of the test font.
    std::function<int(const QFontMetrics &)> width;
    std::function<void(const QString &shown)> check;
    friend void PrintTo(const ElideCase &c, std::ostream *os) { *os << c.name; }
};

const QString kLongTitle = QStringLiteral("A Very Long Title That Goes On And On Past Any Label Width");
const QString kLongArtist = QStringLiteral("An Orchestra With A Name Longer Than The Whole Display Line");
// The run of spaces is what the status cases expect to close up before any letter is cut.
const QString kStatus = QStringLiteral("Playing                 0:00/0:00");

// Each status width is one pixel over the advance of the expected result, so nothing longer fits;
// the last case is 10 pixels short of the whole text, so that text must be cut.
const ElideCase kElideCases[] = {
    {"fits", QStringLiteral("Current Song: A by B"), QStringLiteral(" by B"), [](const QFontMetrics &) { return 400; },
     [](const QString &s) { EXPECT_EQ(s, QStringLiteral("Current Song: A by B")); }},
    {"long title: the artist stays", QStringLiteral("Current Song: ") + kLongTitle + QStringLiteral(" by Ray Charles"),
     QStringLiteral(" by Ray Charles"), [](const QFontMetrics &) { return 249; },
     [](const QString &s) {
         EXPECT_TRUE(s.startsWith(QStringLiteral("Current Song: A Very"))) << s.toStdString();
         EXPECT_TRUE(s.endsWith(QStringLiteral("\u2026 by Ray Charles"))) << s.toStdString();
     }},
    {"long title and artist: both shortened",
     QStringLiteral("Current Song: ") + kLongTitle + QStringLiteral(" by ") + kLongArtist,
     QStringLiteral(" by ") + kLongArtist, [](const QFontMetrics &) { return 249; },
     [](const QString &s) {
         EXPECT_EQ(s.count(u'\u2026'), 2) << s.toStdString();
         EXPECT_TRUE(s.contains(QStringLiteral(" by An"))) << s.toStdString();
     }},
    {"status: spaces close up first", kStatus, QStringLiteral("0:00/0:00"),
     [](const QFontMetrics &m) { return m.horizontalAdvance(QStringLiteral("Playing 0:00/0:00")) + 1; },
     [](const QString &s) { EXPECT_EQ(s, QStringLiteral("Playing 0:00/0:00")); }},
    {"status: the word is shortened, the times stay", kStatus, QStringLiteral("0:00/0:00"),
     [](const QFontMetrics &m) { return m.horizontalAdvance(QStringLiteral("Play\u20260:00/0:00")) + 1; },
     [](const QString &s) {
         EXPECT_TRUE(s.endsWith(QStringLiteral("\u20260:00/0:00"))) << s.toStdString();
         EXPECT_TRUE(s.startsWith(QStringLiteral("P"))) << s.toStdString();
     }},
    {"no tail: shortened at the end", QStringLiteral("For compact Player push big button with on right hand side"),
     QString(),
     [](const QFontMetrics &m) {
         return m.horizontalAdvance(QStringLiteral("For compact Player push big button with on right hand side")) - 10;
     },
     [](const QString &s) {
         EXPECT_TRUE(s.startsWith(QStringLiteral("For compact Player"))) << s.toStdString();
         EXPECT_TRUE(s.endsWith(u'\u2026')) << s.toStdString();
     }},
};

class Elide : public PlaylistView, public testing::WithParamInterface<ElideCase>
{ };

TEST_P(Elide, FitsAndKeepsWhatMatters)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const int width = GetParam().width(metrics);
    const QString shown = elideKeepingTail(GetParam().text, GetParam().tail, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    GetParam().check(shown);
}

INSTANTIATE_TEST_SUITE_P(Lines, Elide, testing::ValuesIn(kElideCases),
                         [](const testing::TestParamInfo<ElideCase> &info) {
                             // gtest test names allow only letters, digits and underscores, so
                             // every other character becomes '_': "status: spaces close up first"
                             // gives "status__spaces_close_up_first".
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Measures what is actually drawn, shownText in shownFont, against the contents width; text() may
// be longer.
bool fits(const ElidedLabel *label)
{
    const QFontMetrics m(label->shownFont());
    return m.horizontalAdvance(label->shownText()) <= label->contentsRect().width();
}

TEST_F(PlaylistView, TheWindowsLinesNeverCutALetter)
{
    auto w = makeWindow(install);
    const frmMain::Controls &ui = w->controls();
    w->Form_Load();
    // The hint keeps its text; what is drawn fits.
    EXPECT_EQ(ui.Label16->text(), QStringLiteral("For compact Player push big button with on right hand side"));
    EXPECT_TRUE(fits(ui.Label16));
    // The hint needs shortening only if the layout is too narrow for it, and then it must end with
    // an ellipsis.
    if (ui.Label16->shownText() != ui.Label16->text()) {
        EXPECT_TRUE(ui.Label16->shownText().endsWith(u'\u2026'));
    }

    // A long now-playing line shows its artist.
    w->playlist().addFile(taggedMp3(QStringLiteral("long.mp3"), "Georgia On My Mind (Live 1964)", "Ray Charles"));
    w->player().selectEntry(1);
    // text() keeps the whole line; only the shown text is cut, between the start of the title and
    // the artist.
    EXPECT_EQ(ui.Label1->text(), QStringLiteral("Current Song: Georgia On My Mind (Live 1964) by Ray Charles"));
    EXPECT_TRUE(fits(ui.Label1));
    EXPECT_TRUE(ui.Label1->shownText().startsWith(QStringLiteral("Current Song: Georgia")))
        << ui.Label1->shownText().toStdString();
    EXPECT_TRUE(ui.Label1->shownText().endsWith(QStringLiteral("… by Ray Charles")))
        << ui.Label1->shownText().toStdString();

    // A wide display font: the times stay whole; at any size they fit.
    fontChoice = frmMain::CommonDialogState{0, QStringLiteral("Liberation Mono"), 8, true, false, 0};
    ui.mnuFont2->trigger();
    // Playing at 65 of 100 seconds gives "1:05/1:40", because 65 s is 1:05 and 100 s is 1:40.
    engine->state = IMediaEngine::StatePlaying;
    engine->position = 65;
    engine->duration = 100;
    w->player().tick();
    EXPECT_EQ(ui.Label2->text(), QStringLiteral("Playing                 1:05/1:40"));
    EXPECT_TRUE(fits(ui.Label2));
    EXPECT_TRUE(ui.Label2->shownText().endsWith(QStringLiteral("1:05/1:40"))) << ui.Label2->shownText().toStdString();
    QFont huge = ui.Label2->font();
    huge.setPointSize(40);
    // At 40 points the times would not fit the label, so after a stopped tick shownFont must be
    // scaled down until they fit both its width and its height.
    ui.Label2->setFont(huge);
    engine->state = IMediaEngine::StateStopped;
    w->player().tick();
    const QFontMetrics shrunk(ui.Label2->shownFont());
    EXPECT_LE(shrunk.horizontalAdvance(QStringLiteral("0:00/0:00")), ui.Label2->contentsRect().width());
    EXPECT_LE(shrunk.height(), ui.Label2->contentsRect().height());
    EXPECT_TRUE(ui.Label2->shownText().endsWith(QStringLiteral("0:00/0:00")));
}

} // namespace
