// Cells' drawing files follow their cells through the sheet, row and column commands and
// through clearing pictures, and undo brings back both the cells and the files.
#include "../core/PromptAnswers.h"
#include "../support/NameFailure.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetMainFixture.h"
#include "core/CellDrawingFile.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUndoStack>
#include <cerrno>
#include <map>

namespace {

// Opens the project's worksheet in a TformDocument window for each test, and gives helpers that
// write drawing files and read back which ones exist. Cells are zero-based: select(0, 2, 0, 3)
// covers rows 3 and 4 of column A.
class CellDrawingMovesTest : public WorksheetMainFixture
{
public:
    CellDrawingMovesTest() : WorksheetMainFixture(QSize(1400, 800)) {}

    // When makeOwnProject fails fatally, SetUp returns before opening a window, and TearDown then
    // skips closing because window stays null.
    void SetUp() override
    {
        WorksheetMainFixture::SetUp();
        makeOwnProject();
        if (HasFatalFailure())
            return;
        window = qobject_cast<TformDocument*>(owner->OpenDocument(worksheetPt, node, 0));
        ASSERT_TRUE(window);
    }
    void TearDown() override
    {
        // The modified mark is cleared before CloseWindow. sendPostedEvents with DeferredDelete
        // then runs pending deleteLater deletions, so the window is gone before owner is reset.
        if (window) {
            window->SetModified(false);
            window->CloseWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        WorksheetMainFixture::TearDown();
    }

    CellDocument& doc() const { return *window->docCell->document(); }
    QString folder() const { return CellDrawingFile::Folder(*owner); }

    // Drawings of this worksheet by "sheet!label", with what each holds.
    std::map<QString, QByteArray> drawings() const
    {
        std::map<QString, QByteArray> found;
        // With an empty label the name ends in the sheet number and its separator, "0!" here.
        // Chopping those two characters leaves the part common to every sheet, so the map keys
        // read like "0!B5" or "1!B5".
        const QString prefix = CellDrawingFile::Name(worksheetPt, 0, QString()).chopped(2);
        // Names are appended straight to folder(), so the folder path ends in a separator. A name
        // that lacks the prefix, or a file that will not open, is left out of the map.
        for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
            QFile file(folder() + name);
            if (name.startsWith(prefix) && file.open(QIODevice::ReadOnly))
                found[name.mid(prefix.size())] = file.readAll();
        }
        return found;
    }
    void draw(int sheet, const char* label, const QByteArray& content)
    {
        // ASSERT_TRUE here returns only from this helper, not from the calling test.
        QFile file(CellDrawingFile::Path(*owner, worksheetPt, sheet, QString::fromLatin1(label)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void select(int col1, int row1, int col2, int row2) const
    {
        // The current cell is moved first and the range is selected after it, so the sheet
        // commands act on this selection.
        window->docCell->MoveToCell(col1, row1);
        window->docCell->selectRange(col1, row1, col2, row2);
    }
    void undo() { window->docCell->undoStack()->undo(); }
    void redo() { window->docCell->undoStack()->redo(); }
};

using Files = std::map<QString, QByteArray>;

} // namespace

// Each case starts from the same three drawings and runs its command, then undo, redo and undo
// again. The final undo restores the start for the next case. For example, inserting two rows
// above row 3 moves B5 to B7 and E7 to E9, and leaves sheet 1's B5 alone.
TEST_F(CellDrawingMovesTest, DrawingsFollowRowsColumnsAndSheets)
{
    window->Sheets().CloneSheet();
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    draw(0, "B5", "a");
    draw(0, "E7", "b");
    draw(1, "B5", "c");
    const Files start{{"0!B5", "a"}, {"0!E7", "b"}, {"1!B5", "c"}};
    ASSERT_EQ(drawings(), start);
    const int rows = doc().GetRows(0);

    struct Case
    {
        const char* what;
        std::function<void()> command;
        Files after;
    };
    const std::vector<Case> cases = {
        {"insert two rows above row 3",
         [&] {
             select(0, 2, 0, 3);
             window->Sheets().InsertRow();
             EXPECT_EQ(doc().GetRows(0), rows + 2);
         },
         {{"0!B7", "a"}, {"0!E9", "b"}, {"1!B5", "c"}}},
        {"delete rows 5 to 6",
         [&] {
             select(0, 4, 0, 5);
             window->Sheets().DeleteRow();
         },
         {{"0!E5", "b"}, {"1!B5", "c"}}},
        {"insert a column before C",
         [&] {
             select(2, 0, 2, 0);
             window->Sheets().InsertCol();
         },
         {{"0!B5", "a"}, {"0!F7", "b"}, {"1!B5", "c"}}},
        {"delete column B",
         [&] {
             select(1, 0, 1, 0);
             window->Sheets().DeleteCol();
         },
         {{"0!D7", "b"}, {"1!B5", "c"}}},
        {"delete the first sheet",
         [&] {
             doc().SetCurSheet(0);
             // The scripted prompt presses the "是(&Y)" button for the question DeleteSheet asks;
             // after the deletion, sheet 1's drawing becomes sheet 0's.
             ScriptedPrompt prompt;
             prompt.pressButton(QStringLiteral("是(&Y)"));
             window->Sheets().DeleteSheet();
         },
         {{"0!B5", "c"}}},
        {"clone the first sheet",
         [&] {
             doc().SetCurSheet(0);
             // The copy becomes sheet 2, after both existing sheets, and gets copies of sheet 0's
             // two drawings.
             window->Sheets().CloneSheet();
         },
         {{"0!B5", "a"}, {"0!E7", "b"}, {"1!B5", "c"}, {"2!B5", "a"}, {"2!E7", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc().SetCurSheet(0);
        c.command();
        EXPECT_EQ(drawings(), c.after);
        undo();
        EXPECT_EQ(drawings(), start) << "one undo step puts cells and files back";
        redo();
        EXPECT_EQ(drawings(), c.after);
        undo();
    }
}

// The click lands on the centre of cellRect(4, 6), which is E7, mapped into viewport coordinates.
// The clear-picture button must be enabled by that click before it is triggered.
TEST_F(CellDrawingMovesTest, UndoingAClearedPictureBringsItsDrawingBack)
{
    draw(0, "E7", "sketch");
    // Clicked as a user does, so the tool bars are on.
    TCell* cell = window->docCell;
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {},
                      cell->viewport()->mapFrom(cell, cell->cellRect(4, 6).center()));
    ASSERT_TRUE(main->btnClearGraphic->isEnabled());
    main->btnClearGraphic->trigger();
    EXPECT_TRUE(drawings().empty());
    window->actionUndo->trigger();
    EXPECT_EQ(drawings(), (Files{{"0!E7", "sketch"}}));
    window->actionRedo->trigger();
    EXPECT_TRUE(drawings().empty());
    // Nothing is left for undo once the window is gone: the file is gone for good, and
    // nothing of it lies in the work folder.
    window->SetModified(false);
    // After the close, neither the drawing nor any "drawing-undo-*" folder in the work folder may
    // remain.
    window->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(drawings().empty());
    EXPECT_TRUE(QDir(owner->GetWorkDir())
                    .entryList({QStringLiteral("drawing-undo-*")}, QDir::Dirs)
                    .isEmpty());
}

// A step whose drawings cannot follow their cells (the disk takes no new name) is not taken:
// the cells, the files, the history and the modified mark stay as they were, and the clerk
// learns why.
TEST_F(CellDrawingMovesTest, AStepWhoseDrawingsCannotFollowChangesNothingAndSaysWhy)
{
    draw(0, "B5", "a");
    draw(0, "E7", "b");
    const Files start{{"0!B5", "a"}, {"0!E7", "b"}};
    ASSERT_EQ(drawings(), start);
    // Hidden files are listed too, so anything left behind by the refused step would show up in
    // the comparison below.
    const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    const int rows = doc().GetRows(0);
    const auto named = [&](int sheet, const char* label) {
        return CellDrawingFile::Name(worksheetPt, sheet, QString::fromLatin1(label));
    };
    struct Case
    {
        const char* caption;
        // The name that cannot be taken, and why.
        QString refused;
        int error;
        std::function<void()> command;
    };
    // Each case refuses one file name with a given errno. Cloning needs sheet 1's copy of B5,
    // inserting two rows above row 3 needs B7 for B5's drawing, and clearing E7's picture needs
    // "s0".
    const std::vector<Case> cases = {
        {"克隆表页", named(1, "B5"), ENOSPC, [&] { window->Sheets().CloneSheet(); }},
        {"插入行", named(0, "B7"), EIO,
         [&] {
             select(0, 2, 0, 3);
             window->Sheets().InsertRow();
         }},
        // The first name a cleared drawing waits under for an undo.
        {"清除单元格图像", QStringLiteral("s0"), EDQUOT,
         [&] {
             TCell* cell = window->docCell;
             QTest::mouseClick(cell->viewport(), Qt::LeftButton, {},
                               cell->viewport()->mapFrom(cell, cell->cellRect(4, 6).center()));
             ASSERT_TRUE(main->btnClearGraphic->isEnabled());
             main->btnClearGraphic->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        doc().SetCurSheet(0);
        window->SetModified(false);
        const int steps = window->docCell->undoStack()->count();
        QString told;
        {
            // Both guards are scoped, so they end before the checks. Refused() confirms that the
            // command really tried the refused name.
            const NameFailure failure(c.refused, c.error);
            ScriptedPrompt prompt;
            answerMessage(prompt, told);
            c.command();
            EXPECT_TRUE(failure.Refused());
        }
        // The message starts with "没有" and the command's caption. For EIO it carries Qt's text for
        // that error; for ENOSPC and EDQUOT it carries the disk-full text.
        EXPECT_TRUE(told.startsWith(QStringLiteral("没有") + QString::fromUtf8(c.caption)))
            << told.toStdString();
        EXPECT_TRUE(
            told.contains(c.error == EIO ? qt_error_string(EIO) : QStringLiteral("磁盘空间不足：")))
            << told.toStdString();
        // The step leaves no trace: the files, sheet count, row count, undo history and modified
        // mark all match what they were before the command.
        EXPECT_EQ(drawings(), start);
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(doc().GetTotalSheets(), 1);
        EXPECT_EQ(doc().GetRows(0), rows);
        EXPECT_EQ(window->docCell->undoStack()->count(), steps);
        EXPECT_FALSE(window->IsModified());
    }
}
