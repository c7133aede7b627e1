/*
 * Converts texts between Unicode and GB18030 bytes for fixed-size fields, cutting only between
 * whole characters. Encode and Decode both trim through WholeCharacters, and Fit sends the text
 * through Encode and back to show what a field will keep.
 */
#include "drawing/LegacyField.h"

#include "platform/text/Gb18030.h"

#include <string>

int LegacyField::WholeCharacters(const QByteArray& bytes, int maxBytes)
{
    int at = 0;
    while (at < bytes.size()) {
        const auto lead = uchar(bytes[at]);
        int length = 1;
        // A byte from 0x81 to 0xFE leads a character: four bytes if a digit 0x30–0x39 follows, two
        // otherwise; other bytes stand alone. Bytes 41 B0 A1 with maxBytes 3 keep all 3; with
        // maxBytes 2 they keep 1.
        if (lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size()) {
            const auto next = uchar(bytes[at + 1]);
            length = next >= 0x30 && next <= 0x39 ? 4 : 2;
        }
        // A lead byte that is the very last byte counts as a one-byte character.
        if (at + length > maxBytes || at + length > bytes.size())
            break;
        at += length;
    }
    return at;
}

QByteArray LegacyField::Encode(const QString& text, int maxBytes)
{
    const std::string legacy = Gb18030::fromUtf8(text.toStdString());
    const QByteArray bytes(legacy.data(), qsizetype(legacy.size()));
    if (bytes.size() <= maxBytes)
        return bytes;
    return bytes.left(WholeCharacters(bytes, maxBytes));
}

QString LegacyField::Fit(const QString& text, int maxBytes)
{
    const QByteArray bytes = Encode(text, maxBytes);
    return QString::fromStdString(
        Gb18030::toUtf8(std::string_view(bytes.data(), size_t(bytes.size()))));
}

QString LegacyField::Decode(const QByteArray& field, int maxBytes)
{
    qsizetype end = field.indexOf('\0');
    QByteArray bytes = end >= 0 ? field.left(end) : field;
    // A field without a terminating zero, or with a run longer than the field, is cut to whole
    // characters.
    if (end < 0 || bytes.size() > maxBytes)
        bytes = bytes.left(WholeCharacters(bytes, maxBytes));
    return QString::fromStdString(
        Gb18030::toUtf8(std::string_view(bytes.data(), size_t(bytes.size()))));
}
