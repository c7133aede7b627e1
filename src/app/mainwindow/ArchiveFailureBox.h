#pragma once

#include "archive/TFXCTypes.h"

// The box an archive shows for a failing entry when its caller has no handler of its own:
// Abort and Retry, and Ignore only where passing the entry over loses nothing.
class ArchiveFailureBox
{
public:
    // Makes the box the handler of every archive component made from now on.
    static void Install();
    // Asks on the GUI thread; elsewhere nobody can answer and the entry aborts.
    static TFXCAction Ask(const TFXCFailure& failure);
};
