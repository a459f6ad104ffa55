// The file dialog's own process: the request and answer that pass between
// the player and velmora-pick, the player's side of running it (answers,
// failures that fall back, input held while it is up) and the dialog set-up
// both sides share.
#include "FileChooser.h"
#include "InputBlock.h"
#include "NativeName.h"
#include "PickerProcess.h"
#include "PickerProtocol.h"
#include "TestApplication.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The Open request several tests share: mode, title, start folder, filters and default suffix. The
// folder holds a space and '&', which must pass through unchanged.
const FileRequest kOpenRequest{FileRequest::Mode::Open,
                               QStringLiteral("Open"),
                               QStringLiteral("/music/Jazz & Blues"),
                               {QStringLiteral("MP3 Audio (*.mp3)"), QStringLiteral("All Files (*.*)")},
                               QStringLiteral("mpl")};

// A Save dialog's suffix follows the filter the user picks.
TEST(PickerProtocolTest, AFilterGivesItsFirstPatternsSuffix)
{
    // The suffix comes from the filter's first pattern, so "*.m3u *.m3u8" gives "m3u". "*.*" and a
    // filter with no pattern give none.
    EXPECT_EQ(filterSuffix(QStringLiteral("M3U8 playlist (*.m3u8)")), QStringLiteral("m3u8"));
    EXPECT_EQ(filterSuffix(QStringLiteral("M3U Playlist (*.m3u *.m3u8)")), QStringLiteral("m3u"));
    EXPECT_EQ(filterSuffix(QStringLiteral("All Files (*.*)")), QString());
    EXPECT_EQ(filterSuffix(QStringLiteral("Everything")), QString());
}

