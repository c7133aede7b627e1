#pragma once

#include <QString>
#include <stdexcept>

// A start of the program that cannot go on; the text tells the user why.
class StartupError : public std::runtime_error
{
public:
    explicit StartupError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
