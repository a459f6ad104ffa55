// Drives the unchanged player binary through the states memory_probe
// measures. Loaded with LD_PRELOAD; Qt runs the start-up function below once
// the application object exists. The player knows nothing of it: it finds the
// window and its controls by their accessible names, clicks them with mouse
// events and answers the file dialogs, as a user would.
//
// Environment (set by memory_probe):
//   VELMORA_DRIVE_OUT       file that receives one line per state
//   VELMORA_DRIVE_PLAYLIST  playlist file loaded through the Open dialog
//   VELMORA_DRIVE_SONG      MP3 added through the Open dialog and played
//   VELMORA_DRIVE_SMAPS     optional: a folder that receives /proc/self/smaps
//                           (smaps-NAME) and malloc_info (malloc-NAME) of each
//                           state, for a breakdown by mapping and by arena
//   VELMORA_DRIVE_STOP      optional: a state after which the process ends at
//                           once (_exit), so that a heap profiler's list of
//                           blocks never freed is the heap of that state
//
// Each line: "state NAME rss_kib anon_kib heap_kib heap_free_kib [note]",
// where heap_* come from mallinfo2: the bytes malloc holds from the system
// and, of those, the bytes free but not returned.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

// Settle time after each step before it is measured; the player's status
// timer ticks twice a second, so this spans a few ticks.
constexpr int kSettleMs = 1500;
constexpr int kPollMs = 20;
constexpr int kGiveUpMs = 30000;

QString env(const char *name) { return qEnvironmentVariable(name); }

long statusKiB(const QByteArray &text, const char *field)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

void report(const QString &state, const QString &note = {})
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    const QByteArray text = rollup.open(QIODevice::ReadOnly) ? rollup.readAll() : QByteArray();
    const struct mallinfo2 m = mallinfo2();
    const std::size_t heap = m.arena + m.hblkhd; // main and thread arenas, plus mmapped blocks
    QFile out(env("VELMORA_DRIVE_OUT"));
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    out.write(QStringLiteral("state %1 %2 %3 %4 %5 %6\n")
                  .arg(state)
                  .arg(statusKiB(text, "Rss:"))
                  .arg(statusKiB(text, "Anonymous:"))
                  .arg(qulonglong(heap / 1024))
                  .arg(qulonglong(m.fordblks / 1024))
                  .arg(note)
                  .toUtf8());
    out.close();
    if (const QString folder = env("VELMORA_DRIVE_SMAPS"); !folder.isEmpty()) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QFile copy(folder + QStringLiteral("/smaps-") + state);
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
        // malloc's own account: free chunks by size, arena by arena.
        if (FILE *info = std::fopen(QFile::encodeName(folder + QStringLiteral("/malloc-") + state).constData(), "w")) {
            malloc_info(0, info);
            std::fclose(info);
        }
    }
    if (state == env("VELMORA_DRIVE_STOP"))
        _exit(0);
}

void fail(const QString &why)
{
    report(QStringLiteral("error"), why);
    QCoreApplication::exit(3);
}

QWidget *playerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("frmMain"))
            return w;
    return nullptr;
}

QWidget *control(const QString &accessibleName)
{
    QWidget *window = playerWindow();
    if (!window)
        return nullptr;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->accessibleName() == accessibleName)
            return w;
    return nullptr;
}

// Posted, not sent: the click may open a modal dialog, whose own event loop
// must run from the main loop for the next step to find it.
void click(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Calls `done` once `ready` holds, checking every kPollMs; gives up after kGiveUpMs.
void when(const QString &what, std::function<bool()> ready, std::function<void()> done, int waited = 0)
{
    if (ready()) {
        done();
        return;
    }
    if (waited >= kGiveUpMs) {
        fail(QStringLiteral("timed out waiting for ") + what);
        return;
    }
    QTimer::singleShot(kPollMs, qApp, [=] { when(what, ready, done, waited + kPollMs); });
}

void after(int ms, std::function<void()> next) { QTimer::singleShot(ms, qApp, std::move(next)); }

QFileDialog *openDialog()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Once the dialog has been on screen for a moment (its folder listed, as a
// user would see it), picks `file`, or cancels when `file` is empty.
void answerDialog(const QString &file)
{
    after(500, [=] {
        QPointer<QFileDialog> dialog = openDialog();
        if (!dialog) {
            fail(QStringLiteral("the Open dialog went away"));
            return;
        }
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the file name box, as a user would.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            fail(QStringLiteral("the Open dialog has no file name box"));
            return;
        }
        name->setText(file);
        static_cast<QDialog *>(dialog.data())->accept(); // QFileDialog::accept, as its Open button calls it
    });
}

// True while the player has a picker process (its file dialog) running.
bool pickerRunning()
{
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task) + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly)
                && comm.readAll().trimmed() == "velmora-pick")
                return true;
        }
    }
    return false;
}

