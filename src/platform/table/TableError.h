#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error of the table engine: a missing table or field, a damaged file, a refused write.
// The text is readable by the user as it stands.
class TableError : public std::exception
{
public:
    explicit TableError(const QString& text);
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};
