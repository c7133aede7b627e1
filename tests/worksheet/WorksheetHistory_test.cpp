// The worksheet window's undo history through the real window: redrawing a sketch, ticking
// check boxes with rules, program changes from outside, and closing without saving, with
// the drawing files compared by content.
#include "../app/DrawingSteps.h"
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetMainFixture.h"
#include "core/CellDrawingFile.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

class WorksheetHistoryTest : public WorksheetMainFixture
{
public:
    WorksheetHistoryTest() : WorksheetMainFixture(QSize(1400, 800)) {}

    void SetUp() override
    {
        WorksheetMainFixture::SetUp();
        makeOwnProject();
        if (HasFatalFailure())
            return;
        openWindow();
    }
    void TearDown() override
    {
        if (window) {
            window->SetModified(false);
            window->CloseWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        WorksheetMainFixture::TearDown();
    }

    void openWindow()
    {
        window = qobject_cast<TformDocument*>(owner->OpenDocument(worksheetPt, node, 0));
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(main.get());
        window->docCell->setFocus();
    }

    CellDocument& doc() const { return *window->docCell->document(); }
    QString text(int col, int row) const { return doc().GetCellString(col, row, 0); }

    // Drawings of this worksheet by "sheet!label", with what each holds.
    Files drawings() const
    {
        Files found;
        const QString folder = CellDrawingFile::Folder(*owner);
        const QString prefix = CellDrawingFile::Name(worksheetPt, 0, QString()).chopped(2);
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile file(folder + name);
            if (name.startsWith(prefix) && file.open(QIODevice::ReadOnly))
                found[name.mid(prefix.size())] = file.readAll();
        }
        return found;
    }
    void putDrawing(const char* label, const QByteArray& content)
    {
        QFile file(CellDrawingFile::Path(*owner, worksheetPt, 0, QString::fromLatin1(label)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    static void redo() { key(Qt::Key_Y, Qt::ControlModifier); }
    void type(int col, int row, const QString& value)
    {
        click(col, row);
        QTest::keyClicks(QApplication::focusWidget(), value);
        key(Qt::Key_Return);
    }
    // 清除单元格图像 on a cell clicked as a user does, so the tool bars are on.
    void clearPicture(int col, int row)
    {
        click(col, row);
        ASSERT_TRUE(main->btnClearGraphic->isEnabled());
        main->btnClearGraphic->trigger();
    }
    void select(int col1, int row1, int col2, int row2) const
    {
        window->docCell->MoveToCell(col1, row1);
        window->docCell->selectRange(col1, row1, col2, row2);
    }
    // Closes the window with the save question answered 否.
    void closeUnsaved()
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::no);
        ASSERT_TRUE(window->CloseWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window);
    }
};

} // namespace

TEST_F(WorksheetHistoryTest, RedrawingASketchIsOneStepAndKeepsTheHistory)
{
    const QList<QPoint> cells = plainCells(*window, 3);
    ASSERT_EQ(cells.size(), 3);
    const QPoint drawn = cells[0];
    const QPoint cleared = cells[1];
    const QPoint typed = cells[2];
    const QString drawnName = QStringLiteral("0!") + doc().CellToLabel(drawn.x(), drawn.y());
    const QString clearedName = QStringLiteral("0!") + doc().CellToLabel(cleared.x(), cleared.y());

    // A sketch in each of two cells, then the picture of the second cleared.
    drawInto(*window, drawn.x(), drawn.y(), drawAcrossAndSave);
    drawInto(*window, cleared.x(), cleared.y(), drawAcrossAndSave);
    const QByteArray firstPicture = pictureOf(*window, drawn.x(), drawn.y());
    const Files drawnOnce = drawings();
    ASSERT_FALSE(firstPicture.isEmpty());
    ASSERT_EQ(drawnOnce.size(), 2u);
    clearPicture(cleared.x(), cleared.y());
    ASSERT_EQ(doc().GetCellImageIndex(cleared.x(), cleared.y(), 0), -1);
    ASSERT_EQ(drawings().count(clearedName), 0u);
    window->docCell->setFocus();
    type(typed.x(), typed.y(), QStringLiteral("12"));
    const Files beforeRedraw = drawings();

    // The sketch of the first cell gets a second line: its picture is replaced in place.
    const int index = doc().GetCellImageIndex(drawn.x(), drawn.y(), 0);
    drawInto(*window, drawn.x(), drawn.y(), drawAcrossAndSave);
    window->docCell->setFocus();
    EXPECT_EQ(doc().GetCellImageIndex(drawn.x(), drawn.y(), 0), index);
    const QByteArray secondPicture = pictureOf(*window, drawn.x(), drawn.y());
    const Files afterRedraw = drawings();
    ASSERT_NE(secondPicture, firstPicture);
    ASSERT_NE(afterRedraw.at(drawnName), beforeRedraw.at(drawnName));
    EXPECT_TRUE(window->actionUndo->isEnabled()) << "the redraw keeps the history";

    undo();
    EXPECT_EQ(pictureOf(*window, drawn.x(), drawn.y()), firstPicture);
    EXPECT_EQ(drawings(), beforeRedraw) << "the drawing file as it was before the redraw";
    EXPECT_EQ(text(typed.x(), typed.y()), QStringLiteral("12"));
    undo();
    EXPECT_EQ(text(typed.x(), typed.y()), QString());
    undo();
    EXPECT_NE(doc().GetCellImageIndex(cleared.x(), cleared.y(), 0), -1);
    EXPECT_EQ(drawings(), drawnOnce) << "the cleared cell's parked drawing comes back";
    undo();
    undo();
    EXPECT_EQ(doc().GetCellImageIndex(drawn.x(), drawn.y(), 0), -1);
    EXPECT_TRUE(drawings().empty());
    EXPECT_FALSE(window->actionUndo->isEnabled());

    for (int k = 0; k < 5; ++k)
        redo();
    EXPECT_EQ(pictureOf(*window, drawn.x(), drawn.y()), secondPicture);
    EXPECT_EQ(drawings(), afterRedraw);
    EXPECT_EQ(text(typed.x(), typed.y()), QStringLiteral("12"));
    EXPECT_FALSE(window->actionRedo->isEnabled());
}

