#pragma once

#include <QtGlobal>

#include <random>

// A uniform generator of single-precision values in [0, 1) that is never
// seeded: every object, and the process-wide one, starts from the same fixed
// state, so the n-th shuffle after start-up is the same in every run.
class RandomSource
{
public:
    // Next value r with 0 <= r < 1; 24 random bits, exact in a float.
    float next();

    // The process-wide generator, used by RandomIndex(). UI thread only.
    static RandomSource &global();

private:
    std::mt19937 m_engine; // default-constructed: the standard's fixed seed
};

// A position from 0 to n drawn from the process-wide generator: the floor of
// (n + 1) * r in single precision. n must be 0 to 32,766 (a 16-bit count less one);
// the result never exceeds n even where float rounding would reach n + 1.
qint16 RandomIndex(qint16 n);
qint16 RandomIndex(qint16 n, RandomSource &source);
