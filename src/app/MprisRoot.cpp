#include "MprisRoot.h"

#include "Handover.h"
#include "NowPlayingTitle.h"
#include "Player.h"
#include "frmMain.h"

#include <QTimer>

MprisRoot::MprisRoot(QObject *exported, frmMain &window) : QDBusAbstractAdaptor(exported), m_window(window) { }

QString MprisRoot::identity() const { return playerTitle(); }

QStringList MprisRoot::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
            QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")};
}

void MprisRoot::Raise() { raiseWindow(m_window); }

void MprisRoot::Quit()
{
    QTimer::singleShot(0, &m_window, [w = &m_window] { w->player().close(); });
}
