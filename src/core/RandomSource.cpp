/*
 * Keeps one process-wide generator, seeded from the system on its first use; seed() restarts it to
 * a fixed, repeatable sequence.
 */
#include "core/RandomSource.h"

#include <QRandomGenerator>

namespace {

QRandomGenerator& generator()
{
    static QRandomGenerator instance = QRandomGenerator::securelySeeded();
    return instance;
}

} // namespace

quint32 RandomSource::bounded(quint32 lowest, quint32 highest)
{
    return generator().bounded(lowest, highest);
}

void RandomSource::seed(quint32 value)
{
    generator().seed(value);
}
