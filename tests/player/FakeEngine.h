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
    QSet<QString> unopenable; // these fail to open with "file not found"...
    QHash<QString, QString> reasons; // ...or the reason given here
    QSet<QString> slow; // these stay opening until answerOpen()
    QStringList log;
    QStringList notices; // handed out one per takeNotice()
    QStringList started; // files that Play started from the stopped state

    int state = StateNoFile;
    double position = 0;
    double duration = 0;

    QString FileName() const override { return m_file; }
    void setFileName(const QString &path) override
    {
        log << QStringLiteral("open ") + path;
        next.clear();
        m_file = path;
        position = 0;
        m_opening = slow.contains(path);
        if (m_opening) {
            state = StateStopped; // what was asked, until the answer
            duration = 0;
            error.clear();
        } else if (unopenable.contains(path)) {
            state = StateNoFile;
            duration = 0;
            error = reasons.value(path, QStringLiteral("file not found"));
        } else {
            state = StateStopped;
            duration = durations.value(path, 100.0);
            error.clear();
        }
    }
    bool opening() const override { return m_opening; }
    void setOpenedCallback(std::function<void()> opened) override { m_opened = std::move(opened); }
    // The slow open of the current file ends: the state asked meanwhile, or no file.
    void answerOpen()
    {
        m_opening = false;
        if (unopenable.contains(m_file)) {
            state = StateNoFile;
            error = reasons.value(m_file, QStringLiteral("file not found"));
        } else {
            duration = durations.value(m_file, 100.0);
        }
        if (m_opened)
            m_opened();
    }
    void setNextFileName(const QString &path) override
    {
        log << QStringLiteral("next ") + path;
        next = path;
    }
    bool takeMovedOn() override { return std::exchange(movedOn, false); }
    void Play() override
    {
        log << QStringLiteral("play");
        if (state == StateStopped)
            started << m_file;
        if (state != StateNoFile || m_opening)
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
    State PlayState() const override { return State(state); }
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
    QString lastError() const override { return error; }
    QString takeNotice() override { return notices.isEmpty() ? QString() : notices.takeFirst(); }

    // Lets playback time pass: a playing file moves on, and one that reaches
    // its end stops by itself at position 0, as the real engine does; with
    // `gapless`, it goes on into the next file named to it, when that opens.
    void elapse(double seconds)
    {
        if (state != StatePlaying)
            return;
        position += seconds;
        if (position < duration)
            return;
        if (gapless && !next.isEmpty() && !unopenable.contains(next)) {
            position -= duration;
            m_file = next;
            next.clear();
            duration = durations.value(m_file, 100.0);
            movedOn = true;
            return;
        }
        state = StateStopped;
        position = 0;
    }
    int opens() const { return int(log.filter(QStringLiteral("open ")).size()); }

    bool gapless = false;
    QString next; // the file named to follow
    bool movedOn = false; // handed out once by takeMovedOn()
    int volume = 0, balance = 0;
    QString error;
    QHash<int, bool> options;

private:
    QString m_file;
    bool m_opening = false;
    std::function<void()> m_opened;
};
