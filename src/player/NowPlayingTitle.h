#pragma once
// The window's title: what plays, or the player's name before anything does.

#include <QString>

// The player's own name, the title while no entry has been made current.
QString playerTitle();

// "title - artist" for the current entry, each as the list shows it; a
// missing part is left out with its dash, and with neither the player's name
// stands.
QString nowPlayingTitle(const QString &title, const QString &artist);
