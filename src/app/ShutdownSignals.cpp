#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler: plain ints only.
int g_writeEnd = -1;
int g_readEnd = -1;
volatile std::sig_atomic_t g_seen = 0;

extern "C" void onShutdownSignal(int signalNumber)
{
    if (g_seen) {
        // Already on the way out: give the signal its default action and let it
        // act as soon as this handler returns.
        struct sigaction dfl
        { };
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signalNumber, &dfl, nullptr);
        raise(signalNumber);
        return;
    }
    g_seen = 1;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = write(g_writeEnd, &byte, 1); // never blocks: non-blocking end
    errno = savedErrno;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(g_writeEnd < 0); // one instance at a time
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    g_seen = 0;
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readPending);

    struct sigaction action
    { };
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals)
        sigaddset(&action.sa_mask, s); // one handler at a time decides first or second
    action.sa_flags = SA_RESTART; // the UI thread's reads and polls carry on
    m_active = true;
    for (int i = 0; i < 3; ++i)
        m_active = sigaction(kSignals[i], &action, &m_previous[i]) == 0 && m_active;
}

ShutdownSignals::~ShutdownSignals()
{
    if (g_writeEnd < 0)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
    close(g_readEnd);
    close(g_writeEnd);
    g_readEnd = g_writeEnd = -1;
}

void ShutdownSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t n;
    while ((n = read(g_readEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit requested(bytes[i]);
    }
}
