#include "platform/formula/FormulaEngine.h"

#include "platform/formula/FormulaSheet.h"

void FormulaEngine::calculateAll(FormulaSheet& sheet)
{
    Q_UNUSED(sheet);
}
