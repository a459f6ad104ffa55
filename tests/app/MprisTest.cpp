// The player on a private session bus that this test starts: both MPRIS
// interfaces as the bus describes them, each method against the scripted
// engine, Metadata and PlaybackStatus after a track change, the signals, and
// a check with playerctl where it is installed. Every wait is bounded.

#include "../shell/WindowFixture.h"

#include "BusNames.h"
#include "ClickArea.h"
#include "Handover.h"
#include "MprisService.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <functional>
#include <set>

namespace {

// Both names come from build definitions, so these tests follow whatever names the service is
// built with.
const QString kPlayerInterface = QStringLiteral(VELMORA_MPRIS_PLAYER_INTERFACE);
const QString kRootInterface = QStringLiteral(VELMORA_MPRIS_ROOT_INTERFACE);

// Runs the event loop until `done` or `ms` pass; the player answers calls from it.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    // The service answers from this same thread, so only running the event loop lets a call
    // complete; done() is asked once more after the deadline, so a condition met in the last slice
    // still counts.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Collects the signals the player sends.
class SignalLog : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changed; // PropertiesChanged of the Player interface
    QList<qlonglong> seeked;

public slots:
    // The third argument, the invalidated names, is ignored, and changes to other interfaces are
    // dropped.
    void onPropertiesChanged(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface == kPlayerInterface)
            changed << properties;
    }
    // Positions arrive in microseconds, as the Seeked signal carries them.
    void onSeeked(qlonglong position) { seeked << position; }
};

// Runs the player's window and its MPRIS service against one private session bus shared by every
// test, and talks to them over a separate client connection.
class Mpris : public Window
{
public:
    static void startBus()
    {
        // The bus is started once for the whole program, because Qt keeps its session bus
        // connection once made.
        bus = new PrivateBus;
        // When no bus could start, the variable is left alone and every test skips in SetUp.
        if (!bus->address().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS",
                    bus->address().toLocal8Bit()); // before the first use of the session bus
    }
    static void stopBus()
    {
        delete bus;
        bus = nullptr;
    }

protected:
    void SetUp() override
    {
        Window::SetUp();
        // Window's own SetUp runs first, so a skipped test still leaves the fixture as TearDown
        // expects.
        if (bus->address().isEmpty())
            GTEST_SKIP() << bus->whyNot().toStdString();
        // A named connection of its own, so the test's calls travel over the bus like any other
        // client's rather than through the service's connection.
        client = QDBusConnection::connectToBus(bus->address(), QStringLiteral("test-client"));
        ASSERT_TRUE(client.isConnected());
        w = makeWindow(install);
        // The window is loaded before the service is made from it.
        w->Form_Load();
        w->controls().Timer1->stop(); // the tick would move on by itself; tests tick by hand
        service = new MprisService(*w);
        ASSERT_TRUE(service->start());
        // The name the service claims is what the playerctl test's --player option matches.
        ASSERT_EQ(service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.velmoraplayer"));
    }
    void TearDown() override
    {
        w.reset(); // the service goes with the window and leaves the bus
        Window::TearDown();
    }

    void addRows(int n)
    {
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i)));
    }

    // Asynchronous, so the event loop keeps running and the player on this thread can answer; both
    // the bus timeout and waitFor are 5 s. A call that never finishes fails the expectation and
    // returns the pending call's reply, not an answer from the player.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(bus::serviceName(), path, interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(m, 5000);
        EXPECT_TRUE(waitFor([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }
    QDBusMessage player(const QString &method, const QVariantList &args = {})
    {
        return call(bus::mprisPath(), kPlayerInterface, method, args);
    }
    QVariant property(const QString &interface, const QString &name)
    {
        // Properties.Get answers with the value wrapped in a variant, which is unwrapped here.
        const QDBusMessage reply = call(bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name});
        // An error reply gives an invalid QVariant, so the caller's comparison fails instead of
        // reading missing arguments.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // The a{sv} map arrives as a QDBusArgument, and qdbus_cast turns it into a QVariantMap.
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(kPlayerInterface, QStringLiteral("Metadata"))); }
    QString trackId() { return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(); }

    // Match rules on the client connection for both signals; an ASSERT failing here returns only
    // from this helper, so callers go on.
    void listen(SignalLog &log)
    {
        ASSERT_TRUE(client.connect(
            bus::serviceName(), bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &log, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client.connect(bus::serviceName(), bus::mprisPath(), kPlayerInterface, QStringLiteral("Seeked"),
                                   &log, SLOT(onSeeked(qlonglong))));
    }

    static inline PrivateBus *bus = nullptr; // one for the whole program: Qt keeps its session bus connection
    // Left unconnected until SetUp replaces it.
    QDBusConnection client{QString()};
    std::unique_ptr<frmMain> w;
    MprisService *service = nullptr;
};

