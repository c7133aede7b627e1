/*
 * Keeps the lines as a plain string list and splits each one on demand at its first "=", so edits
 * only replace, append or remove whole lines and never reorder the rest.
 */
#include "core/NameValueList.h"

// A trailing line break adds no empty last line, but blank lines inside are kept: "a\r\n\r\nb"
// gives "a", "" and "b", while "a\n" gives just "a".
NameValueList NameValueList::fromText(const QString& text)
{
    NameValueList list;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        list.items.append(text.mid(start, end - start));
        // CR directly followed by LF counts as one break; a lone CR or a lone LF ends a line by
        // itself.
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return list;
}

QString NameValueList::toText() const
{
    QString out;
    for (const QString& line : items) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

bool NameValueList::isValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('=')) && isValidValue(name);
}

bool NameValueList::isValidValue(const QString& value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

QString NameValueList::nameOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString NameValueList::valueOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int NameValueList::indexOf(const QString& name) const
{
    for (int i = 0; i < items.size(); ++i) {
        const QString& line = items[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the text before the first "=" is compared, so text after it never matches, and
        // lines without "=" are skipped.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString NameValueList::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : valueOf(items[i]);
}

bool NameValueList::setValue(const QString& name, const QString& value)
{
    if (!isValidName(name) || !isValidValue(value))
        return false;
    const int i = indexOf(name);
    // An empty value for a name that has no line still returns true, having changed nothing.
    if (value.isEmpty()) {
        if (i >= 0)
            items.removeAt(i);
        return true;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (i >= 0)
        items[i] = line;
    else
        items.append(line);
    return true;
}

bool NameValueList::append(const QString& name, const QString& value)
{
    if (!isValidName(name) || !isValidValue(value))
        return false;
    items.append(name + QLatin1Char('=') + value);
    return true;
}

bool NameValueList::remove(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    items.removeAt(i);
    return true;
}
