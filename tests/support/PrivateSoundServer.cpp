/*
 * Runs a sound server of the tests' own as child processes: PulseAudio alone, or dbus-daemon,
 * PipeWire and WirePlumber. Each child is started through spawn() with environment(), which points
 * every runtime, state, configuration and home folder at one scratch folder. start() first stops
 * any earlier children, checks that the needed programs are on PATH and starts the children in
 * order. It then polls with pactl in waitUntilAnswering() until the server is usable, and returns
 * an empty string or a reason that carries the children's output. The children sit in m_processes
 * in start order, and stop(), which the destructor also runs, kills them from the last one back.
 */
#include "PrivateSoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <utility>

namespace {

// Limit in milliseconds for the private bus to appear and for the server to answer; each of the
// two waits gets the full 15 seconds.
constexpr int kComeUpMs = 15000;

// pactl is listed for both kinds because waitUntilAnswering() and answers() probe the server with
// it.
QStringList programsOf(PrivateSoundServer::Kind kind)
{
    if (kind == PrivateSoundServer::Kind::PipeWire)
        return {"pipewire", "wireplumber", "dbus-daemon", "pactl"};
    return {"pulseaudio", "pactl"};
}

// pactl's answer, or an empty string when it fails.
QByteArray pactlOutput(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    // Waits three seconds at most; a timeout, a crash and a non-zero exit all read as no answer,
    // which the callers treat as not up yet.
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

PrivateSoundServer::Kind PrivateSoundServer::chosen()
{
    // Only the value pipewire, in any letter case, picks PipeWire; an unset or any other value
    // gives PulseAudio.
    return qEnvironmentVariable("VELMORA_SOUND_SERVER").compare("pipewire", Qt::CaseInsensitive) == 0
        ? Kind::PipeWire
        : Kind::PulseAudio;
}

const char *PrivateSoundServer::name(Kind kind) { return kind == Kind::PipeWire ? "PipeWire" : "PulseAudio"; }

QStringList PrivateSoundServer::missingPrograms(Kind kind)
{
    QStringList missing;
    // findExecutable searches PATH, so a program installed outside it counts as missing.
    for (const QString &program : programsOf(kind))
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

// m_socket and m_bus are built from m_folder after it has been moved in; this works because
// m_folder is declared before them in the class.
PrivateSoundServer::PrivateSoundServer(Kind kind, QString folder, QString sink, int sinkRate)
    : m_kind(kind),
      m_folder(std::move(folder)),
      m_sink(std::move(sink)),
      m_sinkRate(sinkRate),
      m_socket(m_folder + "/native"),
      m_bus(m_folder + "/bus")
{ }

PrivateSoundServer::~PrivateSoundServer() { stop(); }

QProcessEnvironment PrivateSoundServer::environment(QProcessEnvironment base) const
{
    // Every folder variable gets the same scratch folder, so neither server nor client reads or
    // writes the user's own sound settings or sockets.
    for (const char *var : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                            "XDG_STATE_HOME", "XDG_DATA_HOME", "HOME"})
        base.insert(var, m_folder);
    base.insert("PULSE_SERVER", "unix:" + m_socket);
    // An inherited PIPEWIRE_REMOTE could steer clients to another server; with it removed,
    // PULSE_SERVER is the only way in.
    base.remove("PIPEWIRE_REMOTE");
    // Only PipeWire gets the private bus; PulseAudio keeps whatever session bus the base names.
    if (m_kind == Kind::PipeWire)
        base.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bus);
    return base;
}

Child &PrivateSoundServer::spawn(const QString &program, const QStringList &args)
{
    // Each Child is held by unique_ptr, so the returned reference stays valid when later push_back
    // calls grow the vector.
    m_processes.push_back(std::make_unique<Child>());
    Child &child = *m_processes.back();
    child.process.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    // Merged channels let log() read standard output and standard error as one stream.
    child.process.setProcessChannelMode(QProcess::MergedChannels);
    // start() is not waited on: a program that fails to run shows up later as NotRunning in the
    // waits.
    child.process.start(program, args);
    return child;
}

QString PrivateSoundServer::start()
{
    // Stopping first lets start() run again on the same socket without the old children still
    // holding it.
    stop();
    const QStringList missing = missingPrograms(m_kind);
    if (!missing.isEmpty())
        return QStringLiteral("%1 is not installed").arg(missing.join(", "));
    return m_kind == Kind::PipeWire ? startPipeWire() : startPulseAudio();
}

QString PrivateSoundServer::startPulseAudio()
{
    // -n: no default configuration; only a null sink and a private socket.
    spawn("pulseaudio",
          {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no", "--log-target=stderr",
           "--log-level=error", "-L",
           QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=2").arg(m_sink).arg(m_sinkRate), "-L",
           QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket)});
    return waitUntilAnswering("pulseaudio");
}

