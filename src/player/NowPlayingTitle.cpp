/*
 * Builds the window title from the title and artist as shown::text gives them, joining them with a
 * dash only when both are non-empty.
 */
#include "NowPlayingTitle.h"

#include "ShownText.h"

QString playerTitle() { return QStringLiteral("Velmora Player"); }

QString nowPlayingTitle(const QString &title, const QString &artist)
{
    const QString t = shown::text(title);
    const QString a = shown::text(artist);
    if (t.isEmpty() && a.isEmpty())
        return playerTitle();
    if (t.isEmpty() || a.isEmpty())
        return t + a;
    return t + QStringLiteral(" - ") + a;
}