// Starts the bus before any test and ends it after the last.
class BusEnvironment : public testing::Environment
{
public:
    void SetUp() override { Mpris::startBus(); }
    void TearDown() override { Mpris::stopBus(); }
};
// Registered during static initialisation; GoogleTest takes ownership and calls SetUp before the
// first test and TearDown after the last.
testing::Environment *const busEnvironment = testing::AddGlobalTestEnvironment(new BusEnvironment);

// "interface kind name signature [access]" for every member the bus describes.
std::set<std::string> describedMembers(const QString &xml)
{
    // For example, a Seek method with one "x" in-argument becomes "org.mpris.MediaPlayer2.Player
    // method Seek x", and a method with no in-argument ends in "-". Properties are written out at
    // once with their type and access.
    std::set<std::string> out;
    QXmlStreamReader r(xml);
    QString interface, kind, name, signature, access;
    // Writes the pending method or signal, if any, and clears it so it is never written twice.
    auto flush = [&] {
        if (!kind.isEmpty())
            out.insert(
                QStringLiteral("%1 %2 %3 %4%5").arg(interface, kind, name, signature, access).trimmed().toStdString());
        kind.clear();
    };
    // Only element names and attributes are read; annotation elements and text fall through
    // untouched.
    while (!r.atEnd()) {
        r.readNext();
        const QString tag = r.name().toString();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (tag == QLatin1String("interface")) {
                interface = a.value(QLatin1String("name")).toString();
            } else if (tag == QLatin1String("method") || tag == QLatin1String("signal")) {
                kind = tag;
                name = a.value(QLatin1String("name")).toString();
                signature.clear();
                access.clear();
            } else if (tag == QLatin1String("arg")
                       && (kind == QLatin1String("signal")
                           || a.value(QLatin1String("direction")) != QLatin1String("out"))) {
                // Types are concatenated, so SetPosition's object path and int64 give "ox".
                signature += a.value(QLatin1String("type"));
            } else if (tag == QLatin1String("property")) {
                flush();
                out.insert(QStringLiteral("%1 property %2 %3 %4")
                               .arg(interface, a.value(QLatin1String("name")), a.value(QLatin1String("type")),
                                    a.value(QLatin1String("access")))
                               .toStdString());
            }
        } else if (r.isEndElement() && (tag == QLatin1String("method") || tag == QLatin1String("signal"))) {
            // "-" keeps a member with no arguments at four words, so it reads the same as the
            // others.
            if (signature.isEmpty())
                signature = QStringLiteral("-");
            flush();
        }
    }
    return out;
}

