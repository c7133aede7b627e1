/*
 * Exercises a worksheet document window on its own, without the main window. It covers loading in
 * edit mode 1 and the preview modes 2 and 3, and judging typed, pasted, cut and picked values. It
 * also covers saving and reloading, locking cells and binding them to project properties, close
 * prompts, error boxes and the recent-documents list. The fixture's open() builds a TformDocument
 * for the fixture's worksheet record and loads it. Tests then drive it through docCell with real
 * key and mouse events, so the same handlers run as for a user, and ScriptedPrompt answers the
 * boxes that appear.
 */
#include "worksheet/TformDocument.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "core/TFormShowMessage.h"
#include "core/TolvaneApplication.h"
#include "platform/cellview/TCell.h"
#include "platform/settings/RegistryStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <memory>
#include <tuple>

namespace {

using ButtonText::cancel;
using ButtonText::no;
using ButtonText::ok;
using ButtonText::yes;

class TformDocumentTest : public WorksheetFixture
{
protected:
    // A window of the worksheet (or template) loaded in mode.
    std::unique_ptr<TformDocument> open(DocumentMode mode, bool expectLoaded = true)
    {
        // Mode 1 opens the worksheet for editing; modes 2 and 3 open previews, as the tests below
        // check.
        auto window = std::make_unique<TformDocument>(nullptr, mode, worksheetPt, project.get());
        // expectLoaded is false for files that fail to load; the window is returned either way, so
        // the test can still drive it.
        EXPECT_EQ(window->LoadDocument(), expectLoaded);
        window->resize(800, 600);
        return window;
    }

    CellDocument& docOf(TformDocument& window) { return *window.docCell->document(); }

    // Types text into (col, row) as the user does: select, type, Enter.
    void type(TformDocument& window, int col, int row, const QString& text)
    {
        window.docCell->MoveToCell(col, row);
        window.docCell->setFocus();
        QTest::keyClicks(window.docCell, text);
        QTest::keyClick(window.docCell, Qt::Key_Return);
    }

    // FindKey positions the project table on the worksheet's record first, so the Jj field read is
    // that record's saved judgement.
    bool recordJj()
    {
        project->table->FindKey(worksheetPt);
        return project->table->FieldByName(QStringLiteral("Jj")).AsBoolean();
    }

    // Counts the entries under the recent-documents registry key; when the key cannot be opened,
    // the count is 0.
    static int recentCount()
    {
        RegistryStore store;
        return store.openKey(RecentLists::documentsKey(), false) ? int(store.getKeyNames().size())
                                                                 : 0;
    }

    // Closes the window through its close event; true when it closed.
    static bool closeWindow(std::unique_ptr<TformDocument>& window)
    {
        // close() returns false when the close event is ignored, as on Cancel, and the window is
        // then kept for further use.
        const bool closed = window->close();
        if (closed)
            window.reset();
        return closed;
    }
};

} // namespace

TEST_F(TformDocumentTest, EditModeLoadsRecordFileRulesAndTips)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    EXPECT_TRUE(window->loaded);
    EXPECT_EQ(window->title, QStringLiteral("钢筋检验批"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("钢筋检验批"));
    EXPECT_EQ(window->cellFileName, worksheetFile());
    EXPECT_EQ(doc.GetFileName(), worksheetFile()) << "an edited worksheet stays attached";
    EXPECT_FALSE(window->IsModified());

    // Bound cells show the project's values; a locked one keeps its own text.
    EXPECT_EQ(doc.GetCellString(1, 2, 0), QStringLiteral("滨江花园"));
    EXPECT_EQ(doc.GetCellString(1, 3, 0), QStringLiteral("手写单位"));
    // The template's grey heading cells became read-only without colour.
    EXPECT_EQ(doc.GetCellInput(0, 0, 0), 5);
    EXPECT_EQ(doc.GetCellBackColor(0, 0, 0), -1);
    EXPECT_EQ(doc.GetCellInput(3, 4, 0), 1);
    EXPECT_EQ(doc.GetSheetLabel(0), QStringLiteral("第1页"));
    // The mark pictures entered the document and their indexes its first note.
    EXPECT_EQ(doc.GetImageCount(), 2);
    // GetCellNoteValue takes the sheet before column and row, while the document's own getters
    // take column, row, then sheet.
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, QStringLiteral("ImageIndexCircle")),
              QStringLiteral("0"));
    EXPECT_EQ(window->redtTips->toPlainText(), QStringLiteral("钢筋检验批填写说明"));
    // The tips pane is 100 pixels high, the same height the screenshot test reads from pnlBottom.
    EXPECT_EQ(window->TipsHeight(), 100);
    EXPECT_TRUE(window->docSaveAction->isEnabled());
    // Edit mode leaves the workbook writable: WorkbookReadonly is 0 here and 1 in the previews.
    EXPECT_EQ(doc.GetProperty(CellBook::WorkbookReadonly), 0);
}

