#include "MP3Info.h"

#include "TagFile.h"
#include "TextUtil.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kHeaderWindow = 4096;

// kbit/s by selector S = 4 * (version & 1) | layer, and the bit-rate index.
// S 7/6/5: MPEG-1 Layer I/II/III; S 3/2/1: MPEG-2 Layer I/II/III; S 0 and 4 unused.
constexpr qint16 kBitRates[8][16] = {
    {},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
};

// Hz by version code and sample-rate index; 99999 marks the reserved index,
// 0 (the reserved version) is read as 44100.
constexpr qint32 kFrequencies[4][4] = {
    {11025, 12000, 8000, 99999}, // MPEG-2.5
    {0, 0, 0, 0}, // reserved
    {22050, 24000, 16000, 99999}, // MPEG-2
    {44100, 48000, 32000, 99999}, // MPEG-1
};

// Frames per second by sample-rate index, the same whatever the version.
constexpr double kFramesPerSecond[4] = {38.5, 32.5, 27.8, 38.5};

// Round to nearest, halves to the even neighbour (the default FP mode).
qint32 roundHalfEven(double x) { return qint32(std::nearbyint(x)); }

QString CleanTagField(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul >= 0 ? text.left(nul) : trimSpaces(text);
}

} // namespace

MP3Info::MP3Info(QObject *parent) : QObject(parent) { }

double MP3Info::ConvertSeconds(double seconds) { return seconds * 1.15740740740741e-5; }

void MP3Info::ResetHeaderInfo()
{
    m_bitRate = 12800;
    m_crcProtected = false;
    m_frames = m_frameSize = m_seconds = m_frequency = m_fileSize = 0;
    m_version = m_layer = m_channelMode = m_channelModeExtention = m_emphasis = 0;
    m_versionText.clear();
    m_layerText.clear();
    m_channelModeText.clear();
    m_emphasisText.clear();
    m_padding = m_privateBit = m_copyright = m_original = false;
}

bool MP3Info::FileExists(const QString &path)
{
    TagFile file;
    return file.open(path) == TagFile::Presence::NormalFile && file.isOpen() && file.isNormalFile();
}

void MP3Info::setFilename(QString sPassFilename)
{
    ResetHeaderInfo();
    m_filename = std::move(sPassFilename);
    analyse();
}

void MP3Info::analyse()
{
    m_tag = TagInfo{};
    TagFile file;
    if (!openAcceptedFile(file, m_filename))
        return;

    m_tag = readTagRecord(file, m_filename, CleanTagField);
    analyseHeader(file);
}

