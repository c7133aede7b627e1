/*
 * Turns a property entry to and from GB18030 text of name=value lines. toBytes writes parent,
 * origin and title, each key in its shortest round-trip form and the title stripped of line
 * breaks. parse splits the text into lines, finds each name without regard to case and checks keys
 * and title against the limits.
 */
#include "navigator/ExchangeProperty.h"

#include "platform/text/Gb18030.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// The value of the first line named name (without regard to case); null when missing.
QString valueOf(const QStringList& lines, const QString& name)
{
    // Only the first matching line counts and case is ignored, so "Title=" serves for title; a
    // missing name gives a null string.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : lines) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return QString();
}

std::optional<double> keyOf(const QStringList& lines, const QString& name)
{
    bool ok = false;
    const double value = valueOf(lines, name).trimmed().toDouble(&ok);
    // Non-numbers, missing lines and infinite or NaN values all count as unreadable.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString ExchangeProperty::keyText(double key)
{
    return QString::number(key, 'g', QLocale::FloatingPointShortest);
}

QString ExchangeProperty::cleanTitle(const QString& title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        // Control characters such as CR, LF and tab, and the Unicode line and paragraph
        // separators, are dropped so the title stays on its one line when written.
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator)
            out.append(c);
    }
    return out.trimmed();
}

QByteArray ExchangeProperty::toBytes() const
{
    const QString text = QStringLiteral("parent=") + keyText(parent) + QStringLiteral("\r\n") +
                         QStringLiteral("origin=") + keyText(origin) + QStringLiteral("\r\n") +
                         QStringLiteral("title=") + cleanTitle(title) + QStringLiteral("\r\n");
    const std::string legacy = Gb18030::fromUtf8(text.toStdString());
    return QByteArray(legacy.data(), qsizetype(legacy.size()));
}

std::optional<ExchangeProperty> ExchangeProperty::parse(const QByteArray& bytes, QString* reason,
                                                        bool keysRequired)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // The size is checked before decoding, so an oversized entry is never converted.
    if (bytes.size() > maxBytes)
        return fail(QStringLiteral("属性项太大。"));
    const QString text = QString::fromStdString(
        Gb18030::toUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Stripping a trailing CR makes CR LF and bare LF line ends read alike.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    ExchangeProperty property;
    const std::optional<double> parent = keyOf(lines, QStringLiteral("parent"));
    const std::optional<double> origin = keyOf(lines, QStringLiteral("origin"));
    if (keysRequired && (!parent || !origin))
        return fail(QStringLiteral("属性项中的节点号不是有效的数字。"));
    property.parent = parent.value_or(0);
    property.origin = origin.value_or(0);
    property.title = cleanTitle(valueOf(lines, QStringLiteral("title")));
    if (property.title.isEmpty())
        return fail(QStringLiteral("属性项中没有标题。"));
    // The length counts UTF-16 code units of the cleaned title.
    if (property.title.size() > maxTitle)
        return fail(QStringLiteral("标题超过%1个字符。").arg(maxTitle));
    return property;
}
