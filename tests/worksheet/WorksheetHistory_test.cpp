// The worksheet window's undo history through the real window: redrawing a sketch, ticking
// check boxes with rules, program changes from outside, and closing without saving, with
// the drawing files compared by content; every write of a command inside its step, and
// undo and redo leaving what changed outside the history as it is.
#include "../app/DrawingSteps.h"
#include "../core/PromptAnswers.h"
#include "../support/BookState.h"
#include "../support/ButtonTexts.h"
#include "../support/NameFailure.h"
#include "../support/ScriptedPrompt.h"
#include "../support/TmpfsDisk.h"
#include "WorksheetMainFixture.h"
#include "core/CellDrawingFile.h"
#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/CustomDropDownList.h"
#include "core/Settings.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTest>
#include <QUndoStack>
#include <cerrno>
#include <functional>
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
    QString noteValue(int col, int row, const char* key) const
    {
        return CellNoteProps::GetCellNoteValue(doc(), 0, col, row, QString::fromLatin1(key));
    }
    // Undoes every step; false when more than limit were left.
    bool undoAll(int limit = 20)
    {
        for (int k = 0; k < limit && window->actionUndo->isEnabled(); ++k)
            undo();
        return !window->actionUndo->isEnabled();
    }
    bool redoAll(int limit = 20)
    {
        for (int k = 0; k < limit && window->actionRedo->isEnabled(); ++k)
            redo();
        return !window->actionRedo->isEnabled();
    }
    // A second worksheet of the project, made from the same template, open beside the first.
    TformDocument* openSecond()
    {
        constexpr double secondPt = 6;
        Table& table = *owner->table;
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(secondPt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(3210);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(templatePt);
        table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("钢筋检验批二"));
        table.FieldByName(QStringLiteral("FileName")).SetString(QStringLiteral("W6"));
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
        table.Post();
        if (!QFile::copy(worksheetFile(), owner->GetWorkDir() + QStringLiteral("W6.cll")))
            return nullptr;
        auto* second = new QTreeWidgetItem(node->parent(), {QStringLiteral("钢筋检验批二")});
        SetNodeRec(second, NodeRec{secondPt, 3210, templatePt, true, 0, false});
        return qobject_cast<TformDocument*>(owner->OpenDocument(secondPt, second, 0));
    }
    // Makes w the main window's active worksheet, with the keys going to its cells.
    void activate(TformDocument* w)
    {
        main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::setActiveWindow(main.get());
        w->docCell->setFocus();
    }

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
        // Characters beyond Latin-1 have no key code: they come as text, as from an input
        // method.
        for (const QChar ch : value) {
            const int code = ch.unicode() < 0x80 ? ch.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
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

namespace {

// Draws count lines across the canvas, one below the other, and leaves with 保存退出.
int drawLinesAndSave(TFormDraw& form, int count)
{
    TOpenGLPanel* canvas = form.Canvas();
    QTest::mouseClick(form.btnLine, Qt::LeftButton);
    for (int k = 0; k < count; ++k) {
        const QPoint from(10, 10 + k * (canvas->height() - 20) / count);
        const QPoint to(canvas->width() - 10, from.y());
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }
    QTest::mouseClick(form.btnSaveExit, Qt::LeftButton);
    return form.result();
}

// Everything drawn goes; one line is drawn.
int redrawWithOneLine(TFormDraw& form)
{
    form.actEditSelectAll->trigger();
    form.actEditDelete->trigger();
    return drawAcrossAndSave(form);
}

} // namespace

// The worksheet's drawing folder on a small disk of its own, and a cell to draw into.
class WorksheetFullDiskTest : public WorksheetHistoryTest
{
public:
    void SetUp() override
    {
        WorksheetHistoryTest::SetUp();
        if (HasFatalFailure())
            return;
        disk = std::make_unique<TmpfsDisk>(CellDrawingFile::Folder(*owner));
        if (!disk->Mounted())
            GTEST_SKIP() << "needs root to mount a small file system";
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
    }
    void TearDown() override
    {
        WorksheetHistoryTest::TearDown();
        disk.reset();
    }

    // A drawing of many lines, then one of a single line in its place: the earlier one needs
    // more room than the later one leaves.
    void drawLarge()
    {
        drawInto(*window, at.x(), at.y(),
                 [](TFormDraw& form) { return drawLinesAndSave(form, 250); });
    }
    void redrawSmall() { drawInto(*window, at.x(), at.y(), redrawWithOneLine); }
    QByteArray picture() { return pictureOf(*window, at.x(), at.y()); }
    // What the clerk is told when step runs with no byte free; a question before it, if
    // any, is answered with button.
    QString toldWhenFull(const std::function<void()>& step, const QString& button = {})
    {
        EXPECT_TRUE(disk->Fill());
        QString told;
        {
            ScriptedPrompt prompt;
            if (!button.isEmpty())
                prompt.pressButton(button);
            answerMessage(prompt, told);
            step();
        }
        disk->Free();
        return told;
    }

    std::unique_ptr<TmpfsDisk> disk;
    QPoint at;
};

// Undo and redo that cannot write the drawing change nothing, neither the picture nor the
// drawing file, and say why; once there is room they go as ever.
TEST_F(WorksheetFullDiskTest, AStepThatCannotWriteTheDrawingChangesNothing)
{
    drawLarge();
    const QByteArray earlierPicture = picture();
    const Files earlier = drawings();
    redrawSmall();
    const QByteArray laterPicture = picture();
    const Files later = drawings();
    ASSERT_EQ(earlier.size(), 1u);
    ASSERT_EQ(later.size(), 1u);
    ASSERT_GT(earlier.begin()->second.size(), later.begin()->second.size() + 8192);
    ASSERT_NE(laterPicture, earlierPicture);
    window->docCell->setFocus();

    const auto refused = [&](const std::function<void()>& step, const Files& files,
                             const QByteArray& shown) {
        const QString told = toldWhenFull(step);
        EXPECT_TRUE(told.contains(QStringLiteral("磁盘空间不足："))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("绘图文件"))) << told.toStdString();
        EXPECT_EQ(drawings(), files);
        EXPECT_EQ(picture(), shown);
    };
    refused([] { undo(); }, later, laterPicture);
    EXPECT_TRUE(window->actionUndo->isEnabled()) << "the step stays to be undone";
    EXPECT_FALSE(window->actionRedo->isEnabled());

    undo();
    EXPECT_EQ(drawings(), earlier);
    EXPECT_EQ(picture(), earlierPicture);

    refused([] { redo(); }, earlier, earlierPicture);
    EXPECT_TRUE(window->actionRedo->isEnabled()) << "the step stays to be redone";

    redo();
    EXPECT_EQ(drawings(), later);
    EXPECT_EQ(picture(), laterPicture);
}

