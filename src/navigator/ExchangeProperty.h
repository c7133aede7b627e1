#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The "property" entry of an exported worksheet or template: the node's parent key, its
// template key and its title, one "name=value" line each, ended by CR LF, in GB18030.
struct ExchangeProperty
{
    // Larger entries are refused before they are read.
    static constexpr qint64 maxBytes = 64 * 1024;
    static constexpr int maxTitle = 120;

    double parent = 0;
    double origin = 0;
    QString title;

    QByteArray toBytes() const;
    // Empty, with the reason, unless the title is usable and, with keysRequired, both keys are
    // finite numbers. Without keysRequired (a template, whose import reads only the title) a
    // missing or unreadable key reads as 0.
    static std::optional<ExchangeProperty> parse(const QByteArray& bytes, QString* reason,
                                                 bool keysRequired = true);
    // The shortest text that reads back as the same double.
    static QString keyText(double key);
    // Without control characters, trimmed.
    static QString cleanTitle(const QString& title);
};
