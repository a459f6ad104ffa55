#pragma once

#include "TagInfo.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

// Stream details of an MP3 file, besides its tag.
//
// Setting Filename reads the tag as clsMP3Info does (except that a tag text
// field is cut at its first NUL, or else trimmed of spaces) and then looks for
// the first MPEG audio frame header in the first 4096 bytes of the file. From
// that header and the file's size it estimates frame size, frame count and
// playing time. Header analysis never reports a failure: a file under 4096
// bytes, one with no usable header, one larger than 2 GiB or one that cannot be
// read leaves the results it had stored so far and reset values for the rest.
// A rejected header candidate leaves its Version, Layer, CRCProtected, BitRate
// and Frequency behind. refresh() analyses again and says whether the results
// are complete, also through the ReadComplete signal.
class MP3Info : public QObject, public TagFields
{
    Q_OBJECT
public:
    explicit MP3Info(QObject *parent = nullptr);

    // Analyses again; true when every estimate could be made. Emits ReadComplete.
    bool refresh();

    QString EmphasisText() const { return m_emphasisText; }
    quint8 Emphasis() const { return m_emphasis; }
    bool Original() const { return m_original; }
    bool CRCProtected() const { return m_crcProtected; }
    bool Copyright() const { return m_copyright; }
    quint8 ChannelModeExtention() const { return m_channelModeExtention; }
    QString ChannelModeText() const { return m_channelModeText; }
    quint8 ChannelMode() const { return m_channelMode; }
    bool PrivateBit() const { return m_privateBit; }
    bool Padding() const { return m_padding; }
    QString LayerText() const { return m_layerText; }
    quint8 Layer() const { return m_layer; } // 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved
    QString VersionText() const { return m_versionText; }
    quint8 Version() const { return m_version; } // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    qint32 Frequency() const { return m_frequency; } // Hz; 99999 marks a reserved rate
    qint32 BitRate() const { return m_bitRate; } // bits per second
    qint32 Frames() const { return m_frames; }
    qint32 FrameSize() const { return m_frameSize; } // bytes

    // A time value is a fraction of a day: 90 seconds give 0:01:30.
    static double ConvertSeconds(double seconds);
    double Time() const { return ConvertSeconds(m_seconds); }
    qint32 seconds() const { return m_seconds; }
    qint32 FileSize() const { return m_fileSize; }

    QString Filename() const { return m_filename; }
    void setFilename(QString sPassFilename);

signals:
    void ReadComplete(bool success);

private:
    void ResetHeaderInfo();
    void analyse();
    void analyseHeader(const class TagFile &file);
    static bool FileExists(const QString &path);

    QString m_filename;

    qint32 m_bitRate = 0;
    bool m_crcProtected = false;
    qint32 m_frames = 0;
    qint32 m_frameSize = 0;
    qint32 m_seconds = 0;
    qint32 m_frequency = 0;
    qint32 m_fileSize = 0;
    quint8 m_version = 0;
    QString m_versionText;
    quint8 m_layer = 0;
    QString m_layerText;
    bool m_padding = false;
    bool m_privateBit = false;
    quint8 m_channelMode = 0;
    QString m_channelModeText;
    quint8 m_channelModeExtention = 0;
    bool m_copyright = false;
    bool m_original = false;
    quint8 m_emphasis = 0;
    QString m_emphasisText;
};
