// XSPF playlists: the location of each track, read as the bytes arrive.
#include "PlaylistEntries.h"

#include "PlaylistEntryName.h"
#include "PlaylistReaders.h"

#include <QXmlStreamReader>

namespace {

// Follows the document token by token, whatever piece of it has arrived.
class TrackReader
{
public:
    TrackReader(const QString &folder, const std::function<bool(QString &&path)> &onEntry)
        : m_folder(folder),
          m_onEntry(onEntry)
    { }

    // Reads what the bytes complete; false once the reading is over (onEntry
    // said stop, or the document is no longer well-formed).
    bool feed(QByteArrayView piece)
    {
        m_xml.addData(piece.toByteArray());
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: start(); break;
            case QXmlStreamReader::EndElement:
                if (!end())
                    return false;
                break;
            case QXmlStreamReader::Characters:
                if (m_inLocation) {
                    m_location += m_xml.text();
                    m_tooLong = m_tooLong || m_location.size() > kMaxPlaylistLineBytes;
                    if (m_tooLong)
                        m_location.clear();
                }
                break;
            default: break;
            }
        }
        // Running out of bytes mid-document is no fault: more may come.
        return m_xml.error() == QXmlStreamReader::NoError
            || m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }

private:
    void start()
    {
        const QStringView name = m_xml.name();
        if (name == u"track") {
            m_inTrack = true;
            m_entry.clear();
        } else if (name == u"location" && m_inTrack) {
            m_inLocation = true;
            m_location.clear();
            m_tooLong = false;
        }
    }

    bool end()
    {
        const QStringView name = m_xml.name();
        if (name == u"location" && m_inLocation) {
            m_inLocation = false;
            if (m_entry.isEmpty() && !m_tooLong)
                m_entry = locationFileName(m_location.trimmed(), m_folder);
        } else if (name == u"track" && m_inTrack) {
            m_inTrack = false;
            if (!m_entry.isEmpty() && !m_onEntry(std::move(m_entry)))
                return false;
            m_entry.clear();
        }
        return true;
    }

    const QString m_folder;
    const std::function<bool(QString &&path)> &m_onEntry;
    QXmlStreamReader m_xml;
    bool m_inTrack = false;
    bool m_inLocation = false;
    bool m_tooLong = false;
    QString m_location;
    QString m_entry; // the track's first location that names a local file
};

} // namespace

PlaylistFileStatus readXspfEntries(const QString &filePath, const std::function<bool(QString &&path)> &onEntry)
{
    TrackReader reader(playlistFolder(filePath), onEntry);
    return readPlaylistBytes(
        filePath, [&](QByteArrayView piece) { return reader.feed(piece); }, [] {});
}
