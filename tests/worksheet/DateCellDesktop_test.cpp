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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(RealDesktop::waitActive(window.get()));
        doc().SetCellNote(dateCol, dateRow, 0, QStringLiteral("name=日期1"));
        calendar = window->inputAids->calPicker;
    }
    void TearDown() override
    {
        if (window)
            window->SetModified(false);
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
    // Double-clicks the date cell, as a clerk opens its calendar.
    bool openCalendar()
    {
        RealDesktop::doubleClick(cellOnScreen(dateCol, dateRow).center());
        return RealDesktop::waitFor([this] { return calendar->isVisible(); });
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
    // the cell and inside the screen.
    EXPECT_EQ(calendar->selectedDate(), today);
    EXPECT_EQ(calendar->monthShown(), today.month());
    const QRect shown = calendar->frameGeometry();
    EXPECT_FALSE(shown.intersects(cellOnScreen(dateCol, dateRow)));
    EXPECT_TRUE(calendar->screen()->geometry().contains(shown));
    EXPECT_EQ(QApplication::topLevelAt(shown.center()), calendar);

    RealDesktop::click(dayOnScreen(13));
    ASSERT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    const QString picked = SelectionRules::FormatPickedDate(QDate(today.year(), today.month(), 13));
    EXPECT_EQ(dateText(), picked);

    // Reopened on the cell's date, wherever the calendar was last.
    doc().SetCellString(dateCol, dateRow, 0, QStringLiteral("2025年 3月 5日"));
    RealDesktop::click(cellOnScreen(dateCol, dateRow + 2).center());
    ASSERT_TRUE(openCalendar());
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 5));
    EXPECT_EQ(calendar->monthShown(), 3);
}

TEST_F(DesktopDateCellTest, EscapeAndAClickOutsideCloseTheCalendarWithoutAChange)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1024, 768));
    doc().SetCellString(dateCol, dateRow, 0, QStringLiteral("2026年12月13日"));
    window->SetModified(false);
    ASSERT_TRUE(openCalendar());
    RealDesktop::key(QStringLiteral("Escape"));
    EXPECT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    EXPECT_EQ(dateText(), QStringLiteral("2026年12月13日"));

    ASSERT_TRUE(openCalendar());
    // A click on another cell, away from the calendar.
    const QRect shown = calendar->frameGeometry();
    QPoint away = cellOnScreen(dateCol + 3, dateRow).center();
    if (shown.contains(away))
        away = cellOnScreen(dateCol, 1).center();
    RealDesktop::click(away);
    EXPECT_TRUE(RealDesktop::waitFor([this] { return !calendar->isVisible(); }));
    EXPECT_EQ(dateText(), QStringLiteral("2026年12月13日"));
    EXPECT_FALSE(window->IsModified());
}

} // namespace