TEST_F(Mpris, IntrospectionShowsBothInterfaces)
{
    const QDBusMessage reply =
        call(bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    std::set<std::string> members;
    // The introspection also lists the bus's standard org.freedesktop.DBus interfaces; only the
    // MPRIS ones are compared.
    for (const std::string &m : describedMembers(reply.arguments().value(0).toString()))
        if (m.rfind("org.mpris.", 0) == 0)
            members.insert(m);
    const std::set<std::string> expected = {
        "org.mpris.MediaPlayer2 method Raise -",
        "org.mpris.MediaPlayer2 method Quit -",
        "org.mpris.MediaPlayer2 property CanQuit b read",
        "org.mpris.MediaPlayer2 property CanRaise b read",
        "org.mpris.MediaPlayer2 property HasTrackList b read",
        "org.mpris.MediaPlayer2 property Identity s read",
        "org.mpris.MediaPlayer2 property DesktopEntry s read",
        "org.mpris.MediaPlayer2 property SupportedUriSchemes as read",
        "org.mpris.MediaPlayer2 property SupportedMimeTypes as read",
        "org.mpris.MediaPlayer2.Player method Next -",
        "org.mpris.MediaPlayer2.Player method Previous -",
        "org.mpris.MediaPlayer2.Player method Pause -",
        "org.mpris.MediaPlayer2.Player method PlayPause -",
        "org.mpris.MediaPlayer2.Player method Stop -",
        "org.mpris.MediaPlayer2.Player method Play -",
        "org.mpris.MediaPlayer2.Player method Seek x",
        "org.mpris.MediaPlayer2.Player method SetPosition ox",
        "org.mpris.MediaPlayer2.Player method OpenUri s",
        "org.mpris.MediaPlayer2.Player signal Seeked x",
        "org.mpris.MediaPlayer2.Player property PlaybackStatus s read",
        "org.mpris.MediaPlayer2.Player property Rate d readwrite",
        "org.mpris.MediaPlayer2.Player property Metadata a{sv} read",
        "org.mpris.MediaPlayer2.Player property Volume d readwrite",
        "org.mpris.MediaPlayer2.Player property Position x read",
        "org.mpris.MediaPlayer2.Player property MinimumRate d read",
        "org.mpris.MediaPlayer2.Player property MaximumRate d read",
        "org.mpris.MediaPlayer2.Player property CanGoNext b read",
        "org.mpris.MediaPlayer2.Player property CanGoPrevious b read",
        "org.mpris.MediaPlayer2.Player property CanPlay b read",
        "org.mpris.MediaPlayer2.Player property CanPause b read",
        "org.mpris.MediaPlayer2.Player property CanSeek b read",
        "org.mpris.MediaPlayer2.Player property CanControl b read",
        "org.mpris.MediaPlayer2.Player property LoopStatus s readwrite",
        "org.mpris.MediaPlayer2.Player property Shuffle b readwrite",
    };
    // Exactly these: nothing of the player's own.
    EXPECT_EQ(members, expected);
}

TEST_F(Mpris, RootPropertiesAndRaise)
{
    EXPECT_EQ(property(kRootInterface, QStringLiteral("Identity")).toString(), QStringLiteral("Velmora Player"));
    EXPECT_EQ(property(kRootInterface, QStringLiteral("DesktopEntry")).toString(),
              QStringLiteral("org.velmora.player"));
    EXPECT_EQ(property(kRootInterface, QStringLiteral("SupportedUriSchemes")).toStringList(), QStringList{"file"});
    EXPECT_TRUE(property(kRootInterface, QStringLiteral("SupportedMimeTypes")).toStringList().contains("audio/mpeg"));
    EXPECT_TRUE(property(kRootInterface, QStringLiteral("CanQuit")).toBool());
    EXPECT_FALSE(property(kRootInterface, QStringLiteral("HasTrackList")).toBool());
    // The window starts hidden, so Raise is seen to have shown it.
    EXPECT_FALSE(w->isVisible());
    call(bus::mprisPath(), kRootInterface, QStringLiteral("Raise"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Mpris, QuitClosesTheWindowAsItsCloseAreaDoes)
{
    w->show();
    // The playlist file appearing in the install folder shows that the window's own closing steps
    // ran.
    w->bSavePlaylist = true; // the close area's shut-down writes the list
    addRows(1);
    const QDBusMessage reply = call(bus::mprisPath(), kRootInterface, QStringLiteral("Quit"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // Quit is answered first and the window closes afterwards, hence the wait.
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }));
    EXPECT_TRUE(QFile::exists(install + QStringLiteral("/playlist.mpl")));
}

enum class Start { Fresh, Playing, Paused }; // Fresh: three entries, row 2 selected, nothing opened

// One method call and what it must leave behind.
struct MethodRow
{
    const char *name;
    Start start;
    const char *method;
    // Given the current track id, which is known only at run time, so SetPosition rows can name
    // the playing track or another one.
    std::function<QVariantList(const QString &trackId)> args;
    const char *expected; // state, current entry, position, and the engine calls the method made
};
void PrintTo(const MethodRow &row, std::ostream *os) { *os << row.name; }

class Methods : public Mpris, public testing::WithParamInterface<MethodRow>
{ };

// Each row starts from three entries with row 2 selected; Playing plays entry 2 at 20 s, and
// Paused also pauses it.
TEST_P(Methods, DoWhatTheClickAreasDo)
{
    const MethodRow &row = GetParam();
    addRows(3);
    w->selectRow(2);
    if (row.start != Start::Fresh) {
        w->player().playEntry(2);
        engine->position = 20;
    }
    if (row.start == Start::Paused)
        engine->Pause();
    const QString track = trackId();
    // Only the engine calls made after this point, by the method itself, go into the summary.
    const qsizetype before = engine->log.size();
    const QDBusMessage reply = player(QString::fromLatin1(row.method), row.args ? row.args(track) : QVariantList());
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QString summary = QStringLiteral("state=%1 current=%2 pos=%3 calls=%4")
                                .arg(engine->state)
                                .arg(w->iCurrentSong())
                                .arg(engine->position)
                                .arg(engine->log.mid(before).join(u','));
    EXPECT_EQ(summary.toStdString(), row.expected);
}

// MPRIS offsets are int64 microseconds: 12.5 s becomes 12500000.
QVariantList micro(double seconds) { return {QVariant::fromValue(qlonglong(seconds * 1e6))}; }

// SeekForward moves 20 s by 12.5 s to 32.5; SeekBackBeforeTheStart goes from 20 s by -60 and stops
// at 0. A SetPosition naming another track, or a position past the 100 s track, changes nothing
// and calls nothing, though the call is still answered. Selecting row 2 alone keeps entry 1
// current, as the Fresh rows show.
INSTANTIATE_TEST_SUITE_P(
    Table, Methods,
    testing::Values(
        MethodRow{
            "PlayStartsTheSelectedEntry", Start::Fresh, "Play", {}, "state=2 current=2 pos=0 calls=open /m/2.wav,play"},
        MethodRow{"PlayWhilePlaying", Start::Playing, "Play", {}, "state=2 current=2 pos=20 calls="},
        MethodRow{"PlayResumes", Start::Paused, "Play", {}, "state=2 current=2 pos=20 calls=play"},
        MethodRow{"Pause", Start::Playing, "Pause", {}, "state=1 current=2 pos=20 calls=pause"},
        MethodRow{"PauseWhenNothingPlays", Start::Fresh, "Pause", {}, "state=6 current=1 pos=0 calls="},
        MethodRow{"PlayPausePauses", Start::Playing, "PlayPause", {}, "state=1 current=2 pos=20 calls=pause"},
        MethodRow{"PlayPauseResumes", Start::Paused, "PlayPause", {}, "state=2 current=2 pos=20 calls=play"},
        MethodRow{"PlayPauseStarts", Start::Fresh, "PlayPause", {}, "state=2 current=2 pos=0 calls=open /m/2.wav,play"},
        MethodRow{"Stop", Start::Playing, "Stop", {}, "state=0 current=2 pos=0 calls=stop,seek 0"},
        MethodRow{"Next", Start::Playing, "Next", {}, "state=2 current=3 pos=0 calls=open /m/3.wav,play"},
        MethodRow{"Previous", Start::Playing, "Previous", {}, "state=2 current=1 pos=0 calls=open /m/1.wav,play"},
        MethodRow{"SeekForward", Start::Playing, "Seek", [](const QString &) { return micro(12.5); },
                  "state=2 current=2 pos=32.5 calls=seek 32.5"},
        MethodRow{"SeekBackBeforeTheStart", Start::Paused, "Seek", [](const QString &) { return micro(-60); },
                  "state=1 current=2 pos=0 calls=seek 0"},
        MethodRow{"SeekWhenStopped", Start::Fresh, "Seek", [](const QString &) { return micro(5); },
                  "state=6 current=1 pos=0 calls="},
        MethodRow{"SetPosition", Start::Playing, "SetPosition",
                  [](const QString &t) { return QVariantList{QVariant::fromValue(QDBusObjectPath(t))} + micro(70); },
                  "state=2 current=2 pos=70 calls=seek 70"},
        MethodRow{"SetPositionOfAnotherTrack", Start::Playing, "SetPosition",
                  [](const QString &) {
                      // An id that is not the current track's.
                      return QVariantList{
                                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/velmora/Player1/Track/999")))}
                      + micro(70);
                  },
                  "state=2 current=2 pos=20 calls="},
        MethodRow{"SetPositionPastTheEnd", Start::Playing, "SetPosition",
                  [](const QString &t) { return QVariantList{QVariant::fromValue(QDBusObjectPath(t))} + micro(100.5); },
                  "state=2 current=2 pos=20 calls="}),
    [](const testing::TestParamInfo<MethodRow> &info) { return std::string(info.param.name); });

TEST_F(Mpris, OpenUriAddsTheFileAndPlaysIt)
{
    addRows(2);
    // A real file, so it passes where the unplayable URIs further down do not.
    const QString wav = dir.filePath("new.wav");
    QFile(wav).open(QIODevice::WriteOnly);
    EXPECT_EQ(player(QStringLiteral("OpenUri"), {QUrl::fromLocalFile(wav).toString()}).type(),
              QDBusMessage::ReplyMessage);
    // Added right after the answer, from the event loop.
    EXPECT_TRUE(waitFor([&] { return w->playlist().rowCount() == 3; }));
    EXPECT_EQ(w->playlist().paths(), QStringList({"/m/1.wav", "/m/2.wav", wav}));
    EXPECT_EQ(w->iCurrentSong(), 3);
    EXPECT_EQ(engine->state, IMediaEngine::StatePlaying);
    // Other schemes are not opened.
    player(QStringLiteral("OpenUri"), {QStringLiteral("https://example.org/a.mp3")});
    EXPECT_EQ(w->playlist().rowCount(), 3);
}

// The caller's answer never waits for a message box: with the list full,
// the "playlist is full" box opens after the answer has gone out.
TEST_F(Mpris, OpenUriAnswersBeforeAnyMessageBoxOpens)
{
    // A full list makes adding the folder's one file raise the "playlist is full" box.
    for (int i = 1; i <= PlaylistModel::kMaxEntries; ++i)
        ASSERT_TRUE(w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i)));
    QDir().mkpath(dir.filePath("folder"));
    QFile(dir.filePath("folder/one.wav")).open(QIODevice::WriteOnly);
    QDBusMessage m = QDBusMessage::createMethodCall(bus::serviceName(), bus::mprisPath(), kPlayerInterface,
                                                    QStringLiteral("OpenUri"));
    // A folder URI, not a file, whose contents the player then adds.
    m << QUrl::fromLocalFile(dir.filePath("folder")).toString();
    QDBusPendingCall pending = client.asyncCall(m, 5000);
    // Inside the box the user takes their time; the answer must come meanwhile.
    bool answeredWhileTheBoxWasOpen = false;
    // The fixture runs this while the error box is up; waiting inside it for up to 3 s shows
    // whether the answer went out before the box closed.
    whileErrorShows = [&] { answeredWhileTheBoxWasOpen = waitFor([&] { return pending.isFinished(); }, 3000); };
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(answeredWhileTheBoxWasOpen);
    EXPECT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("The playlist is full"))) << errors.first().toStdString();
}

