/*
 * Switches the engine between the device and the silent clock: open falls back to the clock when
 * the device fails, tryDevice switches back once the device opens, and deviceWorks and
 * deviceFailed leave one notice per change of state for takeNotice.
 */
#include "OutputKeeper.h"

#include <cstdio>

namespace velmora::playback {

OutputKeeper::OutputKeeper(std::unique_ptr<AudioOutput> device, std::unique_ptr<AudioOutput> silentClock)
    : m_device(std::move(device)),
      m_clock(std::move(silentClock))
{ }

OutputKeeper::~OutputKeeper() { close(); }

void OutputKeeper::open(AudioSource *source, int clockRate)
{
    close();
    if (m_device->open(0, source)) {
        deviceWorks();
        return;
    }
    deviceFailed();
    m_clock->open(clockRate, source);
}

bool OutputKeeper::tryDevice(AudioSource *source)
{
    if (!m_silent)
        return m_device->isOpen();
    // The device opens while the clock still runs, and the clock is closed only after that, so a
    // failed attempt leaves the clock playing.
    if (!m_device->open(0, source))
        return false;
    m_clock->close();
    deviceWorks();
    return true;
}

void OutputKeeper::close()
{
    m_device->close();
    m_clock->close();
}

QString OutputKeeper::takeNotice() { return std::exchange(m_notice, QString()); }

void OutputKeeper::deviceWorks()
{
    m_silent = false;
    // m_toldSilent keeps repeated failures or successes quiet: a notice is set only when the state
    // the user was last told changes.
    if (m_toldSilent) {
        m_toldSilent = false;
        m_notice = QStringLiteral("Sound output is back");
        std::fprintf(stderr, "velmora: sound output is back (%s)\n", m_device->name());
    }
}

void OutputKeeper::deviceFailed()
{
    m_silent = true;
    if (!m_toldSilent) {
        m_toldSilent = true;
        m_notice = QStringLiteral("No sound output: playing silently");
        std::fprintf(stderr, "velmora: no sound output (%s); playing silently and trying again\n", m_device->name());
    }
}

} // namespace velmora::playback
