#pragma once

#include "IMediaEngine.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A scripted engine: tests set its state, position and duration directly, and
// every command is logged.
class FakeEngine : public IMediaEngine
{
public:
    QHash<QString, double> durations; // per file; unknown files last 100 s
    QSet<QString> unopenable;
    QStringList log;

    int state = StateNoFile;
    double position = 0;
    double duration = 0;

    QString FileName() const override { return m_file; }
    void setFileName(const QString &path) override
    {
        log << QStringLiteral("open ") + path;
        m_file = path;
        position = 0;
        if (unopenable.contains(path)) {
            state = StateNoFile;
            duration = 0;
        } else {
            state = StateStopped;
            duration = durations.value(path, 100.0);
        }
    }
    void Play() override
    {
        log << QStringLiteral("play");
        if (state != StateNoFile)
            state = StatePlaying;
    }
    void Pause() override
    {
        log << QStringLiteral("pause");
        if (state == StatePlaying)
            state = StatePaused;
    }
    void Stop() override
    {
        log << QStringLiteral("stop");
        if (state != StateNoFile) {
            state = StateStopped;
            position = 0;
        }
    }
    int PlayState() const override { return state; }
    double CurrentPosition() const override { return position; }
    void setCurrentPosition(double s) override
    {
        log << QStringLiteral("seek %1").arg(s);
        position = s;
    }
    double Duration() const override { return duration; }
    void setVolume(int v) override { volume = v; }
    int Volume() const override { return volume; }
    void setBalance(int b) override { balance = b; }
    int Balance() const override { return balance; }
    void setOption(int id, bool value) override { options[id] = value; }
    bool option(int id) const override { return options.value(id); }

    int volume = 0, balance = 0;
    QHash<int, bool> options;

private:
    QString m_file;
};
