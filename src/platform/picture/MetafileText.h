#pragma once

#include <QByteArray>
#include <QString>

// 8-bit texts of metafile text records, decoded by the character set of the selected font.
class MetafileText
{
public:
    // ANSI_CHARSET (0) is Latin-1; every other set is read as GB18030, the code page the
    // program's pictures were made on.
    static QString decode(const QByteArray& bytes, int charset);
    // The reverse: GB18030 bytes, and the character set to put in the font.
    static QByteArray encode(const QString& text, int* charset);
};
