// Inserting and deleting a row at the top of a 500 x 50 sheet, each with its undo, through
// the spreadsheet widget: a sheet with 5,000 formulas against the same sheet without them,
// in the same run. Prints the median time of a round and the ratio (goal: at most 2).
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr int kCols = 50;
constexpr int kRounds = 15;

void fill(CellDocument& doc, bool formulas)
{
    doc.SetCols(kCols, 0);
    doc.SetRows(kRows, 0);
    int written = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // Every fifth cell from row 1 on holds a formula over the cells above it.
            if (formulas && r > 0 && c % 5 == 4 && written < 5000) {
                doc.SetCellString(c, r, 0, QStringLiteral("=SUM(A%1:D%1)+%2").arg(r).arg(c));
                ++written;
            } else {
                doc.SetCellString(c, r, 0, QString::number((r * 7 + c * 3) % 100));
            }
        }
    }
}

double medianRound(TCell& cell)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        cell.InsertRow(0, 1, 0);
        cell.document()->GetCellString(kCols - 1, kRows - 1, 0);
        cell.Undo();
        cell.DeleteRow(0, 1, 0);
        cell.document()->GetCellString(kCols - 1, kRows - 2, 0);
        cell.Undo();
        cell.document()->GetCellString(kCols - 1, kRows - 1, 0);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TCell plain;
    fill(*plain.document(), false);
    TCell withFormulas;
    fill(*withFormulas.document(), true);
    const double base = medianRound(plain);
    const double formulas = medianRound(withFormulas);
    std::printf("insert+undo+delete+undo of a row, 500x50 sheet (median of %d)\n", kRounds);
    std::printf("  without formulas: %8.2f ms\n", base);
    std::printf("  5000 formulas:    %8.2f ms\n", formulas);
    std::printf("  ratio:            %8.2f (goal <= 2)\n", formulas / base);
    return 0;
}
