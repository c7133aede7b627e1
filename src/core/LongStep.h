#pragma once

#include <QString>

// Marks a long step while it lives: meanwhile the main window refuses to close a project or
// quit, since a dialog of the step serves events and a close among them would delete what
// the step works on.
class LongStep
{
public:
    explicit LongStep(const QString& name);
    ~LongStep();
    LongStep(const LongStep&) = delete;
    LongStep& operator=(const LongStep&) = delete;
};
