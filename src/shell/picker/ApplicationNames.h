#pragma once

#include <QGuiApplication>

// The names the desktop knows the player by: its settings' folder, the
// window class that groups its windows, and its desktop file (icon and
// name). The picker's dialog carries them too, so it shows as the player's.
inline void nameTheApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Velmora Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.player"));
}
