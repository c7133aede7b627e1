#include "core/Prompt.h"

#include "core/DialogPrompt.h"

namespace {

Prompt* installed = nullptr;

} // namespace

QString FileRequest::nameFilters() const
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << (mask.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*")
                                                              : mask.trimmed());
        filters << parts.at(i) + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

Prompt& Prompt::current()
{
    static DialogPrompt dialogs;
    return installed ? *installed : dialogs;
}

Prompt* Prompt::install(Prompt* prompt)
{
    Prompt* previous = installed;
    installed = prompt;
    return previous;
}
