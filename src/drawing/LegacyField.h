#pragma once

#include <QByteArray>
#include <QString>

// Texts of the drawing file: GB18030 bytes in a fixed-width field ended by a zero byte.
class LegacyField
{
public:
    // The text's bytes, cut on a character boundary to at most `maxBytes`.
    static QByteArray Encode(const QString& text, int maxBytes);
    // The text as it will be stored: what Encode keeps of it.
    static QString Fit(const QString& text, int maxBytes);
    // The bytes up to the first zero; without a zero, the longest run of whole
    // characters of at most `maxBytes`.
    static QString Decode(const QByteArray& field, int maxBytes);

private:
    // The length of the longest prefix of whole GB18030 characters within `maxBytes`.
    static int WholeCharacters(const QByteArray& bytes, int maxBytes);
};
