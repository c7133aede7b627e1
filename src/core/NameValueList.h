#pragma once

#include <QString>
#include <QStringList>

// A list of name=value lines: the small key/value store of notes, properties and
// settings sections. The name is the text before the first "=", the value everything
// after it; lines without "=" are kept but match no name. Names match without regard to
// letter case and the first matching line wins.
class NameValueList
{
public:
    NameValueList() = default;
    explicit NameValueList(const QStringList& lines) : items(lines) {}

    // Splits at CR, LF or CR LF.
    static NameValueList fromText(const QString& text);
    // Every line followed by CR LF; an empty list gives "".
    QString toText() const;

    // Whether a name or value can be stored without changing the lines: no CR or LF,
    // and for a name no "=" and not empty.
    static bool isValidName(const QString& name);
    static bool isValidValue(const QString& value);

    // The index of the first line with this name, or -1.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The value of the first line with this name; "" when missing.
    QString value(const QString& name) const;
    // Replaces the first line with this name (spelled as passed) or appends one; an empty
    // value removes the line instead. False, and nothing changed, for a name or value that
    // would break the lines.
    bool setValue(const QString& name, const QString& value);
    // Appends name=value even when value is empty. False as for setValue.
    bool append(const QString& name, const QString& value);
    // Deletes the first line with this name; false when there was none.
    bool remove(const QString& name);

    // The name / value part of a line.
    static QString nameOf(const QString& line);
    static QString valueOf(const QString& line);

    const QStringList& lines() const { return items; }
    int count() const { return int(items.size()); }
    bool isEmpty() const { return items.isEmpty(); }

private:
    QStringList items;
};
