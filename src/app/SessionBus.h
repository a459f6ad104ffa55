#pragma once
// Which D-Bus session bus the player may use.
//
// With no bus address in the environment, libdbus "autolaunches" a bus of its
// own through dbus-launch at the first use (Qt's accessibility bridge asks for
// the session bus while the window builds its first label), and that
// dbus-daemon lives on after the player, until the X server ends. So the
// player uses the session's bus when there is one and otherwise none.

#include <QByteArray>
#include <QString>

// The address DBUS_SESSION_BUS_ADDRESS should hold:
//   - `current` when it is not empty (the session said where its bus is);
//   - else "unix:path=<runtimeDir>/bus" when that is a socket (the user bus
//     that systemd or dbus-user-session keep there), the path escaped as
//     D-Bus addresses want it;
//   - else "disabled:", which no D-Bus library connects to and none
//     autolaunches a bus for.
QByteArray sessionBusAddress(const QByteArray &current, const QString &runtimeDir);

// Puts that address into this process's environment. Call it first in
// main(), before anything can reach D-Bus.
void useExistingSessionBusOnly();
