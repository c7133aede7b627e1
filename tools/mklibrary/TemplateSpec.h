#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One cell of a template as its source describes it; positions count from 0.
struct TemplateCell
{
    enum class Align { Center, Left, Right };

    int col = 0;
    int row = 0;
    int colSpan = 1;
    int rowSpan = 1;
    QString text;
    // Labels are coloured and become read-only in a worksheet; the rest is writable.
    bool label = true;
    bool bordered = true;
    bool bold = false;
    bool small = false;
    bool title = false;
    bool top = false;
    Align align = Align::Center;
    // name=value lines of the cell's note.
    QStringList note;
    // A drop-down cell: its own items, extended by the list its note names (DropDownList).
    bool dropDown = false;
    QStringList items;
    bool checkBox = false;
};

struct TemplateSheet
{
    QString label;
    bool landscape = false;
    QList<int> colWidths;
    QList<int> rowHeights;
    QList<TemplateCell> cells;

    int cols() const { return int(colWidths.size()); }
    int rows() const { return int(rowHeights.size()); }
    // The cell that starts at (col, row), or null.
    const TemplateCell* cellAt(int col, int row) const;
    // The cell whose area holds (col, row), or null.
    const TemplateCell* cellCovering(int col, int row) const;
};

struct TemplateSpec
{
    QString name;
    QString tips;
    QList<TemplateSheet> sheets;
};