TEST_F(TformDocumentTest, PreviewsAreDetachedAndReadOnly)
{
    const QByteArray before = readFile(worksheetFile());
    // Both preview modes detach the document from its file, disable saving, and shade the value
    // cells in grey.
    for (const DocumentMode mode : {DocumentMode(2), DocumentMode(3)}) {
        SCOPED_TRACE(int(mode));
        auto window = open(mode);
        CellDocument& doc = docOf(*window);
        EXPECT_EQ(doc.GetFileName(), QString());
        EXPECT_FALSE(window->docSaveAction->isEnabled());
        EXPECT_EQ(doc.GetProperty(CellBook::WorkbookReadonly), 1);
        // The shade is looked up by its colour, so the check holds whatever palette index it
        // received.
        const int shade = doc.FindColorIndex(qRgb(0xEE, 0xEE, 0xEE), 0);
        EXPECT_EQ(doc.GetCellBackColor(3, 4, 0), shade);
        // Only mode 3 keeps the worksheet path in cellFileName, even though its document is
        // detached too.
        EXPECT_EQ(window->cellFileName, mode == 2 ? QString() : worksheetFile());
        // The preview window is minimised, never closed, and never saved over the worksheet.
        window->SetModified(true);
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isMinimized());
        ScriptedPrompt prompt;
        prompt.pressButton(ok);
        // The slot is called directly, bypassing the disabled action. OK answers whatever box it
        // shows, and the file check after the loop proves nothing was written.
        window->docSaveActionExecute(window->docSaveAction);
    }
    EXPECT_EQ(readFile(worksheetFile()), before);
}

TEST_F(TformDocumentTest, DamagedWorksheetFileIsReportedAndNeverSavedOver)
{
    // Replaces the worksheet with text that is not a cell file, so loading fails and exactly one
    // box is shown.
    writeFile(worksheetFile(), "not a worksheet");
    ScriptedPrompt prompt;
    prompt.pressButton(ok);
    auto window = open(1, false);
    EXPECT_EQ(prompt.dialogsShown, 1);
    window->SetModified(true);
    // The failed window returns 0 from SaveDocument even while modified, and the damaged file
    // stays as it was.
    EXPECT_EQ(window->SaveDocument(false), 0);
    EXPECT_EQ(readFile(worksheetFile()), QByteArray("not a worksheet"));
    window->SetModified(false);
}

TEST_F(TformDocumentTest, UnmodifiedWindowSavesNothing)
{
    auto window = open(1);
    // With the file removed, a return of 1 and no file afterwards show that an unmodified window
    // reports success without writing.
    QFile::remove(worksheetFile());
    EXPECT_EQ(window->SaveDocument(false), 1);
    EXPECT_FALSE(QFile::exists(worksheetFile()));
}

