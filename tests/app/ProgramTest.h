#pragma once

#include "Program.h"
#include "core/Settings.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <gtest/gtest.h>
#include <memory>

// The program as a clerk starts it: the built library installed, no tip at start, then the
// program started. A test that prepares what the program finds at start, or starts it again,
// overrides SetUp or calls start() and stop() itself.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        install();
        start();
    }
    void TearDown() override { stop(); }

    // The library and settings in the program folder, with no tip at start.
    static void install()
    {
        TestEnvironment::installLibrary();
        Settings().write(SettingKeys::ViewTipAtStart, false);
    }
    // Starts the program, after closing one that runs.
    void start()
    {
        stop();
        program = std::make_unique<Program>();
    }
    // Closes the program; what its worksheet windows hold unsaved is given up.
    void stop()
    {
        if (!program)
            return;
        for (TformDocument* window : program->main->findChildren<TformDocument*>())
            window->SetModified(false);
        program.reset();
    }

    std::unique_ptr<Program> program;
};
