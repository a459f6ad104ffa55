#pragma once
// The engine's output: the sound device when it works, a silent real-time
// clock in its place when it does not (no server, server gone), so that
// position and end of track carry on either way. It says so once to the user
// when sound goes, and once when it comes back.
//
// Every function: UI thread. At most one of the two outputs calls the source
// at any time: the device opens paused, and the clock is closed before the
// device is started.

#include "AudioOutput.h"

#include <QString>

#include <memory>

namespace velmora::playback {

class OutputKeeper
{
public:
    OutputKeeper(std::unique_ptr<AudioOutput> device, std::unique_ptr<AudioOutput> silentClock);
    ~OutputKeeper();

    // The output in use: the silent clock while it stands in, else the device.
    AudioOutput &current() { return m_silent ? *m_clock : *m_device; }
    const AudioOutput &current() const { return m_silent ? *m_clock : *m_device; }
    bool isOpen() const { return current().isOpen(); }
    // The silent clock stands in for the device.
    bool silent() const { return m_silent; }
    // The device is open but its sound server went away.
    bool deviceLost() const { return !m_silent && m_device->isLost(); }

    // Opens the device at its own rate for `source`; when it cannot, the
    // silent clock at `clockRate` (0: its default) instead. Starts paused;
    // never fails. Closes whatever was open first.
    void open(AudioSource *source, int clockRate);
    // While the silent clock stands in: tries the device, at its own rate,
    // alongside the running clock; when it opens, the clock is closed and the
    // device (paused) is current. Returns true when the device is back.
    bool tryDevice(AudioSource *source);
    void close();

    // "No sound output: playing silently" when the device was missing or lost,
    // "Sound output is back" when it returned; each once, then empty.
    QString takeNotice();

private:
    void deviceWorks();
    void deviceFailed();

    std::unique_ptr<AudioOutput> m_device;
    std::unique_ptr<AudioOutput> m_clock;
    bool m_silent = false;
    bool m_toldSilent = false; // the user knows sound is gone, until it is back
    QString m_notice;
};

} // namespace velmora::playback