void MP3Info::analyseHeader(const TagFile &file)
{
    unsigned char b[kHeaderWindow];
    if (!file.isOpen() || file.size() < kHeaderWindow || !file.readAt(0, b, sizeof b))
        return;
    // The size is kept in 32 bits; a larger file ends the analysis here.
    if (file.size() > std::numeric_limits<qint32>::max())
        return;
    m_fileSize = qint32(file.size());

    // A byte of the window, or a failed read past its end.
    bool inWindow = true;
    auto at = [&](qsizetype i) -> unsigned {
        if (i < 0 || i >= kHeaderWindow) {
            inWindow = false;
            return 0;
        }
        return b[i];
    };

    qsizetype i = 0;
    while (i < kHeaderWindow - 2) {
        qsizetype h; // offset of the header's second byte (H1)
        if (b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0) {
            h = i + 1;
        } else {
            // The sync pattern four bits later.
            const unsigned x = ((b[i] & 0x0F) << 4) | ((b[i + 1] & 0xF0) >> 4);
            const unsigned y = ((b[i + 1] & 0x0F) << 4) | ((b[i + 2] & 0xF0) >> 4);
            if (x == 0xFF && (y & 0xE0) == 0xE0) {
                h = i + 2;
            } else {
                ++i;
                continue;
            }
        }

        // Each result is stored as soon as it is decoded.
        const unsigned h1 = at(h);
        if (!inWindow)
            return;
        m_version = quint8((h1 & 0x18) >> 3);
        m_layer = quint8((h1 & 0x06) >> 1);
        m_crcProtected = (h1 & 0x01) == 0;
        const unsigned h2 = at(h + 1);
        if (!inWindow)
            return;
        const int selector = 4 * (m_version & 1) | m_layer;
        m_bitRate = 1000 * kBitRates[selector][(h2 & 0xF0) >> 4];
        const int rateIndex = int((h2 & 0x0C) >> 2);
        m_frequency = kFrequencies[m_version][rateIndex];
        if (m_frequency == 0)
            m_frequency = 44100;
        if (m_frequency == 99999 || m_bitRate == 0) {
            i += 5;
            continue;
        }

        m_padding = (h2 & 0x02) != 0;
        m_privateBit = (h2 & 0x01) != 0;
        const unsigned h3 = at(h + 2);
        if (!inWindow)
            return;
        m_channelMode = quint8((h3 & 0xC0) >> 6);
        m_channelModeExtention = quint8((h3 & 0x30) >> 4);
        m_copyright = (h3 & 0x08) != 0;
        m_original = (h3 & 0x04) != 0;
        m_emphasis = quint8(h3 & 0x03);

        switch (m_version) {
        case 0: m_versionText = QStringLiteral("MPEG-2.5"); break;
        case 2: m_versionText = QStringLiteral("MPEG-2.0"); break;
        case 3: m_versionText = QStringLiteral("MPEG-1.0"); break;
        default: break;
        }

        const double ratio = double(m_bitRate) / double(m_frequency);
        double frame = 0;
        switch (m_layer) {
        case 1:
            m_layerText = QStringLiteral("Layer III");
            frame = ratio * 144;
            break;
        case 2:
            m_layerText = QStringLiteral("Layer II");
            frame = ratio * 144;
            break;
        case 3:
            m_layerText = QStringLiteral("Layer I");
            frame = (ratio * 12 + (m_padding ? 1 : 0)) * 4;
            break;
        default: break;
        }

        // Joint stereo and mono frames of the lower-rate versions are estimated
        // at half (MPEG-2.5 joint stereo at a quarter) of that length.
        switch (m_channelMode) {
        case 0: m_channelModeText = QStringLiteral("Stereo"); break;
        case 1:
            m_channelModeText = QStringLiteral("Joint Stereo (Stereo)");
            if (m_version < 3)
                frame = std::trunc(frame) / 2;
            if (m_version == 0)
                frame = std::trunc(frame) / 2;
            break;
        case 2: m_channelModeText = QStringLiteral("Dual Channel (Stereo)"); break;
        case 3:
            m_channelModeText = QStringLiteral("Single Channel (Mono)");
            if (m_version < 3)
                frame = std::trunc(frame) / 2;
            break;
        }

        switch (m_emphasis) {
        case 0: m_emphasisText = QStringLiteral("None"); break;
        case 1: m_emphasisText = QStringLiteral("50/15 ms"); break;
        case 2: m_emphasisText = QStringLiteral("reserved"); break;
        case 3: m_emphasisText = QStringLiteral("CIT J.17"); break;
        }

        m_frameSize = qint32(std::trunc(frame));
        if (m_frameSize == 0) // the frame count would divide by zero
            return;
        m_frames = roundHalfEven(double(m_fileSize) / m_frameSize);
        m_seconds = roundHalfEven(m_frames / kFramesPerSecond[rateIndex]);
        return;
    }
}

bool MP3Info::refresh()
{
    ResetHeaderInfo();
    if (!FileExists(m_filename)) {
        emit ReadComplete(false);
        return false;
    }
    ResetHeaderInfo();
    analyse();
    const bool ok = !(m_frequency == 99999 || m_bitRate == 0 || m_frequency == 0 || m_fileSize == 0 || m_seconds == 0
                      || m_frameSize == 0);
    emit ReadComplete(ok);
    return ok;
}
