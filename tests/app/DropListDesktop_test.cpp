// A cell's drop-down list on a desktop with a window manager, worked with the pointer as a
// clerk does: a click elsewhere closes it and chooses nothing; a click on an item or Enter
// chooses.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellDropList.h"
#include "platform/cellview/TCell.h"
#include "support/DesktopPrompt.h"
#include "support/RealDesktop.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class DesktopDropList : public ProgramTest
{
protected:
    void SetUp() override
    {
        if (!RealDesktop::here())
            return;
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        window = openSavedWorksheet(*program, dir.filePath(QStringLiteral("一.kpj")));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
        ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
        list = window->docCell->findChild<CellDropList*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(findVerdict());
    }

    // The first verdict drop-down (√, ×, /), scrolled into sight.
    void findVerdict()
    {
        CellDocument& doc = docOf(*window);
        for (int row = 0; row < doc.GetRows(0) && verdict.x() < 0; ++row)
            for (int col = 0; col < doc.GetCols(0) && verdict.x() < 0; ++col)
                if (doc.GetDroplistCellItemString(col, row, 0).startsWith(QStringLiteral("√")))
                    verdict = QPoint(col, row);
        ASSERT_GE(verdict.x(), 0) << "no verdict drop-down";
        window->docCell->MoveToCell(verdict.x(), verdict.y());
    }

    QString shown() const { return docOf(*window).GetCellString(verdict.x(), verdict.y(), 0); }
    // A click on the verdict's drop button, at the cell's right edge.
    void openList()
    {
        const QRect cell = window->docCell->cellRect(verdict.x(), verdict.y());
        RealDesktop::click(
            window->docCell->mapToGlobal(QPoint(cell.right() - 4, cell.center().y())));
        ASSERT_TRUE(RealDesktop::waitFor([this] { return list->isVisible(); }));
        ASSERT_EQ(list->count(), 3);
    }
    // The centre of the list's row on the screen.
    QPoint item(int row) const
    {
        return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    }

    QTemporaryDir dir;
    TformDocument* window = nullptr;
    CellDropList* list = nullptr;
    QPoint verdict{-1, -1};
};

TEST_F(DesktopDropList, AClickElsewhereClosesItAndChoosesNothing)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    // A question nobody expects fails the test.
    DesktopPrompt unexpected;

    // 保存工程 clicked while the list is open: the list closes, the cell keeps what it held
    // and the keys go back to the sheet.
    ASSERT_NO_FATAL_FAILURE(openList());
    QWidget* save = program->main->tlbProjectAction->widgetForAction(program->main->FileSaveAction);
    ASSERT_NE(save, nullptr);
    RealDesktop::click(save);
    ASSERT_TRUE(RealDesktop::waitFor([this] { return !list->isVisible(); }))
        << "the list stayed open";
    EXPECT_EQ(shown(), QString());
    ASSERT_TRUE(
        RealDesktop::waitFor([this] { return QApplication::focusWidget() == window->docCell; }));
    // What is typed next is what the cell holds.
    RealDesktop::key(QStringLiteral("o"));
    RealDesktop::key(QStringLiteral("k"));
    RealDesktop::key(QStringLiteral("Return"));
    EXPECT_TRUE(RealDesktop::waitFor([this] { return shown() == QStringLiteral("ok"); }))
        << shown().toStdString();
    EXPECT_FALSE(list->isVisible());

    // A click on an item chooses it, and so does Enter on the one moved to.
    ASSERT_NO_FATAL_FAILURE(openList());
    RealDesktop::click(item(1));
    ASSERT_TRUE(RealDesktop::waitFor([this] { return shown() == QStringLiteral("×"); }));
    EXPECT_FALSE(list->isVisible());
    ASSERT_NO_FATAL_FAILURE(openList());
    RealDesktop::key(QStringLiteral("Down"));
    RealDesktop::key(QStringLiteral("Return"));
    ASSERT_TRUE(RealDesktop::waitFor([this] { return shown() == QStringLiteral("/"); }));
    EXPECT_FALSE(list->isVisible());
}

} // namespace
