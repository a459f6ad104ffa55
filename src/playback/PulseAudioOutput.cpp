#include "PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

namespace velmora::playback {

namespace {

constexpr size_t kFrameBytes = 2 * sizeof(float);
// How far past the sink's latency a fade-out written over the queue starts,
// so that it lands ahead of the server's read index (see fadeOutQueued).
constexpr pa_usec_t kFadeMarginUsec = 10 * PA_USEC_PER_MSEC;

// How long the sink takes to play what it has taken from our queue.
// PipeWire's PulseAudio server reports no delay at all for its sinks, though
// its graph holds a cycle and it fills the next one from our queue ahead of
// time; two cycles of the latency configured for the sink (what our stream's
// requests asked for) stand in for it there.
pa_usec_t sinkDelayUsec(const pa_timing_info &timing)
{
    return timing.sink_usec > 0 ? timing.sink_usec : 2 * timing.configured_sink_usec;
}

uint32_t bytesFor(int rate, int ms) { return uint32_t(int64_t(rate) * ms / 1000) * uint32_t(kFrameBytes); }

size_t powerOfTwoAtLeast(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Holds the main loop's lock for a scope.
struct LoopLock
{
    pa_threaded_mainloop *loop;
    explicit LoopLock(pa_threaded_mainloop *l) : loop(l) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop); }
};

} // namespace

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput() { close(); }

void PulseAudioOutput::contextStateChanged(pa_context *context, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        out->m_lost.store(true);
    pa_threaded_mainloop_signal(out->m_loop, 0);
}

void PulseAudioOutput::streamStateChanged(pa_stream *stream, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        out->m_lost.store(true);
    pa_threaded_mainloop_signal(out->m_loop, 0);
}

void PulseAudioOutput::operationDone(pa_operation *, void *self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput *>(self)->m_loop, 0);
}

void PulseAudioOutput::connectTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    out->m_timedOut = true;
    pa_threaded_mainloop_signal(out->m_loop, 0);
}

bool PulseAudioOutput::waitFor(pa_operation *operation)
{
    if (!operation)
        return false;
    pa_operation_set_state_callback(operation, &PulseAudioOutput::operationDone, this);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !m_lost.load())
        pa_threaded_mainloop_wait(m_loop);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

bool PulseAudioOutput::open(int sampleRate, AudioSource *source)
{
    close();
    m_lost.store(false);
    m_timedOut = false;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Velmora Player");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "velmora-player");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Velmora Player", props);
    if (!m_context) {
        pa_proplist_free(props);
        close();
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseAudioOutput::contextStateChanged, this);
    // Never start a server of our own: no server means the silent clock.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        pa_proplist_free(props);
        close();
        return false;
    }

    bool ok = false;
    {
        LoopLock lock(m_loop);
        m_connectEvent = pa_context_rttime_new(m_context, pa_rtclock_now() + kConnectTimeoutMs * PA_USEC_PER_MSEC,
                                               &PulseAudioOutput::connectTimeout, this);
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY && !m_lost.load() && !m_timedOut)
            pa_threaded_mainloop_wait(m_loop);
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            if (sampleRate <= 0) {
                // The server's own rate, so that it converts nothing.
                struct Ask
                {
                    PulseAudioOutput *self;
                    int rate = 0;
                } ask{this};
                auto info = [](pa_context *, const pa_server_info *i, void *data) {
                    auto *a = static_cast<Ask *>(data);
                    if (i)
                        a->rate = int(i->sample_spec.rate);
                    pa_threaded_mainloop_signal(a->self->m_loop, 0);
                };
                waitFor(pa_context_get_server_info(m_context, info, &ask));
                sampleRate = ask.rate > 0 ? ask.rate : kFallbackRate;
            }
            m_rate = sampleRate;
            pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, uint32_t(m_rate), 2};
            pa_channel_map map;
            pa_channel_map_init_stereo(&map);
            m_stream = pa_stream_new_with_proplist(m_context, "Music", &sampleFormat, &map, props);
        }
        if (m_stream) {
            m_source = source;
            m_history.assign(powerOfTwoAtLeast(size_t(bytesFor(m_rate, kBufferMs * 2) / kFrameBytes)) * 2, 0.f);
            m_written = 0;
            m_corked = true;
            m_holding = false;
            m_ranDry = false;
            pa_stream_set_state_callback(m_stream, &PulseAudioOutput::streamStateChanged, this);
            pa_stream_set_write_callback(m_stream, &PulseAudioOutput::writeRequest, this);
            pa_stream_set_underflow_callback(m_stream, &PulseAudioOutput::underflow, this);
            pa_buffer_attr attr;
            attr.maxlength = uint32_t(-1);
            attr.tlength = bytesFor(m_rate, kBufferMs);
            attr.prebuf = bytesFor(m_rate, kStartMs);
            attr.minreq = bytesFor(m_rate, kRequestMs);
            attr.fragsize = uint32_t(-1);
            pa_cvolume volume;
            volume.channels = 2;
            volume.values[0] = pa_sw_volume_from_linear(m_gainLeft);
            volume.values[1] = pa_sw_volume_from_linear(m_gainRight);
            // Early requests: the server keeps the sink's own buffer at about
            // one request (20 ms) and the rest of the 350 ms in our stream's
            // queue, where a cork or a flush takes it back; without the flag it
            // would put 310 ms in the sink, and a Play would wait that long.
            const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING
                                                 | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_EARLY_REQUESTS);
            if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) == 0) {
                while (pa_stream_get_state(m_stream) == PA_STREAM_CREATING && !m_lost.load() && !m_timedOut)
                    pa_threaded_mainloop_wait(m_loop);
                ok = pa_stream_get_state(m_stream) == PA_STREAM_READY && !m_lost.load();
            }
        }
        if (m_connectEvent) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_connectEvent);
            m_connectEvent = nullptr;
        }
    }
    pa_proplist_free(props);
    if (!ok)
        close();
    return ok;
}