TEST_F(TformDocumentTest, TypedValuesAreJudgedSavedAndReloaded)
{
    auto window = open(1);
    window->show();
    CellDocument& doc = docOf(*window);
    // Enter commits the value, so it is judged at once: 12 in (3,4) gets qualified=false in its
    // note, and the worksheet's Jj turns false.
    type(*window, 3, 4, QStringLiteral("12"));
    EXPECT_EQ(doc.GetCellString(3, 4, 0), QStringLiteral("12"));
    EXPECT_TRUE(window->IsModified());
    // The edit marks the project modified as well as the window.
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(window->actionUndo->isEnabled());
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, QStringLiteral("qualified")),
              QStringLiteral("false"));
    EXPECT_FALSE(window->Jj());
    // The tree node's image follows the judgement: 11 here, and 2 once the worksheet is qualified
    // again below.
    EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 11);

    // The warning on a value far above the maximum: No keeps the old text.
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        // 20 in (4,4) raises a warning, and answering No keeps the cell's earlier, empty text.
        type(*window, 4, 4, QStringLiteral("20"));
    }
    EXPECT_EQ(doc.GetCellString(4, 4, 0), QString());

    // Saving also writes the judgement to the record, which recordJj reads back.
    ASSERT_EQ(window->SaveDocument(false), 1);
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(recordJj());
    window->hide();
    window.reset();

    // A fresh load shows that both the value and the unqualified state came from the saved file.
    auto again = open(1);
    EXPECT_EQ(docOf(*again).GetCellString(3, 4, 0), QStringLiteral("12"));
    EXPECT_FALSE(again->Jj());
    EXPECT_EQ(docOf(*again).GetImageCount(), 2) << "the marks enter a document once";

    // Deleting the bad value makes the worksheet qualified again.
    again->show();
    again->docCell->MoveToCell(3, 4);
    again->docCell->setFocus();
    // Delete goes through the same judging as typing, so Jj and the node image update.
    QTest::keyClick(again->docCell, Qt::Key_Delete);
    EXPECT_EQ(docOf(*again).GetCellString(3, 4, 0), QString());
    EXPECT_TRUE(again->Jj());
    EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 2);
    again->SetModified(false);
}

TEST_F(TformDocumentTest, EditRefusalOfReadOnlyAndDateCells)
{
    auto window = open(1);
    window->show();
    CellDocument& doc = docOf(*window);
    // Typing into the read-only heading at (0,0) is refused.
    type(*window, 0, 0, QStringLiteral("x"));
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("项目"));
    // A Type=date note makes the cell refuse typed text; neither refusal marks the window
    // modified.
    doc.SetCellNote(5, 6, 0, QStringLiteral("Type=date"));
    type(*window, 5, 6, QStringLiteral("x"));
    EXPECT_EQ(doc.GetCellString(5, 6, 0), QString());
    EXPECT_FALSE(window->IsModified());
}

TEST_F(TformDocumentTest, LockUnlockBindAndRefresh)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    window->docCell->MoveToCell(1, 2);
    // With the cursor on the bound cell (1,2), the lock action locks it and switches the menu
    // entry to its unlock text.
    window->actionCellLock->trigger();
    EXPECT_TRUE(CellNoteProps::IsCellLocked(doc, 0, 1, 2));
    EXPECT_EQ(window->mnuLockCell->text(), QStringLiteral("解除单元格锁定(&U)"));
    EXPECT_TRUE(window->IsModified());
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ok);
        // Locking an already locked cell shows one box, which OK closes.
        window->actionCellLock->trigger();
        EXPECT_EQ(prompt.dialogsShown, 1);
    }

    // A locked cell keeps the clerk's text through a refresh; unlocking gives the value back.
    doc.SetCellString(1, 2, 0, QStringLiteral("改过"));
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("新名称"));
    window->RefreshPropertyCells();
    EXPECT_EQ(doc.GetCellString(1, 2, 0), QStringLiteral("改过"));
    // mnuLockCell now acts as unlock: it clears the lock and refills the cell with the current
    // property value.
    window->mnuLockCell->trigger();
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 1, 2));
    EXPECT_EQ(doc.GetCellString(1, 2, 0), QStringLiteral("新名称"));
    EXPECT_EQ(window->mnuLockCell->text(), QStringLiteral("单元格锁定(&K)"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ok);
        window->actionCellUnlock->trigger();
    }

    // Binding through "工程属性列表": OK without a choice is refused, then one is picked.
    Settings().ini().writeString(QStringLiteral("可用类型"), QStringLiteral("施工单位"), QString());
    window->docCell->MoveToCell(2, 6);
    {
        ScriptedPrompt prompt;
        // The first OK click with no choice is refused with a box, which the pressButton below
        // answers. The handler then picks the property and clicks OK again.
        prompt.onDialog([&](QDialog& dialog) {
            ScriptedPrompt::click(dialog, ok);
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbProjPropList"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("施工单位")));
            return ScriptedPrompt::click(dialog, ok);
        });
        prompt.pressButton(ok);
        window->actionCellAsProjectProp->trigger();
    }
    EXPECT_EQ(CellNoteProps::GetCellPropertyName(doc, 0, 2, 6), QStringLiteral("施工单位"));
    // The bound cell takes the project's value for the chosen property.
    EXPECT_EQ(doc.GetCellString(2, 6, 0), QStringLiteral("一建"));

    // The read-only switch follows the current cell for the whole selection.
    window->docCell->selectRange(2, 7, 3, 8);
    window->actSetReadOnly->trigger();
    EXPECT_EQ(doc.GetCellInput(3, 8, 0), 5);
    window->actSetReadOnly->trigger();
    EXPECT_EQ(doc.GetCellInput(3, 8, 0), 1);
    window->SetModified(false);
}

