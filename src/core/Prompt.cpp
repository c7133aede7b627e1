/*
 * Holds the process-wide current prompt, which is the installed one when set and otherwise a
 * DialogPrompt made on first use, and turns system-style file filters into the toolkit's form.
 */
#include "core/Prompt.h"

#include "core/DialogPrompt.h"

#include <QRegularExpression>

namespace {

Prompt* installedPrompt = nullptr;

} // namespace

QString FileRequest::nameFilters() const
{
    // Matches a trailing "(…)" on a label so that the masks are not shown twice.
    static const QRegularExpression shownMasks(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in label and masks pairs; a trailing label without masks is dropped. For
    // example, "所有文件(*.*)|*.*" gives "所有文件(*)", and "a|*.kpj;*.bak" gives "a(*.kpj *.bak)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << (mask.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*")
                                                              : mask.trimmed());
        // The masks are shown once, in the toolkit's form: "工程文件(*.kpj)" stays as it is,
        // not "工程文件(*.kpj) (*.kpj)".
        QString name = parts.at(i);
        name.remove(shownMasks);
        filters << name + QLatin1Char('(') + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

Prompt& Prompt::current()
{
    static DialogPrompt dialogs;
    return installedPrompt ? *installedPrompt : dialogs;
}

Prompt* Prompt::install(Prompt* prompt)
{
    // Only the pointer is swapped; neither prompt is owned or deleted here.
    Prompt* previous = installedPrompt;
    installedPrompt = prompt;
    return previous;
}