void PulseAudioOutput::close()
{
    if (!m_loop)
        return;
    {
        LoopLock lock(m_loop);
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
        for (pa_time_event **event : {&m_retry, &m_fadeEvent, &m_connectEvent}) {
            if (*event)
                api->time_free(*event);
            *event = nullptr;
        }
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    pa_threaded_mainloop_stop(m_loop); // joins the main loop's thread: the source is not called again
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_source = nullptr;
}

void PulseAudioOutput::writeRequest(pa_stream *, size_t, void *self)
{
    static_cast<PulseAudioOutput *>(self)->writeAvailable();
}

void PulseAudioOutput::underflow(pa_stream *, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    out->m_ranDry = true;
    out->m_underflows.fetch_add(1, std::memory_order_relaxed);
}

void PulseAudioOutput::retryTimer(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    api->time_free(event);
    out->m_retry = nullptr;
    out->writeAvailable();
}

void PulseAudioOutput::armRetry()
{
    if (m_retry || m_corked || m_holding || !m_context)
        return;
    m_retry = pa_context_rttime_new(m_context, pa_rtclock_now() + kRetryMs * PA_USEC_PER_MSEC,
                                    &PulseAudioOutput::retryTimer, this);
}

// Main loop thread (or the UI thread holding the lock). Copies what the
// source has ready, up to what the server has room for.
void PulseAudioOutput::writeAvailable()
{
    // Corked, the source is not asked: an output opens paused, and until it
    // is started the engine may still be setting up what it renders.
    if (!m_stream || m_corked || m_holding || m_lost.load() || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    const size_t writable = pa_stream_writable_size(m_stream);
    if (writable == size_t(-1) || writable < kFrameBytes)
        return;
    void *data = nullptr;
    size_t bytes = writable - writable % kFrameBytes;
    if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data)
        return;
    const int frames = int(bytes / kFrameBytes);
    const int got = m_source->renderAudio(static_cast<float *>(data), frames);
    if (got <= 0) {
        pa_stream_cancel_write(m_stream);
        armRetry();
        return;
    }
    // Kept for a fade-out made of what is queued.
    const float *in = static_cast<const float *>(data);
    const size_t mask = m_history.size() / 2 - 1;
    for (int i = 0; i < got; ++i) {
        const size_t at = size_t(m_written + i) & mask;
        m_history[2 * at] = in[2 * i];
        m_history[2 * at + 1] = in[2 * i + 1];
    }
    m_written += got;
    m_ranDry = false;
    pa_stream_write(m_stream, data, size_t(got) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    if (got < frames)
        armRetry();
}

void PulseAudioOutput::setPaused(bool paused)
{
    if (!m_stream)
        return;
    LoopLock lock(m_loop);
    m_pauseAfterFade = false; // a Play during a fade-out keeps the stream running
    if (paused == m_corked)
        return;
    m_corked = paused;
    if (pa_operation *o = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(o);
    if (!paused)
        writeAvailable();
}

int64_t PulseAudioOutput::queuedFrames() const
{
    if (!m_stream)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (m_lost.load()) {
        const auto since = std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastQueuedAt).count();
        return std::max<int64_t>(0, m_lastQueued - framesOf(uint64_t(std::max<int64_t>(0, since))));
    }
    LoopLock lock(m_loop);
    pa_usec_t latency = 0;
    int negative = 0;
    if (m_ranDry || pa_stream_get_latency(m_stream, &latency, &negative) < 0 || negative)
        latency = 0;
    else if (const pa_timing_info *timing = pa_stream_get_timing_info(m_stream))
        latency += sinkDelayUsec(*timing) - timing->sink_usec; // the sink's part, where it is not reported
    m_lastQueued = std::min(framesOf(latency), m_written);
    m_lastQueuedAt = now;
    return m_lastQueued;
}

void PulseAudioOutput::discardQueued()
{
    if (!m_stream)
        return;
    LoopLock lock(m_loop);
    // A fade-out on its way ends in this same flush once it has been heard
    // (Stop, then the rewind to the start): flushing now would cut it off,
    // the click the fade is there to avoid.
    if (m_holding)
        return;
    endHold();
}

void PulseAudioOutput::applyGains()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    pa_cvolume volume;
    volume.channels = 2;
    volume.values[0] = pa_sw_volume_from_linear(m_gainLeft);
    volume.values[1] = pa_sw_volume_from_linear(m_gainRight);
    if (pa_operation *o =
            pa_context_set_sink_input_volume(m_context, pa_stream_get_index(m_stream), &volume, nullptr, nullptr))
        pa_operation_unref(o);
}

bool PulseAudioOutput::setGains(float left, float right)
{
    if (!m_stream) {
        m_gainLeft = left; // the next open starts the stream at them
        m_gainRight = right;
        return true;
    }
    LoopLock lock(m_loop);
    m_gainLeft = left;
    m_gainRight = right;
    applyGains();
    return true;
}

void PulseAudioOutput::fadeHeard(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    api->time_free(event);
    out->m_fadeEvent = nullptr;
    // A server that fell behind (PipeWire's, on a busy machine) has not taken
    // all of the fade yet, and a flush now would cut it: ask where it is.
    if (out->m_fadeEndIndex >= 0 && pa_rtclock_now() < out->m_holdDeadline) {
        if (pa_operation *o = pa_stream_update_timing_info(out->m_stream, &PulseAudioOutput::fadeProgress, out)) {
            pa_operation_unref(o);
            return;
        }
    }
    out->endHold();
}

void PulseAudioOutput::fadeProgress(pa_stream *stream, int success, void *self)
{
    auto *out = static_cast<PulseAudioOutput *>(self);
    if (stream != out->m_stream || !out->m_holding || out->m_fadeEvent)
        return;
    const pa_timing_info *timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing && !timing->read_index_corrupt && timing->read_index < out->m_fadeEndIndex) {
        const int64_t frames = (out->m_fadeEndIndex - timing->read_index) / int64_t(kFrameBytes);
        const pa_usec_t until = pa_rtclock_now() + pa_usec_t(frames) * PA_USEC_PER_SEC / pa_usec_t(out->m_rate)
            + sinkDelayUsec(*timing) + 2 * PA_USEC_PER_MSEC;
        out->m_fadeEvent = pa_context_rttime_new(out->m_context, until, &PulseAudioOutput::fadeHeard, out);
        if (out->m_fadeEvent)
            return;
    }
    out->endHold();
}