TEST_F(WorksheetHistoryTest, ClosingUnsavedPutsTheDrawingFilesBackAsSaved)
{
    putDrawing("B5", "b5");
    putDrawing("E7", "e7");
    putDrawing("C9", "c9");

    // Saved after the first command: the files on disk then hold that state.
    clearPicture(1, 4);
    window->docSaveAction->trigger();
    ASSERT_FALSE(window->IsModified());
    const Files saved = drawings();
    EXPECT_EQ(saved, (Files{{"0!C9", "c9"}, {"0!E7", "e7"}}));

    select(0, 2, 0, 2);
    window->Sheets().DeleteRow();
    select(0, 3, 0, 3);
    window->Sheets().InsertRow();
    select(0, 0, 0, 0);
    window->Sheets().DeleteCol();
    clearPicture(3, 6);
    ASSERT_NE(drawings(), saved);
    // One step taken back before the close: undone files stay undone.
    window->docCell->setFocus();
    undo();
    ASSERT_NE(drawings(), saved);

    closeUnsaved();
    EXPECT_EQ(drawings(), saved) << "the drawing files match the worksheet file on disk";

    // Reopened, the worksheet starts a history of its own.
    openWindow();
    EXPECT_FALSE(window->actionUndo->isEnabled());
    EXPECT_FALSE(window->actionRedo->isEnabled());
    clearPicture(2, 8);
    EXPECT_EQ(drawings(), (Files{{"0!E7", "e7"}}));
    closeUnsaved();
    EXPECT_EQ(drawings(), saved);
}

TEST_F(WorksheetHistoryTest, ACheckBoxAndWhatItsRulesWriteAreOneStep)
{
    // 合格 and 不合格 boxes of one radio group; each writes its word into the 结论 cell.
    const QString group = QStringLiteral("radio=B9,D9\r\n");
    doc().SetCellType(1, 8, 0, 4);
    doc().SetCellNote(1, 8, 0, group + QStringLiteral("SelfSet=F9:合格"));
    doc().SetCellType(3, 8, 0, 4);
    doc().SetCellNote(3, 8, 0, group + QStringLiteral("SelfSet=F9:不合格"));
    const auto state = [this] { return QStringList{text(1, 8), text(3, 8), text(5, 8)}; };
    const QStringList start = state();
    ASSERT_EQ(start, (QStringList{QString(), QString(), QString()}));

    click(1, 8);
    const QStringList first = state();
    EXPECT_EQ(first, (QStringList{QStringLiteral("1"), QString(), QStringLiteral("合格")}));
    click(3, 8);
    const QStringList second = state();
    EXPECT_EQ(second,
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("不合格")}));

    undo();
    EXPECT_EQ(state(), first) << "one undo takes the tick and the rules' writes back";
    undo();
    EXPECT_EQ(state(), start);
    EXPECT_FALSE(window->actionUndo->isEnabled()) << "the start is reached";
    redo();
    EXPECT_EQ(state(), first);
    redo();
    EXPECT_EQ(state(), second);
    EXPECT_FALSE(window->actionRedo->isEnabled());
}

TEST_F(WorksheetHistoryTest, EditActionsFollowTheHistoryWhenItIsForgotten)
{
    type(3, 5, QStringLiteral("7"));
    ASSERT_TRUE(window->actionUndo->isEnabled());
    undo();
    ASSERT_TRUE(window->actionRedo->isEnabled());
    redo();
    // A program change of the sheet's rows, from outside the window.
    doc().InsertRow(0, 1, 0);
    EXPECT_FALSE(window->docCell->GetUndoState());
    EXPECT_FALSE(window->actionUndo->isEnabled());
    EXPECT_FALSE(window->actionRedo->isEnabled());
    // A new value is undoable again.
    type(3, 6, QStringLiteral("8"));
    EXPECT_TRUE(window->actionUndo->isEnabled());
}
