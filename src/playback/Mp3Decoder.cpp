#include "Mp3Decoder.h"

#include "NativeName.h"

#include <mpg123.h>

#include <mutex>

namespace velmora::playback {

namespace {

// Frames decoded ahead of a seek target on layer 3, to refill the bit reservoir.
// The library's default of 2 leaves the first frames after a seek silent or
// wrong on VBR streams (lame -V at 44.1 and 48 kHz needs more than 8 here);
// 16 frames cost well under a millisecond per seek.
constexpr long kPreFrames = 16;

void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

void Mp3Decoder::HandleDeleter::operator()(mpg123_handle_struct *h) const
{
    mpg123_close(h);
    mpg123_delete(h);
}

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(const QString &path, QString *error)
{
    initLibraryOnce();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<Mp3Decoder>();
    };

    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> h(mpg123_new(nullptr, &err));
    if (!h)
        return fail(QStringLiteral("cannot create an MPEG decoder: %1").arg(mpg123_plain_strerror(err)));

    mpg123_param(h.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.);
    mpg123_param(h.get(), MPG123_PREFRAMES, kPreFrames, 0.);
    // Only float output; the rate and channel count are narrowed after the first frame.
    mpg123_format_none(h.get());
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    const QByteArray native = fileNameBytes(path);
    if (mpg123_open(h.get(), native.constData()) != MPG123_OK)
        return fail(QStringLiteral("not MPEG audio: %1").arg(mpg123_strerror(h.get())));

    // A full scan of the frame headers gives the exact length even without a
    // Xing/LAME header; it reads the file once (a few ms for a 5-minute track).
    if (mpg123_scan(h.get()) != MPG123_OK)
        return fail(QStringLiteral("damaged MPEG stream: %1").arg(mpg123_strerror(h.get())));

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1
        || channels > 2)
        return fail(QStringLiteral("no decodable MPEG frame: %1").arg(mpg123_strerror(h.get())));

    // Every rate stays allowed: were only this one allowed, mpg123 would meet a
    // later change of rate by halving or quartering the new one, and that path
    // of libmpg123 1.31 writes past its own buffer on crafted streams. A change
    // of format ends the stream instead (see read).

    const off_t length = mpg123_length(h.get());
    if (length <= 0)
        return fail(QStringLiteral("MPEG stream holds no audio"));
    if (mpg123_seek(h.get(), 0, SEEK_SET) < 0)
        return fail(QStringLiteral("MPEG stream cannot be rewound: %1").arg(mpg123_strerror(h.get())));

    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
    d->m_handle = std::move(h);
    d->m_format = {int(rate), channels};
    d->m_length = length;
    return d;
}

Mp3Decoder::~Mp3Decoder() = default;

long Mp3Decoder::read(float *out, long frames)
{
    const size_t frameBytes = sizeof(float) * size_t(m_format.channels);
    size_t wanted = size_t(frames) * frameBytes;
    auto *dst = reinterpret_cast<unsigned char *>(out);
    size_t total = 0;
    while (total < wanted && !m_formatChanged) {
        size_t done = 0;
        const int rc = mpg123_read(m_handle.get(), dst + total, wanted - total, &done);
        total += done;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle.get(), &rate, &channels, &encoding);
            if (rate != m_format.sampleRate || channels != m_format.channels) {
                m_formatChanged = true; // another stream glued on: this one ends here
                break;
            }
            continue;
        }
        if (rc == MPG123_NEED_MORE)
            continue;
        if (rc != MPG123_OK)
            break; // MPG123_DONE or a damaged stream: the end as far as we can go
        if (done == 0)
            break;
    }
    return long(total / frameBytes);
}

bool Mp3Decoder::seek(int64_t frame)
{
    if (frame < 0)
        frame = 0;
    if (frame > m_length)
        frame = m_length;
    m_formatChanged = false; // the stream before the change plays again from there
    return mpg123_seek(m_handle.get(), off_t(frame), SEEK_SET) >= 0;
}

} // namespace velmora::playback
