#pragma once
// Names the player uses on the D-Bus session bus. The interface names are
// macros because the adaptors' Q_CLASSINFO wants literals.

#include <QString>

#define VELMORA_MPRIS_ROOT_INTERFACE "org.mpris.MediaPlayer2"
#define VELMORA_MPRIS_PLAYER_INTERFACE "org.mpris.MediaPlayer2.Player"
#define VELMORA_HANDOVER_INTERFACE "org.velmora.Player1"

namespace bus {

// The MPRIS name desktops look for; a second player that finds it taken
// appends ".instance<pid>", as MPRIS asks.
inline QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.velmoraplayer"); }
inline QString mprisPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

// The player's own object, by which a second start hands over its paths.
inline QString handoverPath() { return QStringLiteral("/org/velmora/Player1"); }

} // namespace bus