TEST_F(TformDocumentTest, ClipboardCutJudgesAndPasteJudges)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    // Activation sets cut and paste from the current cell.
    window->docCell->MoveToCell(3, 5);
    window->FormActivate();
    QApplication::clipboard()->setText(QStringLiteral("3"));
    window->actionPaste->trigger();
    EXPECT_EQ(doc.GetCellString(3, 5, 0), QStringLiteral("3"));
    EXPECT_FALSE(window->Jj());
    // The judged value gets cell image index 1; the cut below removes it, giving -1, and Jj turns
    // true again.
    EXPECT_EQ(doc.GetCellImageIndex(3, 5, 0), 1);

    window->actionCut->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("3"));
    EXPECT_EQ(doc.GetCellString(3, 5, 0), QString());
    EXPECT_TRUE(window->Jj());
    EXPECT_EQ(doc.GetCellImageIndex(3, 5, 0), -1);

    window->docCell->MoveToCell(0, 2);
    // Copying from the read-only label (0,2) is allowed and puts its text on the clipboard.
    window->actionCopyText->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("工程名称"));
    window->SetModified(false);
}

// A merged cell, cut or copied, is one cell's text: pasted into a single cell it brings
// no tabs or line end of the cells it covers.
TEST_F(TformDocumentTest, AMergedCellGoesToTheClipboardAsOneCell)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    // Merges columns 2 to 4 of row 7 into one cell.
    doc.MergeCells(2, 7, 4, 7, 0);
    // Activation sets cut and paste from the current cell.
    window->docCell->MoveToCell(1, 8);
    window->FormActivate();
    for (QAction* take : {window->actionCut, window->actionCopyText}) {
        SCOPED_TRACE(take->text().toStdString());
        doc.SetCellString(2, 7, 0, QStringLiteral("合格"));
        // Moving to the covered cell (3,7) selects the whole merge, which is the 3 by 1 rectangle
        // starting at (2,7).
        window->docCell->MoveToCell(3, 7);
        int col1, row1, col2, row2;
        window->docCell->GetSelectRange(col1, row1, col2, row2);
        ASSERT_EQ(QRect(QPoint(col1, row1), QPoint(col2, row2)), QRect(2, 7, 3, 1));
        take->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("合格"));
        window->docCell->MoveToCell(1, 8);
        window->actionPaste->trigger();
        EXPECT_EQ(doc.GetCellString(1, 8, 0), QStringLiteral("合格"));
        // Cleared so the next round pastes into an empty cell.
        doc.SetCellString(1, 8, 0, QString());
    }
    window->SetModified(false);
}

