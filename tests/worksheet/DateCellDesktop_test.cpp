#include "../support/RealDesktop.h"
#include "WorksheetFixture.h"
#include "platform/cellview/TCell.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/SelectionRules.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace {

// The date cell's calendar on a desktop with a window manager, worked with real clicks
// and keys.
class DesktopDateCellTest : public WorksheetFixture
{
protected:
    static constexpr int dateCol = 1;
    static constexpr int dateRow = 7;

    void SetUp() override
    {
        WorksheetFixture::SetUp();
        if (!RealDesktop::here())
            return;
        window = std::make_unique<TformDocument>(nullptr, 1, worksheetPt, project.get());
        ASSERT_TRUE(window->LoadDocument());
        window->setGeometry(60, 60, 800, 600);
        window->show();
        ASSERT_TRUE(RealDesktop::waitExposed(window.get()));
        ASSERT_TRUE(RealDesktop::waitActive(window.get()));
        doc().SetCellNote(dateCol, dateRow, 0, QStringLiteral("name=日期1"));
        calendar = window->inputAids->calPicker;
    }
    void TearDown() override
    {
        if (window) {
            // A double click leaves the cell's entry open; it is not finished into a window
            // that is being destroyed.
            window->docCell->cancelEdit();
            window->SetModified(false);
        }
        window.reset();
        WorksheetFixture::TearDown();
    }

    CellDocument& doc() const { return *window->docCell->document(); }
    QString dateText() const { return doc().GetCellString(dateCol, dateRow, 0); }
    QRect cellOnScreen(int col, int row) const
    {
        const QRect cell = window->docCell->cellRect(col, row);
        return {window->docCell->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QRect calendarOnScreen() const { return {calendar->mapToGlobal(QPoint()), calendar->size()}; }
    // Double-clicks the date cell, as a clerk opens its calendar.
    bool openCalendar()
    {
        RealDesktop::doubleClick(cellOnScreen(dateCol, dateRow).center());
        return RealDesktop::waitFor([this] { return calendar->isVisible(); });
    }
    // Enter on the cell above moves onto the date cell.
    bool enterOntoDateCell()
    {
        window->docCell->MoveToCell(dateCol, dateRow - 1);
        window->docCell->setFocus();
        RealDesktop::key(QStringLiteral("Return"));
        return RealDesktop::waitFor([this] {
            return calendar->isVisible() && window->docCell->GetCurrentRow() == dateRow;
        });
    }
    // A column of the date cell's row whose cell the calendar leaves uncovered.
    int uncoveredColumn() const
    {
        for (int col = dateCol + 1; col < doc().GetCols(0); ++col)
            if (!cellOnScreen(col, dateRow).intersects(calendarOnScreen()))
                return col;
        ADD_FAILURE() << "every cell of the row is covered";
        return dateCol;
    }
    bool currentCellIs(int col, int row) const
    {
        return window->docCell->GetCurrentCol() == col && window->docCell->GetCurrentRow() == row;
    }
    // The day's cell in the calendar's month view (the first one showing that number).
    QPoint dayOnScreen(int day) const
    {
        auto* view = calendar->findChild<QTableView*>();
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const QModelIndex index = view->model()->index(row, col);
                if (index.data().toString() == QString::number(day))
                    return view->viewport()->mapToGlobal(view->visualRect(index).center());
            }
        ADD_FAILURE() << "no day " << day;
        return {};
    }

    std::unique_ptr<TformDocument> window;
    QCalendarWidget* calendar = nullptr;
};

TEST_F(DesktopDateCellTest, TheCalendarOpensBesideTheCellOnItsDateAndEnters)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1024, 768));
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(openCalendar());
    // The double click did not reach the calendar: it shows today's month, uncovered, off
    // the cell and inside the window.
    EXPECT_EQ(calendar->selectedDate(), today);
    EXPECT_EQ(calendar->monthShown(), today.month());
    const QRect shown = calendarOnScreen();
    EXPECT_FALSE(shown.intersects(cellOnScreen(dateCol, dateRow)));
    EXPECT_TRUE(QRect(window->mapToGlobal(QPoint()), window->size()).contains(shown));
    EXPECT_TRUE(calendar->isAncestorOf(QApplication::widgetAt(shown.center())));

    RealDesktop::click(dayOnScreen(13));
    ASSERT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    const QString picked = SelectionRules::FormatPickedDate(QDate(today.year(), today.month(), 13));
    EXPECT_EQ(dateText(), picked);
    // The keys stayed with the sheet.
    EXPECT_TRUE(window->docCell->hasFocus());

    // Reopened on the cell's date, wherever the calendar was last.
    doc().SetCellString(dateCol, dateRow, 0, QStringLiteral("2025年 3月 5日"));
    RealDesktop::click(cellOnScreen(dateCol, dateRow + 2).center());
    ASSERT_TRUE(openCalendar());
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 5));
    EXPECT_EQ(calendar->monthShown(), 3);
}

TEST_F(DesktopDateCellTest, AClickOnAnotherCellClosesTheCalendarAndSelectsThatCell)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1024, 768));
    doc().SetCellString(dateCol, dateRow, 0, QStringLiteral("2026年12月13日"));
    window->SetModified(false);
    ASSERT_TRUE(enterOntoDateCell());
    const int otherCol = uncoveredColumn();
    RealDesktop::click(cellOnScreen(otherCol, dateRow).center());
    ASSERT_TRUE(RealDesktop::waitFor([&] { return currentCellIs(otherCol, dateRow); }))
        << "the click only closed the calendar";
    EXPECT_FALSE(calendar->isVisible());

    // What is typed next goes to the clicked cell.
    RealDesktop::key(QStringLiteral("7"));
    RealDesktop::key(QStringLiteral("Return"));
    ASSERT_TRUE(RealDesktop::waitFor(
        [&] { return doc().GetCellString(otherCol, dateRow, 0) == QStringLiteral("7"); }));
    EXPECT_EQ(dateText(), QStringLiteral("2026年12月13日"));
}

TEST_F(DesktopDateCellTest, KeysTypedWhileItShowsReachTheSheet)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1024, 768));
    doc().SetCellString(dateCol, dateRow, 0, QStringLiteral("2026年12月13日"));
    window->SetModified(false);
    // Esc closes it and nothing else.
    ASSERT_TRUE(openCalendar());
    RealDesktop::key(QStringLiteral("Escape"));
    EXPECT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    EXPECT_TRUE(currentCellIs(dateCol, dateRow));

    // An arrow moves the selection, as it does without the calendar.
    ASSERT_TRUE(enterOntoDateCell());
    RealDesktop::key(QStringLiteral("Down"));
    ASSERT_TRUE(RealDesktop::waitFor([&] { return currentCellIs(dateCol, dateRow + 1); }));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(dateText(), QStringLiteral("2026年12月13日"));
    EXPECT_FALSE(window->IsModified());

    // A click on a day after a double click on the cell writes the day alone.
    ASSERT_TRUE(openCalendar());
    const QDate shown = calendar->selectedDate();
    RealDesktop::click(dayOnScreen(20));
    ASSERT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    EXPECT_EQ(dateText(), SelectionRules::FormatPickedDate(QDate(shown.year(), shown.month(), 20)));
    EXPECT_FALSE(window->docCell->isEditing());
}

} // namespace
