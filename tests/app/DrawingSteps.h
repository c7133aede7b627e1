#pragma once

#include "drawing/TFormDraw.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// Steps of 即时作图 as a clerk takes them: drawing a line into a cell and finding cells to
// draw into.

inline bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Draws a thick red line across the middle of the canvas with the line tool, then leaves
// with 保存退出.
inline int drawAcrossAndSave(TFormDraw& form)
{
    TOpenGLPanel* canvas = form.Canvas();
    canvas->Pen.Color = 0x0000FF;
    QTest::mouseClick(form.btnLine4, Qt::LeftButton);
    QTest::mouseClick(form.btnLine, Qt::LeftButton);
    const QPoint from(10, canvas->height() / 2);
    const QPoint to(canvas->width() - 10, from.y());
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QTest::mouseClick(form.btnSaveExit, Qt::LeftButton);
    return form.result();
}

// Runs 即时作图 from the cell menu on (col, row) with step working the form.
inline void drawInto(TformDocument& window, int col, int row,
                     const std::function<int(TFormDraw&)>& step)
{
    window.docCell->MoveToCell(col, row);
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& dialog) {
        auto* form = qobject_cast<TFormDraw*>(&dialog);
        if (!form) {
            ADD_FAILURE() << "not the drawing form";
            return 0;
        }
        return step(*form);
    });
    window.docCellMenuCommand(1211);
}

// The first count empty cells that are not merged, from the third row down.
inline QList<QPoint> plainCells(TformDocument& window, int count)
{
    QList<QPoint> found;
    CellDocument& doc = *window.docCell->document();
    for (int row = 2; row < doc.GetRows(0) && found.size() < count; ++row) {
        for (int col = 1; col < doc.GetCols(0) && found.size() < count; ++col) {
            window.docCell->MoveToCell(col, row);
            if (window.docCell->GetCurrentCol() == col && window.docCell->GetCurrentRow() == row &&
                doc.GetCellString(col, row, 0).isEmpty() &&
                window.docCell->cellRect(col, row).width() >= 30)
                found << QPoint(col, row);
        }
    }
    return found;
}

inline QByteArray pictureOf(TformDocument& window, int col, int row)
{
    CellDocument& doc = *window.docCell->document();
    const int index = doc.GetCellImageIndex(col, row, 0);
    return index >= 0 ? doc.book().pictures[size_t(index)].data : QByteArray();
}
