/*
 * Draws shuffle positions: the fixed-seed engine's top 24 bits become a float in [0, 1), which is
 * scaled by n + 1 and floored.
 */
#include "RandomIndex.h"

#include <algorithm>
#include <cmath>

float RandomSource::next() { return float(m_engine() >> 8) * (1.0f / 16777216.0f); }

RandomSource &RandomSource::global()
{
    static RandomSource source;
    return source;
}

qint16 RandomIndex(qint16 n, RandomSource &source)
{
    const float count = float(qint16(n + 1));
    const float product = count * source.next();
    const int index = int(std::floor(product));
    // For n = 2 and r = 0.5, the product 1.5 gives index 1; a negative n yields 0.
    return qint16(std::clamp(index, 0, int(std::max<qint16>(n, 0))));
}

qint16 RandomIndex(qint16 n) { return RandomIndex(n, RandomSource::global()); }