TEST_F(TformDocumentTest, ActivationChangesNoData)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    // Type 4 is the check-box cell type, as the preview check-box test also sets it.
    doc.SetCellType(5, 7, 0, 4);
    doc.SetCellNote(5, 7, 0, QStringLiteral("Checked=false\r\nSelfSet=A9:是"));
    window->docCell->MoveToCell(5, 7);
    // saveData snapshots the whole document, so any write during activation shows up as a
    // difference.
    const QByteArray before = doc.saveData();
    window->FormActivate();
    EXPECT_EQ(doc.saveData(), before);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(window->actionCut->isEnabled());
    EXPECT_TRUE(window->actionCopyText->isEnabled());
    // Activation also makes the window's tree node the current item.
    EXPECT_EQ(tree.currentItem(), node);
}

TEST_F(TformDocumentTest, CloseAsksAndKeepsTheWorksheetFile)
{
    const QByteArray original = readFile(worksheetFile());
    auto window = open(1);
    window->show();
    type(*window, 3, 5, QStringLiteral("7"));
    ASSERT_TRUE(window->IsModified());

    {
        ScriptedPrompt prompt;
        // Cancel aborts the close; nothing is saved, and the document is not added to the recent
        // list.
        prompt.pressButton(cancel);
        EXPECT_FALSE(closeWindow(window));
    }
    EXPECT_EQ(readFile(worksheetFile()), original);
    EXPECT_EQ(recentCount(), 0);

    {
        ScriptedPrompt prompt;
        // No closes without saving, yet the document is still added to the recent list.
        prompt.pressButton(no);
        EXPECT_TRUE(closeWindow(window));
    }
    EXPECT_EQ(readFile(worksheetFile()), original) << "the worksheet file survives the close";
    EXPECT_EQ(recentCount(), 1);

    window = open(1);
    window->show();
    type(*window, 3, 5, QStringLiteral("8"));
    {
        ScriptedPrompt prompt;
        // Yes saves before closing, and reopening shows the new value.
        prompt.pressButton(yes);
        EXPECT_TRUE(closeWindow(window));
    }
    ASSERT_TRUE(QFile::exists(worksheetFile()));
    window = open(1);
    EXPECT_EQ(docOf(*window).GetCellString(3, 5, 0), QStringLiteral("8"));
}

TEST_F(TformDocumentTest, FailedSaveKeepsTheWindowOpen)
{
    auto window = open(1);
    window->show();
    type(*window, 3, 5, QStringLiteral("7"));
    // The file cannot be replaced: a folder stands in its place.
    QFile::remove(worksheetFile());
    QDir().mkpath(worksheetFile());
    {
        ScriptedPrompt prompt;
        // Yes tries to save, the failure box is answered with OK, and the close is cancelled, so
        // the edit is kept.
        prompt.pressButton(yes);
        prompt.pressButton(ok);
        EXPECT_FALSE(closeWindow(window));
    }
    EXPECT_TRUE(window->IsModified());
    // With the folder gone, the same answer saves the file and closes the window.
    QDir(worksheetFile()).removeRecursively();
    ScriptedPrompt prompt;
    prompt.pressButton(yes);
    EXPECT_TRUE(closeWindow(window));
    EXPECT_TRUE(QFile::exists(worksheetFile()));
}

