#include "MprisRoot.h"

#include "NowPlayingTitle.h"
#include "Player.h"
#include "frmMain.h"

#include <QTimer>

MprisRoot::MprisRoot(QObject *exported, frmMain &window) : QDBusAbstractAdaptor(exported), m_window(window) { }

QString MprisRoot::identity() const { return playerTitle(); }

QStringList MprisRoot::supportedMimeTypes() const
{
    QStringList types{QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
                      QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")};
    // As "Also play FLAC, Ogg and Opus files" says now.
    if (m_window.moreFormats())
        types << QStringLiteral("audio/flac") << QStringLiteral("audio/x-flac") << QStringLiteral("audio/ogg")
              << QStringLiteral("audio/x-vorbis+ogg") << QStringLiteral("audio/x-opus+ogg");
    return types;
}

// Raise carries no activation token, so on Wayland the compositor decides:
// GNOME Shell's media controls bring the window up themselves, through
// DesktopEntry, and call Raise only for a player they cannot match.
void MprisRoot::Raise() { m_window.player().bringToFront(); }

void MprisRoot::Quit()
{
    QTimer::singleShot(0, &m_window, [w = &m_window] { w->player().close(); });
}
