#include "platform/cell/CellDocument.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Opens arbitrary bytes as a .cll file, with and without a password, and reads every cell
// of what opened.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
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
        doc.saveData();
    }
    return 0;
}