// Clicks "Open" and answers its dialog with `file` (empty: Cancel); `next`
// runs once the command is done. The dialog is the player's own, or in the
// picker process, whose copy of this driver answers it (VELMORA_DRIVE_PICK).
void useOpenDialog(const QString &file, std::function<void()> next)
{
    QWidget *open = control(QStringLiteral("Open"));
    if (!open) {
        fail(QStringLiteral("no Open button"));
        return;
    }
    qputenv("VELMORA_DRIVE_PICK", file.toUtf8());
    click(open);
    when(
        QStringLiteral("the Open dialog"), [] { return openDialog() != nullptr || pickerRunning(); },
        [=] {
            if (openDialog()) {
                answerDialog(file);
                // The command goes on once the dialog's exec() returns.
                when(
                    QStringLiteral("the Open dialog to close"), [] { return openDialog() == nullptr; }, next);
            } else {
                when(
                    QStringLiteral("the picker to end"), [] { return !pickerRunning(); }, [=] { after(100, next); });
            }
        });
}

// In the picker: answers its dialog as the player's copy of the driver asked.
void answerPicker()
{
    when(
        QStringLiteral("the picker's dialog"), [] { return openDialog() != nullptr; },
        [] { answerDialog(env("VELMORA_DRIVE_PICK")); });
}

int rowsShown()
{
    QWidget *window = playerWindow();
    const auto views = window ? window->findChildren<QAbstractItemView *>() : QList<QAbstractItemView *>();
    return views.isEmpty() || !views.first()->model() ? -1 : views.first()->model()->rowCount();
}

bool statusSays(const QString &word)
{
    QWidget *window = playerWindow();
    if (!window)
        return false;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->text().startsWith(word))
            return true;
    return false;
}

void finish()
{
    QWidget *close = control(QStringLiteral("Close"));
    if (close)
        click(close);
    else
        fail(QStringLiteral("no close knob"));
}

void playSong()
{
    useOpenDialog(env("VELMORA_DRIVE_SONG"), [] {
        QWidget *play = control(QStringLiteral("Play"));
        if (!play) {
            fail(QStringLiteral("no Play button"));
            return;
        }
        click(play);
        when(
            QStringLiteral("playback"), [] { return statusSays(QStringLiteral("Playing")); },
            [] {
                after(3000, [] {
                    report(QStringLiteral("playing"),
                           statusSays(QStringLiteral("Playing")) ? QString() : QStringLiteral("stopped"));
                    finish();
                });
            });
    });
}

void clearList()
{
    QWidget *clear = control(QStringLiteral("Clear"));
    if (!clear) {
        fail(QStringLiteral("no Clear button"));
        return;
    }
    click(clear);
    when(
        QStringLiteral("an empty list"), [] { return rowsShown() == 0; },
        [] {
            after(kSettleMs, [] {
                report(QStringLiteral("cleared"));
                playSong();
            });
        });
}

void loadPlaylist()
{
    useOpenDialog(env("VELMORA_DRIVE_PLAYLIST"), [] {
        after(kSettleMs, [] {
            report(QStringLiteral("loaded"), QString::number(rowsShown()));
            clearList();
        });
    });
}

void start()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return; // not a widget program
    if (QCoreApplication::applicationFilePath().endsWith(QLatin1String("/velmora-pick"))) {
        answerPicker();
        return;
    }
    when(
        QStringLiteral("the window"), [] { return playerWindow() != nullptr; },
        [] {
            after(kSettleMs, [] {
                report(QStringLiteral("idle"));
                useOpenDialog(QString(), [] {
                    after(kSettleMs, [] {
                        report(QStringLiteral("dialog"));
                        loadPlaylist();
                    });
                });
            });
        });
}

void installDriver()
{
    // Runs inside QCoreApplication's constructor: the steps start from the event loop.
    if (!env("VELMORA_DRIVE_OUT").isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), start);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)