QString PrivateSoundServer::startPipeWire()
{
    // The machine's own configuration, and ours beside it: the PulseAudio
    // server on our socket and the null sink.
    const QString dropIns = m_folder + "/pipewire/pipewire.conf.d";
    // mkpath also creates m_folder/pipewire, the configuration folder PipeWire finds through
    // XDG_CONFIG_HOME, which environment() sets to m_folder.
    QDir().mkpath(dropIns);
    // Truncate makes each start write the file afresh with the current socket, sink and rate.
    QFile conf(dropIns + "/velmora-test.conf");
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1").arg(conf.fileName());
    // Cycles of at least 1,024 frames (21 ms at 48 kHz), a desktop's usual
    // quantum for music: the sink held at 20 ms by a test would otherwise
    // run the graph at 256 frames, where this server loses cycles even idle.
    conf.write(QStringLiteral("context.properties = { default.clock.min-quantum = 1024 }\n"
                              "context.modules = [\n"
                              "  { name = libpipewire-module-protocol-pulse\n"
                              "    args = { server.address = [ \"unix:%1\" ] } }\n"
                              "]\n"
                              "context.objects = [\n"
                              "  { factory = adapter\n"
                              "    args = { factory.name = support.null-audio-sink\n"
                              "             node.name = %2\n"
                              "             media.class = Audio/Sink\n"
                              "             audio.position = [ FL FR ]\n"
                              "             audio.rate = %3\n"
                              "             monitor.channel-volumes = true } }\n"
                              "]\n")
                   .arg(m_socket, m_sink)
                   .arg(m_sinkRate)
                   .toUtf8());
    // Closed before pipewire starts, so the whole file is on disk when the server reads its
    // drop-ins.
    conf.close();
    // WirePlumber, which links streams to the sink, needs a session bus.
    QFile::remove(m_bus);
    Child &bus = spawn("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + m_bus});
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for the socket file and gives up once dbus-daemon has exited or 15 seconds
    // have passed.
    while (!QFileInfo::exists(m_bus)) {
        if (bus.process.state() == QProcess::NotRunning || t.elapsed() > kComeUpMs)
            return QStringLiteral("the private session bus did not come up: %1").arg(log());
        QThread::msleep(20);
    }
    QFile::remove(m_socket); // left by a server that was killed
    // PipeWire and WirePlumber are started without waiting on each other; waitUntilAnswering()
    // decides when both have done their part.
    spawn("pipewire", {});
    spawn("wireplumber", {});
    return waitUntilAnswering("pipewire");
}

// Up when pactl answers and our sink is the default one (with PipeWire: once
// WirePlumber has taken charge of it, so that streams reach it).
QString PrivateSoundServer::waitUntilAnswering(const QString &program)
{
    QElapsedTimer t;
    t.start();
    // Built once, because every pactl probe in the loop needs the same environment.
    const QProcessEnvironment env = environment(QProcessEnvironment::systemEnvironment());
    QString info;
    for (;;) {
        // No pactl run happens until the socket file exists, so early polls cost only a file
        // check.
        if (QFileInfo::exists(m_socket)) {
            info = QString::fromUtf8(pactlOutput(env, {"info"}));
            // The trailing newline makes the sink name match whole: with sink test, a line reading
            // Default Sink: test2 does not count.
            if (m_kind == Kind::PulseAudio ? !info.isEmpty()
                                           : info.contains(QStringLiteral("Default Sink: %1\n").arg(m_sink)))
                return {};
        }
        // Any child that has exited, dbus-daemon included, ends the wait at once instead of after
        // the full limit.
        for (const auto &child : m_processes)
            if (child->process.state() == QProcess::NotRunning)
                return QStringLiteral("%1 ended as it started: %2").arg(program, log());
        // On timeout the message carries the last pactl answer, flattened to one line by
        // simplified(), or says that none came.
        if (t.elapsed() > kComeUpMs)
            return QStringLiteral("%1 did not come up (%2): %3")
                .arg(program, info.isEmpty() ? QStringLiteral("no answer on its socket") : info.simplified(), log());
        QThread::msleep(50);
    }
}

bool PrivateSoundServer::answers() const
{
    // Unlike waitUntilAnswering(), any answer counts for both kinds, and the default sink is not
    // checked.
    return QFileInfo::exists(m_socket)
        && !pactlOutput(environment(QProcessEnvironment::systemEnvironment()), {"info"}).isEmpty();
}

void PrivateSoundServer::stop()
{
    // Killed, as a crash would end them, the last started first.
    while (!m_processes.empty()) {
        m_processes.back()->process.kill();
        // Each child is waited on for up to three seconds and only then popped, so its QProcess is
        // not destroyed while the kill is under way.
        m_processes.back()->process.waitForFinished(3000);
        m_processes.pop_back();
    }
}

QString PrivateSoundServer::log() const
{
    QString text;
    // readAll() consumes what is buffered, so a second call returns only newer output; each
    // child's text is trimmed, cut to its last 2,000 characters and appended with no separator.
    for (const auto &child : m_processes)
        text += QString::fromLocal8Bit(child->process.readAll().trimmed()).right(2000);
    return text;
}
