/*
 * Converts the 8-bit text of metafile records to and from QString. Character set 0 is read as
 * Latin-1, and every other set goes through the GB18030 converter.
 */
#include "platform/picture/MetafileText.h"

#include "platform/text/Gb18030.h"

#include <string>

QString MetafileText::decode(const QByteArray& bytes, int charset)
{
    if (charset == 0)
        return QString::fromLatin1(bytes);
    return QString::fromStdString(
        Gb18030::toUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

QByteArray MetafileText::encode(const QString& text, int* charset)
{
    // The flag only chooses the character set; the bytes always go through GB18030, which leaves
    // ASCII unchanged.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (charset)
        *charset = ascii ? 0 : 134; // GB2312_CHARSET
    const std::string bytes = Gb18030::fromUtf8(text.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
