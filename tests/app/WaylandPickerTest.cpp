// The Open and Save dialog on a Wayland desktop (GNOME's compositor, run
// headless here): the picker process's dialog becomes a child of the
// player's window through xdg-foreign, before its first frame, so the
// compositor keeps it above that window. What both sides ask of the
// compositor is read from the picker's protocol log (WAYLAND_DEBUG=client).
//
// This program is a Wayland client itself: its main() starts the compositor
// before the application, and ends the application before the compositor.

#include "HeadlessCompositor.h"
#include "PickerProcess.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString g_whyNot; // why the tests cannot run here; empty when they can

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

TEST(PickerOnWayland, TheDialogIsAChildOfThePlayersWindowBeforeItsFirstFrame)
{
    if (!g_whyNot.isEmpty())
        GTEST_SKIP() << g_whyNot.toStdString();
    QWidget window;
    window.resize(511, 346);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));

    // The real picker, with its command line and protocol log kept aside.
    QTemporaryDir dir;
    const QString picker = dir.filePath(QStringLiteral("picker"));
    QFile script(picker);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(dir.filePath(QStringLiteral("arguments")))
                 + "'\necho $$ > '" + QFile::encodeName(dir.filePath(QStringLiteral("pid")))
                 + "'\nWAYLAND_DEBUG=client exec '" VELMORA_PICKER_BIN "' \"$@\" 2> '"
                 + QFile::encodeName(dir.filePath(QStringLiteral("log"))) + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Nobody answers the dialog: once it has drawn a frame, the picker is ended.
    const QString log = dir.filePath(QStringLiteral("log"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!readFile(log).contains(QRegularExpression(QStringLiteral(R"(wl_surface@\d+\.attach\(wl_buffer)"))))
            return;
        const pid_t pid = readFile(dir.filePath(QStringLiteral("pid"))).trimmed().toInt();
        if (pid > 0)
            ::kill(pid, SIGTERM);
    });
    poll.start(50);
    QTimer::singleShot(20000, [&] {
        const pid_t pid = readFile(dir.filePath(QStringLiteral("pid"))).trimmed().toInt();
        if (pid > 0)
            ::kill(pid, SIGKILL);
    });
    chooseFileInPicker({FileRequest::Mode::Open, QStringLiteral("Open"), {}, {QStringLiteral("MP3 (*.mp3)")}, {}},
                       &window, picker);

    const auto exported =
        QRegularExpression(QStringLiteral(R"(^parent-exported=v([12]):(.+)$)"), QRegularExpression::MultilineOption)
            .match(readFile(dir.filePath(QStringLiteral("arguments"))));
    ASSERT_TRUE(exported.hasMatch()) << "the player did not export its window";
    // GNOME's handles are any printable characters, spaces and quotes too.
    const QString version = exported.captured(1), handle = exported.captured(2);
    const QString said = readFile(log);
    const auto dialog =
        QRegularExpression(QStringLiteral(R"(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))"))
            .match(said);
    ASSERT_TRUE(dialog.hasMatch()) << "the picker showed no window";
    const QString surface = dialog.captured(2);
    const QString verb = version == QLatin1String("2") ? QStringLiteral("import_toplevel") : QStringLiteral("import");
    const auto imported =
        QRegularExpression(QStringLiteral(R"(zxdg_importer_v%1@\d+\.%2\(new id zxdg_imported_v%1@(\d+), "%3"\))")
                               .arg(version, verb, QRegularExpression::escape(handle)))
            .match(said);
    ASSERT_TRUE(imported.hasMatch()) << "the picker did not import the player's window";
    const QString parentOf =
        QStringLiteral("zxdg_imported_v%1@%2.set_parent_of(wl_surface@%3)").arg(version, imported.captured(1), surface);
    const qsizetype parented = said.indexOf(parentOf);
    ASSERT_GE(parented, 0) << "the dialog was not made the player window's child";
    const qsizetype firstFrame = said.indexOf(QStringLiteral("wl_surface@%1.attach(wl_buffer").arg(surface));
    ASSERT_GE(firstFrame, 0);
    EXPECT_LT(parented, firstFrame) << "the dialog was drawn before it had its parent";
    EXPECT_FALSE(said.contains(QStringLiteral("zxdg_imported_v%1@%2.destroyed()").arg(version, imported.captured(1))))
        << "the compositor did not know the handle";
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    int result = 1;
    {
        HeadlessCompositor compositor;
        if (!HeadlessCompositor::qtCanRunOnWayland())
            g_whyNot = QStringLiteral("Qt's Wayland plugin is not installed (qt6-wayland)");
        else if (compositor.display().isEmpty())
            g_whyNot = compositor.whyNot();
        if (g_whyNot.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "wayland");
            qputenv("WAYLAND_DISPLAY", compositor.display().toLocal8Bit());
        }
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    } // the application leaves the compositor before it stops
    return result;
}