void PulseAudioOutput::endHold()
{
    if (m_pauseAfterFade && !m_corked) {
        m_corked = true;
        if (pa_operation *o = pa_stream_cork(m_stream, 1, nullptr, nullptr))
            pa_operation_unref(o);
    }
    m_pauseAfterFade = false;
    if (pa_operation *o = pa_stream_flush(m_stream, nullptr, nullptr))
        pa_operation_unref(o);
    m_ranDry = true;
    m_holding = false;
    if (!m_corked)
        writeAvailable();
}

bool PulseAudioOutput::fadeOutQueued(int fadeFrames, bool thenPause)
{
    if (!m_stream || m_lost.load())
        return false;
    LoopLock lock(m_loop);
    if (m_corked && !m_holding) {
        // Nothing is playing: what is queued is simply dropped.
        if (pa_operation *o = pa_stream_flush(m_stream, nullptr, nullptr))
            pa_operation_unref(o);
        m_ranDry = true;
        return true;
    }
    if (m_holding) { // a fade-out is already on its way: only the pause may be added
        m_pauseAfterFade = m_pauseAfterFade || thenPause;
        return true;
    }
    m_holding = true; // nothing is written while we look, so the server's indices are ours
    m_pauseAfterFade = thenPause;
    const pa_usec_t asked = pa_rtclock_now();
    if (!waitFor(pa_stream_update_timing_info(m_stream, nullptr, nullptr))) {
        m_holding = false;
        return false;
    }
    // The server moves on while its answer comes and our write goes: about
    // one round trip, which a busy machine stretches.
    const pa_usec_t roundTrip = pa_rtclock_now() - asked;
    const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
    int64_t queued = 0;
    uint64_t sinkUsec = 0;
    if (timing && !timing->write_index_corrupt && !timing->read_index_corrupt) {
        queued = (timing->write_index - timing->read_index) / int64_t(kFrameBytes);
        sinkUsec = sinkDelayUsec(*timing);
    }
    queued = std::clamp<int64_t>(queued, 0, std::min<int64_t>(m_written, int64_t(m_history.size() / 2)));
    // The sink takes what it plays from the queue in blocks of up to its
    // latency, so by the time our write arrives the read index may have moved
    // on by a block and a round trip: audio written behind it would not be
    // heard, and the cut would come without its fade. The first `keep` queued
    // frames are left as they are; the fade starts after them.
    const pa_usec_t ahead = sinkUsec + roundTrip + kFadeMarginUsec;
    const int64_t keep = std::min<int64_t>(queued, int64_t(m_rate) * int64_t(ahead) / 1000000);
    const int64_t rest = queued - keep;
    const int fade = int(std::min<int64_t>(fadeFrames, rest));
    if (rest > 0 && !m_ranDry) {
        // The frames after those kept, as written, the first `fade` of them
        // ramped down, and silence over the rest, written where they were.
        m_fade.assign(size_t(rest) * 2, 0.f);
        const size_t mask = m_history.size() / 2 - 1;
        for (int i = 0; i < fade; ++i) {
            const size_t at = size_t(m_written - rest + i) & mask;
            const float g = float(fade - 1 - i) / float(fade);
            m_fade[2 * size_t(i)] = m_history[2 * at] * g;
            m_fade[2 * size_t(i) + 1] = m_history[2 * at + 1] * g;
        }
        pa_stream_write(m_stream, m_fade.data(), m_fade.size() * sizeof(float), nullptr, -rest * int64_t(kFrameBytes),
                        PA_SEEK_RELATIVE);
    }
    // Once the fade has gone through the sink, the silence after it is flushed.
    const pa_usec_t fadeUsec = pa_usec_t(keep + fade) * PA_USEC_PER_SEC / pa_usec_t(m_rate);
    const pa_usec_t until = pa_rtclock_now() + sinkUsec + fadeUsec + 2 * PA_USEC_PER_MSEC;
    m_fadeEndIndex =
        timing && !timing->read_index_corrupt ? timing->read_index + (keep + fade) * int64_t(kFrameBytes) : -1;
    m_holdDeadline = until + 500 * PA_USEC_PER_MSEC;
    m_fadeEvent = pa_context_rttime_new(m_context, until, &PulseAudioOutput::fadeHeard, this);
    if (!m_fadeEvent)
        endHold();
    return true;
}

} // namespace velmora::playback