TEST(PickerProtocolTest, EveryCallSurvivesTheCommandLine)
{
    // Each case's call is a request plus its parent details. The numbers, rectangles and handle
    // text here test how they travel, not what they mean.
    const struct
    {
        const char *name;
        PickerCall call;
    } cases[] = {
        {"open with a parent", {kOpenRequest, {0x3a00007, QRect(149, 138, 481, 600), {}}}},
        {"save, nothing known of the parent",
         {{FileRequest::Mode::Save, QStringLiteral("Save"), {}, {QStringLiteral("Playlist (*.mpl)")}, {}}, {}}},
        {"texts that look like options, ours or Qt's",
         {{FileRequest::Mode::Open,
           QStringLiteral("-title"),
           QStringLiteral("save"),
           {QStringLiteral("-platform"), QStringLiteral("title=x")},
           QStringLiteral("-style")},
          {}}},
        {"on Wayland: no window id, a handle as GNOME gives them (any printable characters)",
         {kOpenRequest, {0, QRect(0, 0, 511, 346), QStringLiteral(R"(v1: a"iu=vK<'b,c -x)")}}},
        {"a folder",
         {{FileRequest::Mode::Folder, QStringLiteral("Find missing files in"), QStringLiteral("/m"), {}, {}}, {}}},
        {"no filters, a window off the screen's left",
         {{FileRequest::Mode::Open, QStringLiteral("Ö ü"), QStringLiteral("/tmp"), {}, {}},
          {0, QRect(-300, -20, 5, 6), {}}}},
    };
    // The arguments built for a call must hold no item starting with '-', and parsing them must
    // give back exactly the same call.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = picker::arguments(c.call);
        // Qt takes "-title", "-style" and the like (with the value after
        // them) for itself before the picker reads its command line.
        for (const QString &arg : args)
            EXPECT_FALSE(arg.startsWith(QLatin1Char('-'))) << arg.toStdString();
        const std::optional<PickerCall> back = picker::parseArguments(args);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.call);
    }
}

TEST(PickerProtocolTest, CommandLinesItDidNotMakeAreRefused)
{
    // Refused: no arguments, an unknown mode, the mode not first, a key without '=', an unknown
    // key, and parent details given incompletely or with a geometry that is not four numbers.
    const QStringList cases[] = {
        {},
        {QStringLiteral("pick")},
        {QStringLiteral("title=Open"), QStringLiteral("open")},
        {QStringLiteral("open"), QStringLiteral("title")},
        {QStringLiteral("open"), QStringLiteral("colour=red")},
        {QStringLiteral("save"), QStringLiteral("parent-window=0x12")},
        {QStringLiteral("save"), QStringLiteral("parent-geometry=1,2,3")},
        {QStringLiteral("save"), QStringLiteral("parent-geometry=1,2,3,x")},
    };
    for (const QStringList &args : cases)
        EXPECT_FALSE(picker::parseArguments(args).has_value()) << args.join(QLatin1Char(' ')).toStdString();
}

TEST(PickerProtocolTest, TheAnswerKeepsThePathsBytes)
{
    // Bytes that are not valid UTF-8: parsing must keep them, so that fileNameBytes and answer()
    // both give back the same bytes.
    const QByteArray latin1 = "/music/Caf\xe9 \xff.mpl";
    const std::optional<QString> path = picker::parseAnswer(latin1);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(fileNameBytes(*path), latin1);
    EXPECT_EQ(picker::answer(*path), latin1);

    // An empty answer, a relative path, and a path with a NUL are refused. The explicit size of 8
    // keeps the NUL and the bytes after it.
    for (const QByteArray &bad : {QByteArray(), QByteArray("music/a.mp3"), QByteArray("/a\0b.mp3", 8)})
        EXPECT_FALSE(picker::parseAnswer(bad).has_value()) << bad.toStdString();
}

// The player's side, against stand-in pickers: shell scripts that answer as
// velmora-pick would, or fail as it might.
class PickerRunTest : public ::testing::Test
{
protected:
    // One QApplication serves the whole suite, made before any test runs.
    static void SetUpTestSuite() { needApplication<QApplication>(); }

    // Writes a shell script under the temporary folder, which only its owner may read, write and
    // run. The caller passes its path to chooseFileInPicker.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

// Exit 0 with an absolute path chooses it. Exit 1, or exit 0 with a path that is not absolute,
// gives an empty string. Exit 2, a crash or a missing program gives no value, so the player falls
// back to its own dialog.
TEST_F(PickerRunTest, AnswersAndFailures)
{
    const struct
    {
        const char *name;
        QByteArray body;
        std::optional<QByteArray> chosen; // nullopt: fall back to a dialog in the player
    } cases[] = {
        {"chosen", "printf '/music/Caf\\351.mpl'; exit 0", QByteArray("/music/Caf\xe9.mpl")},
        {"cancelled", "exit 1", QByteArray()},
        {"chosen, but no path", "printf 'Caf.mpl'; exit 0", QByteArray()},
        {"did not understand the request", "exit 2", std::nullopt},
        {"died", "kill -SEGV $$", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> got =
            chooseFileInPicker(kOpenRequest, nullptr, script(QLatin1String(c.name), c.body));
        // Checked first, so an empty answer and no answer are never confused.
        ASSERT_EQ(got.has_value(), c.chosen.has_value());
        if (got) {
            EXPECT_EQ(fileNameBytes(*got), *c.chosen);
        }
    }
    EXPECT_FALSE(chooseFileInPicker(kOpenRequest, nullptr, m_dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST_F(PickerRunTest, ThePickerGetsTheRequestAndTheWindowBelowIt)
{
    QWidget window;
    window.setGeometry(120, 80, 481, 300);
    window.show();
    const QString got = m_dir.filePath(QStringLiteral("arguments"));
    // The script writes each argument on its own line to a file and exits 1, so the call returns
    // an empty string. The file is then parsed as the picker would parse its command line.
    const QString program =
        script(QStringLiteral("picker"),
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + QFile::encodeName(got) + "'; exit 1");
    ASSERT_EQ(chooseFileInPicker(kOpenRequest, &window, program), QString());
    QFile f(got);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Drops the empty item that follows the final newline.
    args.removeLast();
    const std::optional<PickerCall> call = picker::parseArguments(args);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->request, kOpenRequest);
    // The frame geometry, window decoration included, is what goes to the picker.
    EXPECT_EQ(call->parent.geometry, window.frameGeometry());
}

TEST_F(PickerRunTest, WhileItIsUpThePlayerRunsButTakesNoInput)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Play"), &window);
    auto *edit = new QLineEdit(&window);
    edit->move(0, 40);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // The timer fires 100 ms into the one-second script, so ticked shows the event loop kept
    // running. The click and the typed keys still reach neither widget.
    bool ticked = false;
    QTimer::singleShot(100, [&] {
        ticked = true;
        QTest::mouseClick(button, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
    });
    ASSERT_EQ(chooseFileInPicker(kOpenRequest, &window, script(QStringLiteral("slow"), "sleep 1; exit 1")), QString());
    EXPECT_TRUE(ticked);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());

    // Once the picker has exited, the same input works again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST(PickerProgramTest, RefusesACommandLineThePlayerDidNotMake)
{
    needApplication<QApplication>();
    QProcess p;
    // VELMORA_PICK_BIN, set at build time, names the real picker. Given a key without a value, it
    // must exit normally with kBadCall and print nothing.
    p.start(QStringLiteral(VELMORA_PICK_BIN), {QStringLiteral("open"), QStringLiteral("title")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), picker::kBadCall);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST(FileChooserTest, TheDialogIsSetUpAsAsked)
{
    needApplication<QApplication>();
    QTemporaryDir folder;
    FileRequest open = kOpenRequest;
    // A real folder, so that the dialog's directory can be compared with it.
    open.folder = folder.path();
    FileRequest save{FileRequest::Mode::Save,
                     QStringLiteral("Save"),
                     {},
                     {QStringLiteral("Playlist (*.mpl)")},
                     QStringLiteral("mpl")};
    const struct
    {
        FileRequest request;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode files;
        bool anyCase; // "*.mp3" must also find Song.MP3
    } cases[] = {
        {open, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, true},
        {save, QFileDialog::AcceptSave, QFileDialog::AnyFile, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request.title.toStdString());
        QFileDialog dialog;
        setUpFileDialog(dialog, c.request);
        EXPECT_EQ(dialog.windowTitle(), c.request.title);
        EXPECT_EQ(dialog.acceptMode(), c.accept);
        EXPECT_EQ(dialog.fileMode(), c.files);
        EXPECT_EQ(dialog.nameFilters(), c.request.filters);
        EXPECT_EQ(dialog.defaultSuffix(), c.request.defaultSuffix);
        // Only the Open case checks that name filters ignore case.
        if (c.anyCase) {
            EXPECT_FALSE(dialog.filter() & QDir::CaseSensitive);
        }
        // The Save request has no folder, so its directory is not checked.
        if (!c.request.folder.isEmpty()) {
            EXPECT_EQ(dialog.directory().absolutePath(), c.request.folder);
        }
    }
}

} // namespace
