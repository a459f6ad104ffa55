#pragma once
// A helper process (a sound server, a recorder) that is terminated, and if
// need be killed, when it goes out of scope. Used by the real-sound tests and
// the sound benchmark.

#include <QProcess>

struct Child
{
    QProcess process;
    ~Child() { stop(); }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};
