#include "platform/cell/CellDocument.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace {

template <typename T>
void put(QByteArray& out, T v)
{
    const T le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

// The input as the body of an unprotected file, so that the body reader sees bytes that
// the checksum of the compressed stream would otherwise stop.
QByteArray wrapAsBody(const QByteArray& body)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray compressed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1) != Z_OK)
        return QByteArray();
    compressed.resize(qsizetype(size));
    QByteArray file("TOLVCLL\x1a", 8);
    put<quint16>(file, 1);
    put<quint16>(file, 0);
    put<quint32>(file, 0);
    put<quint64>(file, quint64(body.size()));
    put<quint64>(file, quint64(compressed.size()));
    file.append(compressed);
    return file;
}

void exercise(const QByteArray& bytes)
{
    for (const QString& password : {QString(), QStringLiteral("pw")}) {
        CellDocument doc;
        if (!doc.openData(bytes, password))
            continue;
        for (int s = 0; s < doc.GetTotalSheets(); ++s) {
            const CellSheet* sheet = doc.sheet(s);
            for (const auto& [key, cell] : sheet->cells()) {
                const int col = CellSheet::colOf(key);
                const int row = CellSheet::rowOf(key);
                doc.GetCellString(col, row, s);
                int c1, r1, c2, r2;
                doc.GetMergeRange(col, row, s, c1, r1, c2, r2);
                doc.GetFontName(doc.GetCellFont(col, row, s));
                doc.GetColor(doc.GetCellBackColor(col, row, s));
            }
            doc.InsertRow(0, 1, s);
            doc.DeleteCol(0, 1, s);
        }
        doc.CalculateAll();
        doc.saveData();
    }
}

} // namespace

// Opens arbitrary bytes as a .cll file and as the body of one, with and without a
// password, and reads every cell of what opened.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    exercise(bytes);
    exercise(wrapAsBody(bytes));
    return 0;
}
