#pragma once

#include <QtGlobal>

// The program's one pseudo-random generator for names and keys. It is seeded once per
// process from the system, so names drawn in quick succession differ; tests fix the seed.
class RandomSource
{
public:
    // A value from lowest up to, not including, highest.
    static quint32 bounded(quint32 lowest, quint32 highest);
    // Restarts the sequence from a fixed seed.
    static void seed(quint32 value);
};