// Both reach the clerk while information boxes are switched off; a worksheet whose record is
// gone is not saved, and the window stays unsaved.
TEST_F(TformDocumentTest, MissingRecordsAreToldAndNothingIsSavedWithout)
{
    // Registers an unchecked action as the show-information switch, which turns information boxes
    // off; it is unregistered at the end because the action lives on the stack.
    QAction showInformation;
    showInformation.setCheckable(true);
    showInformation.setChecked(false);
    RegisterShowInformationAction(&showInformation);
    // The text, the icon and the title of each box; the program's box shows its icon as a
    // picture.
    using Shown = std::tuple<QString, QMessageBox::Icon, QString>;
    // Reports an icon only when exactly one of the four pictures is visible; none or several read
    // as NoIcon and fail the comparison.
    const auto iconOf = [](const TFormShowMessage& form) {
        const std::pair<const QLabel*, QMessageBox::Icon> pictures[] = {
            {form.imgWarning, QMessageBox::Warning},
            {form.imgError, QMessageBox::Critical},
            {form.imgInformation, QMessageBox::Information},
            {form.imgConfirm, QMessageBox::Question}};
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int count = 0;
        for (const auto& [picture, meaning] : pictures) {
            if (!picture->isHidden()) {
                icon = meaning;
                ++count;
            }
        }
        return count == 1 ? icon : QMessageBox::NoIcon;
    };
    QList<Shown> shown;
    ScriptedPrompt prompt;
    // The first box must be a QMessageBox and the second the program's TFormShowMessage, in the
    // order the expected list gives.
    prompt.onDialog([&shown](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        EXPECT_NE(box, nullptr) << "not the system box";
        if (box)
            shown.append({box->text(), box->icon(), box->windowTitle()});
        return int(QMessageBox::Ok);
    });
    prompt.onDialog([&shown, &iconOf](QDialog& dialog) {
        auto* form = qobject_cast<TFormShowMessage*>(&dialog);
        EXPECT_NE(form, nullptr) << "not the program's box";
        if (form)
            shown.append({form->Label1->text(), iconOf(*form), form->windowTitle()});
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    Table& table = *project->table;
    ASSERT_TRUE(table.FindKey(worksheetPt));
    table.Edit();
    // Points the record's OriginPt at 999, so the worksheet's template cannot be found while
    // loading.
    table.FieldByName(QStringLiteral("OriginPt")).SetFloat(999);
    table.Post();
    // The worksheet still loads without its template's tips.
    auto window = open(1);
    type(*window, 3, 5, QStringLiteral("7"));
    ASSERT_TRUE(table.FindKey(worksheetPt));
    // With the record deleted after the edit, the save cannot locate the worksheet node, and the
    // window stays modified.
    table.Delete();
    window->docSaveAction->trigger();
    EXPECT_TRUE(window->IsModified());
    // The error text embeds the window title without the [*] modified marker.
    const QString caption = window->windowTitle().remove(QStringLiteral("[*]"));
    EXPECT_EQ(shown, (QList<Shown>{{QStringLiteral("没有找到模板"), QMessageBox::Information,
                                    TolvaneApplication::title()},
                                   {QStringLiteral("保存工作表") + caption +
                                        QStringLiteral("发生错误。\n没有定位到工作表节点，"
                                                       "工作表没有保存到工程中。"),
                                    QMessageBox::Critical, QStringLiteral("警告")}}));
    window->SetModified(false);
    RegisterShowInformationAction(nullptr);
}

TEST_F(TformDocumentTest, RecentWorksheetListKeepsSix)
{
    // Eight records, pt 10 to 17, share file W5; each close adds an entry, but the list stops at
    // six.
    for (int i = 0; i < 8; ++i) {
        const double pt = 10 + i;
        addRecord(pt, QStringLiteral("表%1").arg(i), QStringLiteral("W5"));
        TformDocument window(nullptr, 1, pt, project.get());
        ASSERT_TRUE(window.LoadDocument());
        // An unmodified window closes without a prompt.
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(recentCount(), 6);
}

TEST_F(TformDocumentTest, DropDownPickIsJudgedAgainstUnqualifiedWords)
{
    auto window = open(1);
    window->show();
    CellDocument& doc = docOf(*window);
    // Two choices separated by CRLF; the second is listed in the note's UnQualifiedWords.
    doc.SetDroplistCell(4, 6, 0, QStringLiteral("合格\r\n差"), 0xffff);
    doc.SetCellNote(4, 6, 0, QStringLiteral("UnQualifiedWords=差,不合格"));
    window->docCell->MoveToCell(4, 6);
    window->docCell->setFocus();
    // Alt+Down opens the drop-down list as a popup; Down then Return picks its second entry.
    QTest::keyClick(window->docCell, Qt::Key_Down, Qt::AltModifier);
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(doc.GetCellString(4, 6, 0), QStringLiteral("差"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 4, 6, QStringLiteral("qualified")),
              QStringLiteral("false"));
    EXPECT_FALSE(window->Jj());
    EXPECT_TRUE(window->IsModified());
    window->SetModified(false);
}

TEST_F(TformDocumentTest, ProtectedProjectSavesWithItsPassword)
{
    // Marks the project as protected, so the saved file opens only with the password
    // GetCellFilePassword gives for the project.
    project->SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    auto window = open(1);
    window->show();
    type(*window, 3, 5, QStringLiteral("6"));
    ASSERT_EQ(window->SaveDocument(false), 1);
    CellDocument plain;
    // OpenFile returns 0 without the password and 1 with it.
    EXPECT_EQ(plain.OpenFile(worksheetFile(), QString()), 0);
    EXPECT_EQ(plain.OpenFile(worksheetFile(), GetCellFilePassword(project.get())), 1);
    EXPECT_EQ(plain.GetCellString(3, 5, 0), QStringLiteral("6"));
}

TEST_F(TformDocumentTest, PreviewHintAndTipsMenu)
{
    auto window = open(2);
    window->show();
    window->FormActivate();
    // Activation of a preview shows the hint txt1 and leaves only text copying enabled.
    ASSERT_TRUE(window->txt1->isVisible());
    EXPECT_TRUE(window->txt1->text().startsWith(QStringLiteral("正在预览模板表")));
    EXPECT_FALSE(window->actionCut->isEnabled());
    EXPECT_FALSE(window->actionPaste->isEnabled());
    EXPECT_FALSE(window->actionDelete->isEnabled());
    EXPECT_EQ(window->actionDelete->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
    EXPECT_TRUE(window->actionCopyText->isEnabled());

    // The hint follows the pointer once it moved more than two pixels.
    const QPoint start = window->txt1->pos();
    // The press is at (5,5). Moving to (7,5) is exactly two pixels, so the hint stays; moving to
    // (25,15) shifts it by the full (20,10).
    QTest::mousePress(window->txt1, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(window->txt1, QPoint(7, 5));
    EXPECT_EQ(window->txt1->pos(), start) << "a move of two pixels in one direction";
    QTest::mouseMove(window->txt1, QPoint(25, 15));
    EXPECT_EQ(window->txt1->pos(), start + QPoint(20, 10));
    QTest::mouseRelease(window->txt1, Qt::LeftButton, {}, QPoint(25, 15));

    // The tips pane's copy entry needs a selection.
    emit window->pmTipsPopup->aboutToShow();
    EXPECT_FALSE(window->mnuCopy->isEnabled());
    // Select all gives the tips a selection, so the next aboutToShow enables copy.
    window->mnuSelectAll->trigger();
    emit window->pmTipsPopup->aboutToShow();
    EXPECT_TRUE(window->mnuCopy->isEnabled());
    window->mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("钢筋检验批填写说明"));
}

// A check box that writes another cell does so in a preview too, but a preview is never
// modified and never marks its project.
TEST_F(TformDocumentTest, CheckBoxInAPreviewMarksNothingModified)
{
    auto window = open(3);
    CellDocument& doc = docOf(*window);
    doc.SetCellType(5, 7, 0, 4);
    // SelfSet=A9 targets column 0, row 8 counted from 0, and the click fills that cell with the
    // text after the colon.
    doc.SetCellString(5, 7, 0, QStringLiteral("1"));
    doc.SetCellNote(5, 7, 0, QStringLiteral("Checked=true\r\nSelfSet=A9:是"));
    window->show();
    // Cleared so the expectation below sees only what the click does.
    project->SetModified(false);
    const QRect rect = window->docCell->cellRect(5, 7);
    // The cell centre is mapped into the viewport, since mouse events go there.
    QTest::mouseClick(window->docCell->viewport(), Qt::LeftButton, {},
                      window->docCell->viewport()->mapFrom(window->docCell, rect.center()));
    EXPECT_EQ(doc.GetCellString(0, 8, 0), QStringLiteral("是"));
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(project->IsModified());
}