// A sheet cloned with no room for its drawings' copies is not cloned: the worksheet and
// its drawings stay as they were and the clerk learns why; with room it is.
TEST_F(WorksheetFullDiskTest, ACloneWithNoRoomForItsDrawingsIsNotMade)
{
    drawLarge();
    const Files drawn = drawings();
    ASSERT_EQ(drawn.size(), 1u);
    window->SetModified(false);
    const QString told = toldWhenFull([this] { window->Sheets().CloneSheet(); });
    EXPECT_TRUE(told.startsWith(QStringLiteral("没有克隆表页"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("磁盘空间不足："))) << told.toStdString();
    EXPECT_EQ(doc().GetTotalSheets(), 1);
    EXPECT_EQ(drawings(), drawn);
    EXPECT_FALSE(window->IsModified());

    window->Sheets().CloneSheet();
    EXPECT_EQ(doc().GetTotalSheets(), 2);
    EXPECT_EQ(drawings().size(), 2u);
}

// Closed unsaved with no room for the saved drawing: the drawing in place stays whole, and
// the clerk learns that it is not the saved one.
TEST_F(WorksheetFullDiskTest, ClosingUnsavedKeepsAWholeDrawing)
{
    drawLarge();
    window->docSaveAction->trigger();
    ASSERT_FALSE(window->IsModified());
    redrawSmall();
    const Files unsaved = drawings();
    ASSERT_EQ(unsaved.size(), 1u);

    const QString told = toldWhenFull(
        [this] {
            ASSERT_TRUE(window->CloseWindow());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        ButtonText::no);
    EXPECT_TRUE(told.contains(QStringLiteral("磁盘空间不足："))) << told.toStdString();
    EXPECT_EQ(drawings(), unsaved);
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

TEST_F(WorksheetHistoryTest, ClearedContentsComeBackWithTheirVerdict)
{
    // E5 has a maximum of 10: 12 is unqualified.
    type(4, 4, QStringLiteral("12"));
    const Cell judged = doc().cell(4, 4, 0);
    ASSERT_EQ(noteValue(4, 4, "qualified"), QStringLiteral("false"));
    ASSERT_EQ(judged.image.index, window->Judge().triangleImageIndex);
    ASSERT_FALSE(window->Jj());

    // 清除单元格内容 on the clicked cell, answered 是.
    click(4, 4);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::yes);
        main->toolbtnClear->trigger();
    }
    window->docCell->setFocus();
    ASSERT_EQ(text(4, 4), QString());
    ASSERT_EQ(noteValue(4, 4, "qualified"), QString());
    ASSERT_TRUE(window->Jj());

    undo();
    EXPECT_EQ(doc().cell(4, 4, 0), judged) << "the value with its mark, colour and verdict";
    EXPECT_FALSE(window->Jj());
    redo();
    EXPECT_EQ(text(4, 4), QString());
    EXPECT_EQ(doc().GetCellImageIndex(4, 4, 0), -1);
    EXPECT_EQ(noteValue(4, 4, "qualified"), QString());
    EXPECT_TRUE(window->Jj());
}

TEST_F(WorksheetHistoryTest, LockReadOnlyAndBindingAreStepsOfTheirOwn)
{
    Settings().ini().writeString(QStringLiteral("可用类型"), QStringLiteral("施工单位"), QString());
    struct Command
    {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
    };
    const Command commands[] = {
        {"锁定", [&] { window->mnuLockCell->trigger(); },
         [&] { return CellNoteProps::IsCellLocked(doc(), 0, 2, 7); }},
        {"设置只读", [&] { window->docCellMenuCommand(1005); },
         [&] { return CellNoteProps::IsReadOnlyCell(doc(), 0, 2, 7); }},
        {"设置为工程属性",
         [&] {
             ScriptedPrompt prompt;
             prompt.onDialog([](QDialog& dialog) {
                 auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbProjPropList"));
                 combo->setCurrentIndex(combo->findText(QStringLiteral("施工单位")));
                 return ScriptedPrompt::click(dialog, ButtonText::ok);
             });
             window->docCellMenuCommand(1202);
         },
         [&] {
             return CellNoteProps::GetCellPropertyName(doc(), 0, 2, 7) ==
                    QStringLiteral("施工单位");
         }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        // C8: 7 typed, then the command on it.
        type(2, 7, QStringLiteral("7"));
        click(2, 7);
        command.run();
        window->docCell->setFocus();
        ASSERT_TRUE(command.done());
        const QString shown = text(2, 7);

        undo();
        EXPECT_FALSE(command.done()) << "the command is the last step";
        EXPECT_EQ(text(2, 7), QStringLiteral("7"));
        undo();
        EXPECT_EQ(text(2, 7), QString());
        EXPECT_FALSE(command.done());
        redo();
        EXPECT_EQ(text(2, 7), QStringLiteral("7"));
        EXPECT_FALSE(command.done());
        redo();
        EXPECT_TRUE(command.done());
        EXPECT_EQ(text(2, 7), shown);
        ASSERT_TRUE(undoAll());
    }
}

TEST_F(WorksheetHistoryTest, UndoOfAPropertyUpdateTakesTheProjectAndItsWorksheetsAlong)
{
    const QString name = QStringLiteral("工程名称");
    const QString old = QStringLiteral("滨江花园");
    const QString changed = old + QStringLiteral("√");
    owner->SetProperty(name, old);
    QPointer<TformDocument> first = window;
    QPointer<TformDocument> second = openSecond();
    const auto closeSecond = qScopeGuard([&] {
        window = first;
        if (second) {
            second->SetModified(false);
            second->CloseWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    ASSERT_TRUE(second);
    const auto shown = [](TformDocument* w) {
        return w->docCell->document()->GetCellString(1, 2, 0);
    };
    first->RefreshPropertyCells();
    second->RefreshPropertyCells();

    // The second worksheet's bound cell gets a text of its own: neither the property nor a
    // lock (否, 否).
    activate(second);
    window = second;
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::no);
        prompt.pressButton(ButtonText::no);
        type(1, 2, QStringLiteral("别名"));
    }
    ASSERT_EQ(shown(second), QStringLiteral("别名"));
    ASSERT_EQ(owner->GetProperty(name), old);

    // 对 on the first worksheet's bound cell, and 是 to the property update.
    activate(first);
    window = first;
    click(1, 2);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::yes);
        main->btnCorrect->trigger();
    }
    first->docCell->setFocus();
    ASSERT_EQ(shown(first), changed);
    ASSERT_EQ(owner->GetProperty(name), changed);
    ASSERT_EQ(shown(second), changed);

    undo();
    EXPECT_EQ(shown(first), old);
    EXPECT_EQ(owner->GetProperty(name), old) << "the project follows the cell back";
    EXPECT_EQ(shown(second), old) << "and the other worksheets follow the project";
    redo();
    EXPECT_EQ(shown(first), changed);
    EXPECT_EQ(owner->GetProperty(name), changed);
    EXPECT_EQ(shown(second), changed);

    // Undoing the second worksheet's own text leaves what the project wrote there since.
    activate(second);
    window = second;
    undo();
    EXPECT_EQ(shown(second), changed);
}

TEST_F(WorksheetHistoryTest, WhatATickedBoxWritesWhenSelectedIsAStep)
{
    // The ticked box B9 writes 不合格 into F9, which holds another text by now.
    doc().SetCellType(1, 8, 0, 4);
    doc().SetCellNote(1, 8, 0, QStringLiteral("Checked=true\r\nSelfSet=F9:不合格"));
    doc().SetCellString(1, 8, 0, QStringLiteral("1"));
    doc().SetCellString(5, 8, 0, QStringLiteral("质检员"));
    const auto state = [this] {
        return QStringList{text(1, 8), noteValue(1, 8, "Checked"), text(5, 8)};
    };
    const QStringList start = state();

    // Selected with the keyboard: the write is a step.
    window->docCell->MoveToCell(0, 8);
    key(Qt::Key_Right);
    ASSERT_EQ(text(5, 8), QStringLiteral("不合格"));
    undo();
    EXPECT_EQ(state(), start);
    EXPECT_FALSE(window->actionUndo->isEnabled());

    // Clicked: the selection writes, the click clears the tick; undo takes back both.
    click(0, 8);
    click(1, 8);
    const QStringList clicked = state();
    ASSERT_EQ(clicked, (QStringList{QStringLiteral("0"), QStringLiteral("false"),
                                    QStringLiteral("不合格")}));
    ASSERT_TRUE(undoAll());
    EXPECT_EQ(state(), start);
    ASSERT_TRUE(redoAll());
    EXPECT_EQ(state(), clicked);
}

TEST_F(WorksheetHistoryTest, ASheetKeptWholeKeepsLaterWritesAndTheZoom)
{
    const QString name = QStringLiteral("工程名称");
    // The project's value written from outside the history, as 工程属性 does.
    const auto propertyFromOutside = [&](const QString& value) {
        owner->SetProperty(name, value);
        window->PropertiesChanged();
    };

    // 克隆表页, 放大 on the clone, then a new project name.
    window->mnuCloneSheet->trigger();
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    ASSERT_EQ(doc().GetCurSheet(), 1);
    main->actionZoomIn->trigger();
    const double zoom = window->GetZoom();
    ASSERT_NE(zoom, 1.0);
    propertyFromOutside(QStringLiteral("新名"));
    ASSERT_EQ(doc().GetCellString(1, 2, 1), QStringLiteral("新名"));
    window->docCell->setFocus();
    undo();
    ASSERT_EQ(doc().GetTotalSheets(), 1);
    redo();
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    EXPECT_EQ(doc().GetCellString(1, 2, 1), QStringLiteral("新名"));
    EXPECT_DOUBLE_EQ(doc().GetScreenScale(1), zoom);

    // A row inserted above the bound cell, the same again.
    window->docCell->setFocus();
    ASSERT_TRUE(undoAll());
    select(0, 0, 0, 0);
    window->Sheets().InsertRow();
    main->actionZoomIn->trigger();
    const double rowZoom = doc().GetScreenScale(0);
    propertyFromOutside(QStringLiteral("新名二"));
    ASSERT_EQ(text(1, 3), QStringLiteral("新名二"));
    window->docCell->setFocus();
    undo();
    EXPECT_EQ(text(1, 2), QStringLiteral("新名二"));
    EXPECT_DOUBLE_EQ(doc().GetScreenScale(0), rowZoom);
    redo();
    EXPECT_EQ(text(1, 3), QStringLiteral("新名二"));
    EXPECT_DOUBLE_EQ(doc().GetScreenScale(0), rowZoom);
}

TEST_F(WorksheetHistoryTest, AnUndoneDrawingLeavesNoPictureInTheFile)
{
    const QList<QPoint> cells = plainCells(*window, 1);
    ASSERT_EQ(cells.size(), 1);
    const QPoint at = cells[0];
    const int pictures = doc().GetImageCount();
    drawInto(*window, at.x(), at.y(), drawAcrossAndSave);
    ASSERT_EQ(doc().GetImageCount(), pictures + 1);
    const QByteArray drawn = pictureOf(*window, at.x(), at.y());
    window->docCell->setFocus();

    undo();
    EXPECT_EQ(doc().GetImageCount(), pictures);
    EXPECT_EQ(doc().GetCellImageIndex(at.x(), at.y(), 0), -1);
    ASSERT_TRUE(window->IsModified());
    window->docSaveAction->trigger();
    CellDocument saved;
    ASSERT_EQ(saved.OpenFile(window->cellFileName, GetCellFilePassword(owner.get())), 1);
    EXPECT_EQ(saved.GetImageCount(), pictures) << "the undone picture is not saved";

    redo();
    EXPECT_EQ(doc().GetImageCount(), pictures + 1);
    EXPECT_EQ(pictureOf(*window, at.x(), at.y()), drawn);
}

TEST_F(WorksheetHistoryTest, OfferedDropDownItemsStayOutsideTheHistory)
{
    // C9 offers its own item and, while it can be edited, the clerk's list 材料.
    ASSERT_TRUE(CustomDropDownList(CustomDropDownList::defaultFileName())
                    .Learn(QStringLiteral("材料"), QStringLiteral("钢筋")));
    doc().SetCellType(2, 8, 0, 3);
    doc().SetDroplistCell(2, 8, 0, QStringLiteral("水泥"), 0xffff);
    doc().SetCellNote(2, 8, 0, QStringLiteral("DropDownList=材料"));
    type(3, 6, QStringLiteral("8"));
    click(2, 8);
    const QString offered = doc().GetDroplistCellItemString(2, 8, 0);
    ASSERT_EQ(offered, QStringLiteral("水泥\r\n钢筋"));
    EXPECT_EQ(window->docCell->undoStack()->count(), 1) << "selecting adds no step";
    undo();
    EXPECT_EQ(text(3, 6), QString());
    EXPECT_EQ(doc().GetDroplistCellItemString(2, 8, 0), offered) << "undo never takes them back";
}

TEST_F(WorksheetHistoryTest, UndoneDeletesLeaveTheWorksheetNotesInTheFirstCellOnly)
{
    // The worksheet's own lines in A1; B1, A2 and B2 have notes of their own, C1 none.
    ASSERT_FALSE(noteValue(0, 0, "ImageIndexCircle").isEmpty());
    ASSERT_EQ(noteValue(0, 0, "ReadOnlyMarked"), QStringLiteral("true"));
    doc().SetCellNote(1, 0, 0, QStringLiteral("name=乙"));
    doc().SetCellNote(0, 1, 0, QStringLiteral("name=丙"));
    doc().SetCellNote(1, 1, 0, QStringLiteral("name=丁"));
    const auto command = [this](const char* action, int col2, int row2) {
        return [this, action, col2, row2] {
            select(0, 0, col2, row2);
            window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        };
    };
    const struct
    {
        const char* what;
        std::function<void()> remove;
        // A step before, undone at the end.
        std::function<void()> prepare;
    } cases[] = {
        {"删除列 A", command("mnuDeleteCol", 0, 0), {}},
        {"删除行 1", command("mnuDeleteRow", 0, 0), {}},
        {"删除列 A:B", command("mnuDeleteCol", 1, 0), {}},
        {"删除行 1:2", command("mnuDeleteRow", 0, 1), {}},
        {"删除表页 of the first, before a page from the template",
         [this] {
             doc().SetCurSheet(0);
             ScriptedPrompt prompt;
             prompt.pressButton(ButtonText::yes);
             window->mnuDeleteSheet->trigger();
         },
         [this] { window->mnuAppendSheet->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList start = bookState(doc().book());
        if (c.prepare)
            c.prepare();
        const QStringList before = bookState(doc().book());
        const QString firstNote = doc().GetCellNote(0, 0, 0);
        c.remove();
        window->docCell->setFocus();
        ASSERT_NE(bookState(doc().book()), before);
        EXPECT_EQ(noteValue(0, 0, "ReadOnlyMarked"), QStringLiteral("true"))
            << "the lines follow into the new first cell";
        const QStringList removed = bookState(doc().book());

        undo();
        EXPECT_TRUE(sameState(bookState(doc().book()), before));
        EXPECT_EQ(doc().GetCellNote(0, 0, 0), firstNote);
        redo();
        EXPECT_TRUE(sameState(bookState(doc().book()), removed));
        ASSERT_TRUE(undoAll());
        EXPECT_TRUE(sameState(bookState(doc().book()), start));
    }
}

TEST_F(WorksheetHistoryTest, AnAppendedPageIsOneStepWithWhatItWritesOnTheOtherPages)
{
    owner->SetProperty(QStringLiteral("工程名称"), QStringLiteral("滨江花园"));
    // B3, bound to 工程名称, keeps a text of its own (否, 否).
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::no);
        prompt.pressButton(ButtonText::no);
        type(1, 2, QStringLiteral("自写"));
    }
    ASSERT_EQ(text(1, 2), QStringLiteral("自写"));
    const QStringList before = bookState(doc().book());

    // 追加表页 shows the project's values on every page, this one's too.
    window->mnuAppendSheet->trigger();
    window->docCell->setFocus();
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    ASSERT_EQ(text(1, 2), QStringLiteral("滨江花园"));
    EXPECT_EQ(doc().GetCellString(1, 2, 1), QStringLiteral("滨江花园"));
    const QStringList appended = bookState(doc().book());

    undo();
    EXPECT_TRUE(sameState(bookState(doc().book()), before));
    redo();
    EXPECT_TRUE(sameState(bookState(doc().book()), appended));
}

namespace {

// A cell with a drawing of three lines, which the tests draw anew.
class WorksheetRedrawTest : public WorksheetHistoryTest
{
public:
    void SetUp() override
    {
        WorksheetHistoryTest::SetUp();
        if (HasFatalFailure())
            return;
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
        drawInto(*window, at.x(), at.y(),
                 [](TFormDraw& form) { return drawLinesAndSave(form, 3); });
        earlier = drawings();
        earlierPicture = picture();
    }
    QByteArray picture() { return pictureOf(*window, at.x(), at.y()); }

    QPoint at;
    Files earlier;
    QByteArray earlierPicture;
};

} // namespace

// An undo or redo whose drawing cannot be written is refused: the worksheet keeps its
// picture, its drawing file and its saved state, and the clerk learns why.
TEST_F(WorksheetRedrawTest, ARefusedStepLeavesTheWorksheetAsSaved)
{
    drawInto(*window, at.x(), at.y(), redrawWithOneLine);
    const Files later = drawings();
    const QByteArray laterPicture = picture();
    ASSERT_NE(later, earlier);
    const QString drawing =
        CellDrawingFile::Name(worksheetPt, 0, doc().CellToLabel(at.x(), at.y()));
    window->docCell->setFocus();

    for (const bool undoing : {true, false}) {
        SCOPED_TRACE(undoing ? "undo" : "redo");
        window->docSaveAction->trigger();
        ASSERT_FALSE(window->IsModified());
        QString told;
        {
            // The drawing cannot take its name back.
            const NameFailure failure(drawing, EIO);
            ScriptedPrompt prompt;
            answerMessage(prompt, told);
            undoing ? undo() : redo();
        }
        EXPECT_TRUE(
            told.startsWith(undoing ? QStringLiteral("没有撤消") : QStringLiteral("没有恢复操作")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(qt_error_string(EIO))) << told.toStdString();
        EXPECT_EQ(drawings(), undoing ? later : earlier);
        EXPECT_EQ(picture(), undoing ? laterPicture : earlierPicture);
        EXPECT_FALSE(window->IsModified());

        undoing ? undo() : redo();
        EXPECT_EQ(drawings(), undoing ? earlier : later);
        EXPECT_EQ(picture(), undoing ? earlierPicture : laterPicture);
        EXPECT_TRUE(window->IsModified());
    }
}

// A drawing whose earlier drawing cannot be kept aside for undo is not made: the editor does
// not open and the clerk learns why. What the editor wrote, when it cannot be kept aside at
// once, is kept by the undo that needs it: the undo brings the earlier drawing back.
TEST_F(WorksheetRedrawTest, ARedrawIsRefusedOrKeptWholeWhereItsDrawingsFindNoRoom)
{
    const int steps = window->docCell->undoStack()->count();

    QString told;
    {
        // The room for the earlier drawing's copy: its name in the park.
        const NameFailure failure(QStringLiteral("before"), ENOSPC);
        ScriptedPrompt prompt;
        answerMessage(prompt, told);
        window->docCell->MoveToCell(at.x(), at.y());
        window->docCellMenuCommand(1211);
    }
    EXPECT_TRUE(told.startsWith(QStringLiteral("无法作图"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("磁盘空间不足："))) << told.toStdString();
    EXPECT_EQ(drawings(), earlier);
    EXPECT_EQ(picture(), earlierPicture);
    EXPECT_EQ(window->docCell->undoStack()->count(), steps);

    {
        const NameFailure failure(QStringLiteral("after"), ENOSPC);
        drawInto(*window, at.x(), at.y(), redrawWithOneLine);
        EXPECT_TRUE(failure.Refused());
    }
    const Files later = drawings();
    const QByteArray laterPicture = picture();
    ASSERT_NE(later, earlier);
    window->docCell->setFocus();
    undo();
    EXPECT_EQ(drawings(), earlier);
    EXPECT_EQ(picture(), earlierPicture);
    redo();
    EXPECT_EQ(drawings(), later);
    EXPECT_EQ(picture(), laterPicture);
}
