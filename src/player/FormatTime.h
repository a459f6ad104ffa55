#pragma once

#include <QString>

// Seconds as m:ss: the fraction and the sign are dropped, minutes are not
// folded into hours (3725 gives 62:05, -7.5 gives 0:07).
QString FormatTime(double seconds);
