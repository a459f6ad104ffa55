#pragma once
// A helper process (a sound server, a recorder) that is terminated, and if
// need be killed, when it goes out of scope. Used by the real-sound tests and
// the sound benchmark.

#include <QProcess>

// Ends `process`: terminated, and killed if it has not ended within `waitMs`.
inline void stopProcess(QProcess &process, int waitMs = 3000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

struct Child
{
    QProcess process;
    ~Child() { stop(); }
    void stop() { stopProcess(process); }
};
