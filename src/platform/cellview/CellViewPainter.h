#pragma once

#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>

#include <memory>

class CellAxis;
class CellDocument;
class CellPainter;
class QPainter;

// Paints the view of one sheet: the cells with their page breaks, the selection and the
// row and column headings, inside the rectangles the view asks for.
class CellViewPainter
{
public:
    // What the view shows, in its viewport's coordinates.
    struct Frame
    {
        int sheet = 0;
        // The cells' part of the viewport (headings left and above it).
        QRect area;
        // Where the sheet's top left cell starts (scrolled).
        QPoint origin;
        const CellAxis* cols = nullptr;
        const CellAxis* rows = nullptr;
        // The selection in cells, and on screen; the current cell's merged area on screen.
        bool hasCurrent = false;
        QRect selection;
        QRect selectionRect;
        QRect currentRect;
        QPalette palette;
        QFont font;
    };

    explicit CellViewPainter(const CellDocument& document);
    ~CellViewPainter();

    // Paints one dirty rectangle; nothing outside it changes.
    void paint(QPainter& painter, const QRect& dirty, const Frame& frame) const;

private:
    void paintCells(QPainter& painter, const Frame& frame, int col1, int row1, int col2,
                    int row2) const;
    void paintSelection(QPainter& painter, const Frame& frame) const;
    void paintHeadings(QPainter& painter, const Frame& frame, int col1, int row1, int col2,
                       int row2) const;

    const CellDocument& doc;
    // Kept for its picture cache.
    std::unique_ptr<CellPainter> cellPainter;
};