TEST_F(Mpris, OpenUriRefusesTheWholeFileSystemAndSystemFoldersAtOnce)
{
    // Only the notices from these three calls count.
    notices.clear();
    const QStringList uris{QStringLiteral("file:///"), QStringLiteral("file:///proc"), QStringLiteral("file:///sys/")};
    for (const QString &uri : uris) {
        QElapsedTimer t;
        t.start();
        // Each refused URI is answered with a NotSupported error, and its message begins with the
        // same sentence the window shows.
        const QDBusMessage reply = player(QStringLiteral("OpenUri"), {uri});
        // Bounded, not timed: what an answer costs is measured by hand and told in the note.
        std::printf("OpenUri(%s) answered after %lld ms\n", qPrintable(uri), static_cast<long long>(t.elapsed()));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << uri.toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
        EXPECT_TRUE(reply.errorMessage().startsWith(QStringLiteral("Velmora Player does not scan ")))
            << reply.errorMessage().toStdString();
    }
    // The window tells it too, afterwards, and adds nothing.
    EXPECT_TRUE(waitFor([&] { return notices.size() == 3; })) << notices.join(u'\n').toStdString();
    EXPECT_EQ(notices.first(), QStringLiteral("Velmora Player does not scan /: it is the whole file system."));
    EXPECT_EQ(w->playlist().rowCount(), 0);
}

