/*
 * Brackets its own lifetime with BeginLongStep and EndLongStep on the current host.
 */
#include "core/LongStep.h"

#include "core/MainWindowHost.h"

LongStep::LongStep(const QString& name)
{
    MainWindowHost::current().BeginLongStep(name);
}

LongStep::~LongStep()
{
    MainWindowHost::current().EndLongStep();
}
