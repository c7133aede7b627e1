/*
 * Builds a small form and runs PrintPreparation::PrepareForPrint on it with a lookup for one
 * property name. The checks are that coloured label cells become read-only with their background
 * removed, input cells stay editable, the property cell is filled from the lookup, and the print
 * scale set on the form is kept.
 */
#include "core/CellNoteProps.h"
#include "navigator/PrintPreparation.h"
#include "platform/cell/CellDocument.h"

#include <gtest/gtest.h>

namespace {

// A label (coloured), an input cell, a label that prints anyway and an input cell that
// never prints.
CellDocument& form(CellDocument& doc)
{
    // Row 0 holds the four cells described above. Row 1 holds only the property-named cell at
    // column 1, which PrepareForPrint is expected to fill.
    doc.SetCols(4, 0);
    doc.SetRows(2, 0);
    // The grey index colours the two label cells, and the test later expects a label's background
    // to read -1 after preparation.
    const int grey = doc.FindColorIndex(qRgb(0xC0, 0xC0, 0xC0), 1);
    doc.S(0, 0, 0, QStringLiteral("部位"));
    doc.SetCellBackColor(0, 0, 0, grey);
    doc.S(1, 0, 0, QStringLiteral("一层"));
    doc.S(2, 0, 0, QStringLiteral("编号"));
    doc.SetCellBackColor(2, 0, 0, grey);
    CellNoteProps::SetCellNoteValue(doc, 0, 2, 0, QStringLiteral("PrintVisible"),
                                    QStringLiteral("2"));
    doc.S(3, 0, 0, QStringLiteral("内部"));
    CellNoteProps::SetCellNoteValue(doc, 0, 3, 0, QStringLiteral("PrintVisible"),
                                    QStringLiteral("3"));
    CellNoteProps::SetCellPropertyName(doc, 0, 1, 1, QStringLiteral("工程名称"));
    doc.PrintSetMargin(250, 200, 240, 190);
    doc.PrintSetScale(0.97);
    return doc;
}

TEST(PrintPreparation, PrintMakesLabelsReadOnlyAndFillsProperties)
{
    CellDocument doc;
    // The lookup answers only the one property name on the form and returns an empty string for
    // any other name.
    PrintPreparation::PrepareForPrint(form(doc), [](const QString& name) {
        return name == QStringLiteral("工程名称") ? QStringLiteral("一号楼") : QString();
    });
    EXPECT_TRUE(CellNoteProps::IsReadOnlyCell(doc, 0, 0, 0));
    EXPECT_EQ(doc.GetCellBackColor(0, 0, 0), -1);
    EXPECT_FALSE(CellNoteProps::IsReadOnlyCell(doc, 0, 1, 0));
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("一号楼"));
    // The print setup stays the document's own.
    EXPECT_DOUBLE_EQ(doc.PrintGetScale(), 0.97);
}

} // namespace
