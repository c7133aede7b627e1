// The cost of the worksheet's undo history on a large sheet: a value typed with Enter on a
// filled sheet of 50 x 5,000 cells against the same on 50 x 30 (the ratio shows what the
// sheet's size adds), the memory 200 column-width drags keep, and the time of one undo.
#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellEditor.h"
#include "platform/cellview/TCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUndoStack>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCols = 50;
constexpr int kBigRows = 5000;
constexpr int kSmallRows = 30;
// This is the number of entries typed on each sheet. The same number of undos follows on the large
// one.
constexpr int kEntries = 40;
constexpr int kWidthSteps = 200;

void fill(CellDocument& doc, int rows)
{
    doc.SetCols(kCols, 0);
    doc.SetRows(rows, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c)
            doc.SetCellString(c, r, 0, QStringLiteral("测点%1-%2").arg(r + 1).arg(c + 1));
    // The fill is marked unmodified.
    doc.SetModified(false);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An empty list returns 0. widthUndos can be empty if no undo is available.
    return values.empty() ? 0 : values[values.size() / 2];
}

void key(QWidget* target, int k, const QString& text = QString())
{
    // Press and release are delivered synchronously through sendEvent, so their handling falls
    // inside the caller's timer.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Milliseconds of typing one digit into the current cell and pressing Enter.
double timedEntry(TCell& cell, int col, int row, int digit)
{
    // Moving to the cell happens before the timer starts, so only typing and Enter are measured.
    cell.MoveToCell(col, row);
    QElapsedTimer timer;
    timer.start();
    // The digit goes to the sheet widget and Return goes to its editor.
    key(&cell, Qt::Key_0 + digit, QString::number(digit));
    key(cell.editor(), Qt::Key_Return);
    return timer.nsecsElapsed() / 1e6;
}

std::vector<double> entries(TCell& cell, int rows)
{
    std::vector<double> times;
    for (int i = 0; i < kEntries; ++i)
        times.push_back(timedEntry(cell, i % kCols, (i * 7) % rows, i % 10));
    return times;
}

void mouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    // The event's button is always LeftButton, while buttons carries the held state. On release,
    // buttons is NoButton.
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags the right border of column col's heading by dx pixels.
void dragColumnBorder(TCell& cell, int col, int dx)
{
    const QRect rect = cell.cellRect(col, 0);
    // The point is one pixel right of column col's cell rect, 4 px above its top edge, mapped from
    // the sheet widget into its viewport.
    const QPoint border = cell.viewport()->mapFrom(&cell, QPoint(rect.right() + 1, rect.top() - 4));
    QWidget* port = cell.viewport();
    mouse(port, QEvent::MouseButtonPress, border, Qt::LeftButton);
    mouse(port, QEvent::MouseMove, border + QPoint(dx, 0), Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, border + QPoint(dx, 0), Qt::NoButton);
}

double heapMegabytes()
{
    // Freed memory is trimmed before reading the bytes in use, so the before/after difference
    // shows what the drags keep allocated.
    malloc_trim(0);
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TCell small;
    fill(*small.document(), kSmallRows);
    small.resize(1280, 800);
    small.show();
    TCell big;
    fill(*big.document(), kBigRows);
    big.resize(1280, 800);
    big.show();
    // Pending events are processed so both shown sheets are laid out before any timing.
    QApplication::processEvents();

    const double smallEnter = median(entries(small, kSmallRows));
    const double bigEnter = median(entries(big, kBigRows));
    std::printf(
        "Enter on a filled sheet of %d x %d: %.3f ms, of %d x %d: %.3f ms (medians of %d)\n", kCols,
        kSmallRows, smallEnter, kCols, kBigRows, bigEnter, kEntries);
    std::printf("ratio large/small %.2f (goal <= 2)\n",
                smallEnter > 0 ? bigEnter / smallEnter : 0.0);

    std::vector<double> undos;
    // This makes as many undos on the large sheet as entries were typed on it.
    for (int i = 0; i < kEntries; ++i) {
        QElapsedTimer timer;
        timer.start();
        big.Undo();
        undos.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("undo of one entry on %d x %d: %.3f ms (median of %d, goal <= 10)\n", kCols,
                kBigRows, median(undos), kEntries);

    // Width steps: fresh history, then 200 drags of the border of column B.
    big.EnableUndo(0);
    big.EnableUndo(1);
    const double heapBefore = heapMegabytes();
    for (int i = 0; i < kWidthSteps; ++i)
        dragColumnBorder(big, 1, i % 2 == 0 ? 5 : -3);
    const double heapAfter = heapMegabytes();
    // Steps are counted on the undo stack, and the exit code is 1 unless all 200 drags recorded
    // one.
    const int steps = big.undoStack()->count();
    std::printf("%d column-width steps on %d x %d: %.2f MB held (goal <= 50 MB)\n", steps, kCols,
                kBigRows, heapAfter - heapBefore);
    std::vector<double> widthUndos;
    // At most 20 undos are made, stopping early once no undo is left.
    for (int i = 0; i < 20 && big.GetUndoState(); ++i) {
        QElapsedTimer timer;
        timer.start();
        big.Undo();
        widthUndos.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("undo of one width step: %.3f ms (median of %zu, goal <= 10)\n", median(widthUndos),
                widthUndos.size());
    return steps == kWidthSteps ? 0 : 1;
}