// A second start's batch is taken once, however often it arrives, and not
// at all once its sender has stopped waiting (and told its user so).
class Handover : public Mpris
{
protected:
    // The arguments are the batch id, the sender's deadline in monotonic milliseconds, the paths
    // as byte arrays and an empty map; the registration lets the byte-array list go over the bus
    // as an array of byte arrays.
    QDBusMessage addPaths(const QString &batch, qint64 senderWaitsUntil, const QList<QByteArray> &paths)
    {
        qDBusRegisterMetaType<QList<QByteArray>>();
        return call(bus::handoverPath(), QStringLiteral(VELMORA_HANDOVER_INTERFACE), QStringLiteral("AddPaths"),
                    {batch, qlonglong(senderWaitsUntil), QVariant::fromValue(paths), QVariantMap()});
    }
    QByteArray song(const char *name)
    {
        // Creates an empty file and returns its path as file-system bytes.
        const QString path = dir.filePath(QLatin1String(name));
        QFile(path).open(QIODevice::WriteOnly);
        return QFile::encodeName(path);
    }
    // Lets queued adds run.
    void settle()
    {
        // The condition is never met, so this always runs the loop for the full 300 ms.
        waitFor([] { return false; }, 300);
    }
};

TEST_F(Handover, ABatchIsTakenOnceHoweverOftenItArrives)
{
    const QList<QByteArray> first{song("a.wav"), song("b.wav")};
    // A deadline 10 s ahead, so none of these batches counts as late.
    const qint64 until = monotonicMilliseconds() + 10000;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(addPaths(QStringLiteral("batch-1"), until, first).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(w->playlist().rowCount(), 2);
    // Another batch with the same paths is the user's wish to add them again.
    EXPECT_EQ(addPaths(QStringLiteral("batch-2"), until, first).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(w->playlist().rowCount(), 4);
}

TEST_F(Handover, ABatchItsSenderStoppedWaitingForIsDropped)
{
    const QList<QByteArray> paths{song("late.wav")};
    // One deadline already past and one within half of kHandoverAnswerMarginMs: both get a Timeout
    // error, so a deadline nearer than the margin counts as missed.
    for (const qint64 until : {monotonicMilliseconds() - 1, monotonicMilliseconds() + kHandoverAnswerMarginMs / 2}) {
        const QDBusMessage reply = addPaths(QStringLiteral("late-%1").arg(until), until, paths);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Timeout"));
    }
    settle();
    EXPECT_EQ(w->playlist().rowCount(), 0);
}

TEST_F(Mpris, VolumeIsTheVolumeSlider)
{
    // The slider's value maps onto the range 0 to 1 by (value + 3000) / 3000: 0.5 gives -1500,
    // values below 0 or above 1 are held at -3000 and 0, and -750 reads back as 0.75.
    EXPECT_DOUBLE_EQ(property(kPlayerInterface, QStringLiteral("Volume")).toDouble(), 1.0);
    const auto set = [&](double v) {
        call(bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {kPlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(v))});
        return w->controls().Slider3->value();
    };
    EXPECT_EQ(set(0.5), -1500);
    // The engine gets the same value as the slider.
    EXPECT_EQ(engine->volume, -1500);
    EXPECT_EQ(set(-0.2), -3000);
    EXPECT_EQ(set(7), 0);
    w->controls().Slider3->setValue(-750);
    EXPECT_DOUBLE_EQ(property(kPlayerInterface, QStringLiteral("Volume")).toDouble(), 0.75);
}

// An MP3 whose ID3v1 tag names title, artist and album.
void writeTaggedMp3(const QString &path, const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    // An ID3v1 tag is 128 bytes at the end of the file: "TAG", three 30-byte fields, cut or padded
    // with spaces, 4 bytes of year and 30 of comment left as spaces, and one genre byte.
    QByteArray tag = "TAG";
    for (const QByteArray &field : {title, artist, album})
        tag += field.leftJustified(30, ' ', true);
    tag += QByteArray(4 + 30, ' ');
    tag += char(12);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes before the tag only make the file longer than the tag.
    f.write(QByteArray(1000, '\xff') + tag);
}

TEST_F(Mpris, MetadataAndStatusFollowATrackChangeAndAreSignalled)
{
    SignalLog log;
    listen(log);
    const QString mp3 = dir.filePath("tagged.mp3");
    writeTaggedMp3(mp3, "Title One", "Artist One", "Album One");
    // The scripted length of 215.5 s is reported as 215500000 microseconds.
    engine->durations[mp3] = 215.5;
    ASSERT_TRUE(w->playlist().addFile(mp3));
    addRows(1);
    EXPECT_EQ(property(kPlayerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    // With nothing current, the track id is the NoTrack path.
    EXPECT_EQ(trackId(), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    w->selectRow(1);
    emit w->controls().Label12->clicked(); // the play area, clicked in the window
    EXPECT_EQ(property(kPlayerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QVariantMap m = metadata();
    const QString first = trackId();
    EXPECT_EQ(m.value("xesam:title").toString(), QStringLiteral("Title One"));
    EXPECT_EQ(m.value("xesam:artist").toStringList(), QStringList{"Artist One"});
    EXPECT_EQ(m.value("xesam:album").toString(), QStringLiteral("Album One"));
    EXPECT_EQ(m.value("xesam:url").toString(), QUrl::fromLocalFile(mp3).toString());
    EXPECT_EQ(m.value("mpris:length").toLongLong(), 215500000);
    // PropertiesChanged arrives asynchronously, so the test waits for the one that reports
    // Playing.
    ASSERT_TRUE(waitFor([&] {
        return !log.changed.isEmpty() && log.changed.last().value("PlaybackStatus") == "Playing";
    })) << "PropertiesChanged after the click";
    EXPECT_TRUE(log.changed.last().contains(QStringLiteral("Metadata")));

    log.changed.clear();
    player(QStringLiteral("Next"));
    m = metadata();
    // An untagged entry's title is its path without the extension, its artist "Unknown" and its
    // album absent; its length is 100 s.
    EXPECT_EQ(m.value("xesam:title").toString(), QStringLiteral("/m/1"));
    EXPECT_EQ(m.value("xesam:artist").toStringList(), QStringList{"Unknown"});
    EXPECT_FALSE(m.contains(QStringLiteral("xesam:album")));
    EXPECT_EQ(m.value("mpris:length").toLongLong(), 100000000);
    // Each entry gets its own track id.
    EXPECT_NE(trackId(), first);
    ASSERT_TRUE(waitFor([&] { return !log.changed.isEmpty(); }));
    const QVariantMap told = qdbus_cast<QVariantMap>(log.changed.last().value(QStringLiteral("Metadata")));
    EXPECT_EQ(told.value("xesam:title").toString(), QStringLiteral("/m/1"));

    // The volume slider moved by hand is told too.
    log.changed.clear();
    // The slider's lowest value, reported as volume 0.
    w->controls().Slider3->setValue(-3000);
    ASSERT_TRUE(waitFor([&] { return !log.changed.isEmpty(); }));
    EXPECT_DOUBLE_EQ(log.changed.last().value(QStringLiteral("Volume")).toDouble(), 0.0);
}

TEST_F(Mpris, SeeksAreSignalledWhoeverMadeThem)
{
    SignalLog log;
    listen(log);
    addRows(2);
    w->player().playEntry(1);
    engine->position = 10;

    // From 10 s by 30 s, so the signal reports 40 s as 40000000 microseconds.
    player(QStringLiteral("Seek"), micro(30));
    ASSERT_TRUE(waitFor([&] { return !log.seeked.isEmpty(); }));
    EXPECT_EQ(log.seeked, QList<qlonglong>{40000000});

    // A key seeks through the player as the desktop does.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The Right key seeks 5 s from 40, which is reported as 45000000.
    QApplication::sendEvent(w.get(), &right);
    ASSERT_TRUE(waitFor([&] { return log.seeked.size() == 2; }));
    EXPECT_EQ(log.seeked.last(), 45000000);
    // Playing on is no seek.
    engine->position = 80.3;
    w->Timer1_Timer();
    waitFor([] { return false; }, 200);
    EXPECT_EQ(log.seeked.size(), 2);
}

// Whatever changes playback (a key, a playlist file given on the command line,
// the end of a track), the desktop is told from the player's own signals
// within one turn of the event loop: here the status timer is stopped and no
// click area is clicked.
TEST_F(Mpris, ChangesMadeAnywhereAreToldWithinOneEventLoopTurn)
{
    addRows(3);
    const auto toldAfterOneTurn = [&] {
        // A single pass of the event loop, then the properties the service last announced.
        QCoreApplication::processEvents();
        return service->lastTold();
    };
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // The X key starts playing the first entry.
    QApplication::sendEvent(w.get(), &x);
    QVariantMap told = toldAfterOneTurn();
    EXPECT_EQ(told.value("PlaybackStatus").toString(), QStringLiteral("Playing"));
    EXPECT_EQ(qdbus_cast<QVariantMap>(told.value("Metadata")).value("xesam:title").toString(), QStringLiteral("/m/1"));

    // The track ends: the tick moves on, and the desktop hears of the next entry.
    engine->elapse(200);
    w->Timer1_Timer();
    told = toldAfterOneTurn();
    EXPECT_EQ(qdbus_cast<QVariantMap>(told.value("Metadata")).value("xesam:title").toString(), QStringLiteral("/m/2"));

    // A playlist file from the command line, with nothing playing: its first entry becomes current.
    w->Label14_Click();
    // Leaves nothing playing and takes that announcement, so the next check sees the list's own.
    toldAfterOneTurn();
    // A second model writes a one-entry list file; the window's list is cleared and the file is
    // opened like a command-line path.
    PlaylistModel other;
    ASSERT_TRUE(other.addFile(QStringLiteral("/n/a.wav")));
    const QString list = dir.filePath("list.mpl");
    ASSERT_TRUE(other.SavePlaylist(list).ok());
    w->playlist().clear();
    w->openPaths({list});
    told = toldAfterOneTurn();
    EXPECT_EQ(told.value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(qdbus_cast<QVariantMap>(told.value("Metadata")).value("xesam:title").toString(), QStringLiteral("/n/a"));
}

// The play modes: set over the bus, they are the player's (and the menu's);
// changed anywhere, the bus is told.
TEST_F(Mpris, LoopStatusAndShuffleAreThePlayModes)
{
    SignalLog log;
    listen(log);
    const auto set = [&](const QString &name, const QVariant &value) {
        const QDBusMessage reply =
            call(bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                 {kPlayerInterface, name, QVariant::fromValue(QDBusVariant(value))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    const auto lastTold = [&](const QString &name) {
        return log.changed.isEmpty() ? QVariant() : log.changed.last().value(name);
    };
    EXPECT_EQ(property(kPlayerInterface, QStringLiteral("LoopStatus")).toString(), QStringLiteral("None"));
    EXPECT_FALSE(property(kPlayerInterface, QStringLiteral("Shuffle")).toBool());

    // Member pointers to the menu actions let one loop check, for each LoopStatus string, the
    // repeat mode and the checked menu item.
    const struct
    {
        const char *status;
        RepeatMode mode;
        QAction *frmMain::Controls::*item;
    } loops[] = {{"Playlist", RepeatMode::List, &frmMain::Controls::mnuRepeatList},
                 {"Track", RepeatMode::Track, &frmMain::Controls::mnuRepeatTrack},
                 {"None", RepeatMode::Off, &frmMain::Controls::mnuRepeatOff}};
    for (const auto &loop : loops) {
        SCOPED_TRACE(loop.status);
        log.changed.clear();
        set(QStringLiteral("LoopStatus"), QString::fromLatin1(loop.status));
        EXPECT_EQ(w->player().repeat(), loop.mode);
        EXPECT_TRUE((w->controls().*loop.item)->isChecked());
        EXPECT_EQ(property(kPlayerInterface, QStringLiteral("LoopStatus")).toString(), QLatin1String(loop.status));
        EXPECT_TRUE(waitFor([&] { return lastTold(QStringLiteral("LoopStatus")) == QLatin1String(loop.status); }));
    }
    set(QStringLiteral("LoopStatus"), QStringLiteral("Sometimes"));
    EXPECT_EQ(w->player().repeat(), RepeatMode::Off);

    log.changed.clear();
    set(QStringLiteral("Shuffle"), true);
    EXPECT_TRUE(w->player().shuffle());
    EXPECT_TRUE(w->controls().mnuShufflePlay->isChecked());
    EXPECT_TRUE(waitFor([&] { return lastTold(QStringLiteral("Shuffle")) == true; }));

    // From the window's menu: the bus hears of it too.
    log.changed.clear();
    // Triggering the checked menu item turns shuffle off, and the bus is told.
    w->controls().mnuShufflePlay->trigger();
    EXPECT_FALSE(w->player().shuffle());
    EXPECT_TRUE(waitFor([&] { return lastTold(QStringLiteral("Shuffle")) == false; }));
    w->controls().mnuRepeatTrack->trigger();
    EXPECT_TRUE(waitFor([&] { return lastTold(QStringLiteral("LoopStatus")) == QStringLiteral("Track"); }));
    EXPECT_EQ(property(kPlayerInterface, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
}

// playerctl is what many desktops' media keys run; check it sees the player.
TEST_F(Mpris, PlayerctlDrivesAndDescribesThePlayer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
        GTEST_SKIP() << "playerctl is not installed";
    addRows(2);
    w->selectRow(1);
    // playerctl runs on the private bus and picks this player by its name's last part; each run is
    // given up to 10 s, and its trimmed output is returned.
    const auto playerctl = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=velmoraplayer")} + args);
        EXPECT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) << args.join(' ').toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(engine->state, IMediaEngine::StatePlaying);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    playerctl({QStringLiteral("next")});
    EXPECT_EQ(w->iCurrentSong(), 2);
    // The three fields come back joined by '|': the entry's title, "Unknown" for its artist and
    // 100 s as 100000000 microseconds.
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                         QStringLiteral("{{xesam:title}}|{{xesam:artist}}|{{mpris:length}}")}),
              QStringLiteral("/m/2|Unknown|100000000"));
    playerctl({QStringLiteral("loop"), QStringLiteral("Playlist")});
    playerctl({QStringLiteral("shuffle"), QStringLiteral("On")});
    EXPECT_EQ(w->player().repeat(), RepeatMode::List);
    EXPECT_TRUE(w->player().shuffle());
    EXPECT_EQ(playerctl({QStringLiteral("loop")}), QStringLiteral("Playlist"));
    EXPECT_EQ(playerctl({QStringLiteral("shuffle")}), QStringLiteral("On"));
}

} // namespace

#include "MprisTest.moc"
