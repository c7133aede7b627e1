/*
 * Asks for a property name in an input box and accepts it only if it is a valid name once trimmed.
 */
#include "core/PropertyNameQuery.h"

#include "core/MessageBox.h"
#include "core/PropertyDefinitions.h"
#include "core/Utility.h"

bool PropertyNameQuery::Ask(const QString& caption, const QString& prompt, QString& name)
{
    if (!InputQueryBox(caption, prompt, name))
        return false;
    // Surrounding spaces are dropped rather than rejected, and name keeps the trimmed text even
    // when the check fails.
    name = name.trimmed();
    if (!PropertyDefinitions::IsValidName(name)) {
        ShowMessageBox(QStringLiteral("错误"), PropertyDefinitions::InvalidNameText(),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    return true;
}
