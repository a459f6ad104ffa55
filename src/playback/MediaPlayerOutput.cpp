// The engine's side of the output: opening it (the device first, else the
// silent clock), going on after the device changed or came back, and closing
// it when idle. UI thread only.
#include "MediaPlayer.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

using namespace velmora::playback;

void MediaPlayer::maintainOutput()
{
    settle();
    const Clock::time_point now = m_now();
    if (m_state.load() == StatePlaying) {
        if (m_outputs.deviceLost()) {
            // The sound server went away: on from what was heard, through the
            // device if it is back already, else on the silent clock.
            const double at = heardFrame();
            m_outputs.open(this, m_outRate);
            m_lastDeviceTry = now;
            resumeOn(at);
        } else if (m_outputs.silent() && now - m_lastDeviceTry >= kRetryDevice) {
            m_lastDeviceTry = now;
            const double at = heardFrame();
            if (m_outputs.tryDevice(this))
                resumeOn(at);
        }
    } else if (m_outputs.isOpen() && now - m_idleSince >= kIdleClose) {
        m_outputs.close();
        m_outputRunning = false;
        std::lock_guard lock(m_decoderMutex);
        m_fadeOutLeft.store(0);
    }
    if (!m_outputs.isOpen() && m_state.load() != StatePlaying)
        m_outputTimer.stop();
}

void MediaPlayer::startOutput()
{
    if (m_outputs.isOpen() && !m_outputs.silent() && !m_outputs.deviceLost())
        return;
    const double at = heardFrame();
    m_outputs.open(this, m_outRate);
    m_outputRunning = false;
    m_lastDeviceTry = m_now();
    switchedOutput(at);
}

void MediaPlayer::resumeOn(double heardAt)
{
    m_outputRunning = false;
    switchedOutput(heardAt);
    {
        std::lock_guard lock(m_decoderMutex);
        if (m_handed.load() > 0)
            startFadeIn();
    }
    output().setPaused(false);
    m_outputRunning = true;
}

void MediaPlayer::switchedOutput(double heardAt)
{
    const int rate = output().sampleRate();
    const bool newRate = rate != m_outRate;
    m_outRate = rate;
    std::lock_guard lock(m_decoderMutex);
    m_fadeOutLeft.store(0); // went with the old output, if it had not played it yet
    if (newRate) {
        m_converter.reset();
        if (m_decoder && m_format.sampleRate != m_outRate) {
            m_converter = RateConverter::create(*m_decoder, m_outRate);
            if (!m_converter)
                std::fprintf(stderr, "velmora: cannot convert %d Hz to %d Hz\n", m_format.sampleRate, m_outRate);
        }
    }
    const int64_t frame = std::llround(heardAt);
    // What the old output still held was never heard: play it again from there.
    if (newRate || frame != m_handed.load())
        rewindLocked(frame, false);
}

void MediaPlayer::idleFrom()
{
    m_idleSince = m_now();
    if (QCoreApplication::instance() && m_outputs.isOpen() && !m_outputTimer.isActive())
        m_outputTimer.start();
}
