/*
 * Names a playlist's kind from its path alone: Mpl by the last three characters, the others by the
 * lower-cased suffix.
 */
#include "PlaylistKind.h"

#include "NativeFile.h"

PlaylistKind playlistKind(const QString &path)
{
    // This is tested first and needs no dot, so "a.xmpl" and "tempmpl" are Mpl too.
    if (QStringView(path).right(3).compare(u"mpl", Qt::CaseInsensitive) == 0)
        return PlaylistKind::Mpl;
    const QString suffix = suffixOf(path).toLower();
    if (suffix == u"m3u")
        return PlaylistKind::M3u;
    if (suffix == u"m3u8")
        return PlaylistKind::M3u8;
    if (suffix == u"pls")
        return PlaylistKind::Pls;
    if (suffix == u"xspf")
        return PlaylistKind::Xspf;
    return PlaylistKind::None;
}
