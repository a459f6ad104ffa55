// The engine's side of the output: opening it (the device first, else the
// silent clock), going on after the device changed or came back, and closing
// it when idle. UI thread only.
#include "MediaPlayer.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

using namespace velmora::playback;

bool MediaPlayer::replaceLostDevice()
{
    if (m_state.load() != StatePlaying || !m_outputs.deviceLost())
        return false;
    // The sound server went away: on from what was heard, through the device
    // if it is back already, else on the silent clock.
    const int64_t at = heardFrame();
    m_outputs.open(this, m_outRate);
    m_lastDeviceTry = m_now();
    resumeOn(at);
    return true;
}

void MediaPlayer::maintainOutput()
{
    poll();
    const Clock::time_point now = m_now();
    if (m_state.load() == StatePlaying) {
        if (replaceLostDevice()) {
        } else if (m_outputs.silent() && now - m_lastDeviceTry >= kRetryDevice) {
            m_lastDeviceTry = now;
            const int64_t at = heardFrame();
            if (m_outputs.tryDevice(this))
                resumeOn(at);
        }
    } else if (m_outputs.isOpen() && now - m_idleSince >= kIdleClose) {
        m_outputs.close();
        m_outputRunning = false;
    }
    if (!m_outputs.isOpen() && m_state.load() != StatePlaying)
        m_outputTimer.stop();
}

void MediaPlayer::startOutput()
{
    if (m_outputs.isOpen() && !m_outputs.silent() && !m_outputs.deviceLost())
        return;
    const int64_t at = heardFrame();
    m_outputs.open(this, m_outRate);
    m_outputRunning = false;
    m_lastDeviceTry = m_now();
    switchedOutput(at);
}

void MediaPlayer::resumeOn(int64_t heardAt)
{
    m_outputRunning = false;
    switchedOutput(heardAt);
    if (heardAt > 0)
        m_fadeInAsk.fetch_add(1);
    output().setPaused(false);
    m_outputRunning = true;
}

void MediaPlayer::switchedOutput(int64_t heardAt)
{
    const int rate = output().sampleRate();
    {
        std::lock_guard lock(m_work);
        if (rate != m_outRate || !m_ring.allocated()) {
            // Nobody reads the ring: the new output starts paused, the old one is closed.
            m_outRate = rate;
            m_ring.allocate(rate * kAheadMs * 2 / 1000 + kBlockFrames);
            m_genStart.store(uint64_t(m_wantGen.load()) << 48);
            m_readGen.store(m_wantGen.load());
            m_soundEnd.store(-1);
            m_fadeLength.store(std::min(fadeFrames(rate), kMaxFadeFrames));
            m_endPadLength.store(int(int64_t(rate) * kEndPadMs / 1000));
            for (Track *t : {m_current.get(), m_next.get()}) {
                if (t) {
                    t->converter.reset();
                    t->converter = converterFor(*t->decoder);
                }
            }
        }
        // Nobody runs the audio thread's side now: a fade-out the old output
        // never took is forgotten, and the next sound starts from silence.
        m_fadeOutSeen = m_fadeOutAsk.load();
        m_fadeOutLeft = 0;
        m_fadeInSeen = m_fadeInAsk.load();
        m_fadeInLeft = 0;
        m_halted = true;
        m_fadeOutPending.store(false);
        // What the old output still held was never heard: on from there.
        restartAt(m_current.get(), heardAt);
    }
    updateGains();
    if (!m_thread.joinable())
        m_thread = std::thread([this] { decodeLoop(); });
}

void MediaPlayer::idleFrom()
{
    m_idleSince = m_now();
    if (QCoreApplication::instance() && m_outputs.isOpen() && !m_outputTimer.isActive())
        m_outputTimer.start();
}
