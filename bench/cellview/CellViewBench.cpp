// Repaint of a maximised spreadsheet view while scrolling: TCell against a QTableView that
// shows the same texts, in the same run. Prints the median paint time of both and the ratio.
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// 10 sheets × 40 steps give 400 timed repaints for each view.
constexpr int kSheets = 10;
constexpr int kRows = 500;
constexpr int kCols = 50;
constexpr int kStepsPerSheet = 40;

QString textAt(int sheet, int col, int row)
{
    // (col + row) % 4 picks one of four kinds of text, so neighbouring cells differ.
    switch ((col + row) % 4) {
    case 0:
        return QStringLiteral("测点%1-%2").arg(row + 1).arg(col + 1);
    case 1:
        // (row * 7 + col * 3 + sheet) % 100 / 10.0 lies in 0.0 to 9.9, so the text runs from 10.0
        // to 19.9 with one decimal.
        return QString::number(10.0 + (row * 7 + col * 3 + sheet) % 100 / 10.0, 'f', 1);
    case 2:
        return QStringLiteral("合格");
    default:
        return QStringLiteral("C30混凝土");
    }
}

void fill(CellDocument& doc)
{
    // The loop below fills sheets 0 to kSheets − 1, and they must exist first.
    doc.InsertSheet(1, kSheets - 1);
    for (int s = 0; s < kSheets; ++s) {
        doc.SetCols(kCols, s);
        doc.SetRows(kRows, s);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                doc.SetCellString(c, r, s, textAt(s, c, r));
    }
    doc.SetCurSheet(0);
}

std::unique_ptr<QStandardItemModel> model(int sheet)
{
    // One model per sheet is built ahead of time, so switching sheets in the table swaps models
    // without rebuilding them inside the timed loop.
    auto m = std::make_unique<QStandardItemModel>(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            m->setItem(r, c, new QStandardItem(textAt(sheet, c, r)));
    return m;
}

// With an even count this takes the upper of the two middle values; an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds of one synchronous repaint of the whole viewport.
double timedRepaint(QWidget* viewport)
{
    QElapsedTimer timer;
    timer.start();
    // repaint() paints synchronously, unlike update(), so the elapsed time covers the whole paint.
    viewport->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Only an unset platform is forced offscreen, so the bench can still run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TCell cell;
    fill(*cell.document());
    cell.resize(1920, 1080);
    cell.show();

    std::vector<std::unique_ptr<QStandardItemModel>> models;
    for (int s = 0; s < kSheets; ++s)
        models.push_back(model(s));
    QTableView table;
    table.resize(1920, 1080);
    // The same column widths and row heights as the sheet.
    table.horizontalHeader()->setDefaultSectionSize(CellSheet::kDefaultColWidth);
    table.verticalHeader()->setDefaultSectionSize(CellSheet::kDefaultRowHeight);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.setModel(models[0].get());
    table.show();
    // Lets both windows lay out and paint once before anything is timed.
    QApplication::processEvents();

    std::vector<double> cellTimes;
    std::vector<double> tableTimes;
    for (int s = 0; s < kSheets; ++s) {
        cell.document()->SetCurSheet(s);
        table.setModel(models[size_t(s)].get());
        // Handles the events from the sheet and model switch, so their repaint is not counted in
        // the first step.
        QApplication::processEvents();
        for (int step = 0; step < kStepsPerSheet; ++step) {
            // Smooth scrolling: pixel steps down, now and then sideways.
            const int y = step * 211;
            const int x = (step / 10) * 300;
            cell.verticalScrollBar()->setValue(y);
            cell.horizontalScrollBar()->setValue(x);
            // The table scrolls by items here, so the pixel positions are turned into row and
            // column indexes using the default section sizes.
            table.verticalScrollBar()->setValue(y / CellSheet::kDefaultRowHeight);
            table.horizontalScrollBar()->setValue(x / CellSheet::kDefaultColWidth);
            cellTimes.push_back(timedRepaint(cell.viewport()));
            tableTimes.push_back(timedRepaint(table.viewport()));
        }
    }
    // Wheel-like steps of 20 pixels: only the uncovered strip is painted again.
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    std::vector<double> cellSteps;
    std::vector<double> tableSteps;
    // Times setting the value plus processing the events that follow, which includes the scroll
    // and the repaint it triggers.
    auto step = [](QAbstractScrollArea& view, int value) {
        QElapsedTimer timer;
        timer.start();
        view.verticalScrollBar()->setValue(value);
        QApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    };
    // Both views start from the top, and pending events are flushed before timing.
    cell.verticalScrollBar()->setValue(0);
    table.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    // 200 steps of 20 px take both views down to 4000 pixels.
    for (int i = 1; i <= 200; ++i) {
        cellSteps.push_back(step(cell, i * 20));
        tableSteps.push_back(step(table, i * 20));
    }

    const double cellMedian = median(cellTimes);
    const double tableMedian = median(tableTimes);
    std::printf("view 1920x1080, %d sheets of %d rows x %d columns, %zu repaints each\n", kSheets,
                kRows, kCols, cellTimes.size());
    std::printf("TCell       median paint %.2f ms\n", cellMedian);
    std::printf("QTableView  median paint %.2f ms\n", tableMedian);
    // The guard avoids dividing by a zero median.
    std::printf("ratio TCell/QTableView %.2f (target <= 1.5)\n",
                tableMedian > 0 ? cellMedian / tableMedian : 0.0);
    std::printf("scroll step of 20 px: TCell %.2f ms, QTableView %.2f ms (medians)\n",
                median(cellSteps), median(tableSteps));
    return 0;
}
