#pragma once

#include <QString>

// The private surroundings of one test program: HOME, the per-user settings folder and
// the program folder (TOLVANE_HOME) all lie in a temporary folder made at start.
class TestEnvironment
{
public:
    // The program folder the code under test sees.
    static QString programDir();
    // Copies the built library (lib/, img/, settings files) into the program folder.
    static void installLibrary();
    // Copies only the built settings files (tolvane.INI and the drop-down lists), as
    // installed beside the program.
    static void installSettings();
    // A folder kept after the run for screenshots and other output a person may look at.
    static QString outputDir();
};
