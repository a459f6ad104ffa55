/*
 * Formats seconds as minutes and two-digit seconds; NaN gives 0:00, and values beyond qint32,
 * infinities included, are capped there before the integer division.
 */
#include "FormatTime.h"

#include <cmath>
#include <limits>

QString FormatTime(double seconds)
{
    double whole = std::trunc(std::fabs(seconds));
    // Far beyond any track's length; keeps the arithmetic defined.
    if (!(whole <= double(std::numeric_limits<qint32>::max())))
        whole = std::isnan(whole) ? 0 : double(std::numeric_limits<qint32>::max());
    const qint32 t = qint32(whole);
    const qint32 s = t % 60;
    const qint32 m = t / 60;
    return QString::number(m) + u':' + (s < 10 ? QStringLiteral("0") : QString()) + QString::number(s);
}
