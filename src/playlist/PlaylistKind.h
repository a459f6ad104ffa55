#pragma once

#include <QString>

// The kinds of playlist file the player reads. ".mpl" is its own: one path per
// line. The others come from other players: M3U (".m3u", in UTF-8 or a
// Windows code page, and ".m3u8", always UTF-8), PLS and XSPF.
enum class PlaylistKind { None, Mpl, M3u, M3u8, Pls, Xspf };

// The kind a path names by its name alone, in any letter case: ".mpl" as the
// list has always judged it, by the last three characters ("mpl"); the others
// by the text after the name's last dot ("m3u", "m3u8", "pls", "xspf").
PlaylistKind playlistKind(const QString &path);
