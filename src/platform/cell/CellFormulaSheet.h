#pragma once

#include "platform/formula/FormulaSheet.h"

class CellSheet;

// A CellSheet as the formula engine sees it: texts in, computed values out.
class CellFormulaSheet : public FormulaSheet
{
public:
    explicit CellFormulaSheet(CellSheet& sheet) : target(sheet) {}

    int columnCount() const override;
    int rowCount() const override;
    QString cellText(int col, int row) const override;
    void setCellValue(int col, int row, const QString& value) override;
    QPoint mergeAnchor(int col, int row) const override;
    bool hasMerges() const override;
    QList<QPoint> formulaCells() const override;

private:
    CellSheet& target;
};
