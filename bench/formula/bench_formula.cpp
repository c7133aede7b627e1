// Recalculation of a worksheet-sized sheet (60 x 20 plain values, a few formulas), next to
// a plain scan of the same texts as the reference.
#include "platform/formula/FormulaEngine.h"
#include "platform/formula/FormulaSheet.h"

#include <QElapsedTimer>
#include <QVector>
#include <cstdio>

namespace {

// In-memory sheet holding texts row-major; setCellValue ignores the position and keeps only the
// last value, so the texts, formulas included, stay the same for every calculateAll.
class GridSheet : public FormulaSheet
{
public:
    GridSheet(int cols, int rows) : cols(cols), rows(rows), texts(cols * rows) {}
    // Row-major index: with 20 columns, (19, 59) gives 59 * 20 + 19 = 1199, the last of 1200
    // slots.
    QString& at(int col, int row) { return texts[row * cols + col]; }
    int columnCount() const override { return cols; }
    int rowCount() const override { return rows; }
    QString cellText(int col, int row) const override { return texts[row * cols + col]; }
    void setCellValue(int, int, const QString& value) override { last = value; }
    QString last;

private:
    int cols;
    int rows;
    QVector<QString> texts;
};

} // namespace

int main()
{
    GridSheet sheet(20, 60);
    for (int row = 0; row < 60; ++row) {
        for (int col = 0; col < 20; ++col)
            sheet.at(col, row) = row % 3 ? QString::number(row * 20 + col) : QStringLiteral("合格");
    }
    sheet.at(19, 59) = QStringLiteral("=SUM(A1:S59)");
    sheet.at(18, 59) = QStringLiteral("=AVERAGE(A2:A59)");
    sheet.at(17, 59) = QStringLiteral("=IF(T60>1000,ROUND(S60,2),\"不合格\")");
    sheet.at(16, 59) = QStringLiteral("=COUNTA(A1:P60)&\"项\"");
    sheet.at(15, 59) = QStringLiteral("=MAX(A1:O60)-MIN(A1:O60)");

    const int runs = 2000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        FormulaEngine::calculateAll(sheet);
    // Microseconds per full recalculation.
    const double calc = double(timer.nsecsElapsed()) / runs / 1000.0;

    timer.restart();
    // Summing the lengths and printing them keeps the scan's work observable.
    qsizetype chars = 0;
    for (int i = 0; i < runs; ++i) {
        for (int row = 0; row < 60; ++row) {
            for (int col = 0; col < 20; ++col)
                chars += sheet.cellText(col, row).size();
        }
    }
    const double scan = double(timer.nsecsElapsed()) / runs / 1000.0;
    std::printf("calculateAll 60x20, 5 formulas: %.1f us   reference scan of all texts: %.1f us   "
                "ratio %.1f   (%lld chars, last %s)\n",
                calc, scan, calc / scan, static_cast<long long>(chars), qPrintable(sheet.last));
    return 0;
}
