/*
 * Drives the worksheet commands end to end through the main window: the auto-evaluate settings
 * dialog, the sign options of auto fill, auto fill in an open worksheet, and the export button.
 * Each step sets up a ScriptedPrompt before triggering an action, because the action opens a modal
 * dialog and only returns once it closes. The prompt's callback inspects and edits that dialog and
 * returns the button to press. Results are then read back from the settings ini through iniValue
 * and from the worksheet's CellDocument. Order matters: what is written to the ini before a
 * trigger is what the dialog loads, and what OK stores is what later typed or filled cells are
 * judged by.
 */
#include "../support/ScriptedPrompt.h"
#include "WorksheetMainFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/PromptAnswers.h"
#include "core/RandomSource.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformAutoEvaluateSetup.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformAutoFillNumSetup.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformExportExcel.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QTest>
#include <QUndoStack>

namespace {

// Ini section names shared by the dialogs under test and the assertions; iniValue reads keys under
// these two sections.
const QString evaluate = QStringLiteral("自动评估");
const QString fillSection = QStringLiteral("自动填数字");

// The main window as the program starts it (the worksheet editor's commands registered
// first) with the fixture's worksheet open in it.
class WorksheetCommandsMainTest : public WorksheetMainFixture
{
protected:
    // The fixture opens the main window at 900 by 700 with the worksheet editor's commands
    // registered.
    WorksheetCommandsMainTest() : WorksheetMainFixture(QSize(900, 700)) {}

    // Enters text the way a user does: moves the cursor to (col, row), focuses the grid, types the
    // keys and presses Return so the edit is committed and the value is judged as it would be by
    // hand, as the colour check after typing "10" relies on.
    void type(int col, int row, const QString& text)
    {
        window->docCell->MoveToCell(col, row);
        window->docCell->setFocus();
        QTest::keyClicks(window->docCell, text);
        QTest::keyClick(window->docCell, Qt::Key_Return);
    }

    // The default "-" makes a missing key read as "-", so it can be told apart from a stored empty
    // string or zero.
    QString iniValue(const QString& section, const char* key) const
    {
        return Settings().ini().readString(section, QString::fromUtf8(key), QStringLiteral("-"));
    }
};

} // namespace

// Opens the evaluate setup dialog four times: defaults and refusal of bad multiples, Cancel
// writing nothing, OK normalising out-of-range stored values, and ticking a mark when both were
// off.
TEST_F(WorksheetCommandsMainTest, EvaluationSettingsThroughTheMainMenu)
{
    // The menu items are only expected enabled once the worksheet is open.
    ASSERT_TRUE(open());
    ASSERT_TRUE(main->mnuAutoEvaluateSetup->isEnabled());
    ASSERT_TRUE(main->mnuAutoFillNum->isEnabled());

    // Defaults; bad multiples are refused one by one; "蓝色" for values on a limit.
    {
        // Scoped so this script answers only the dialog opened by the trigger at the end of the
        // block.
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoEvaluateSetup&>(d);
            EXPECT_TRUE(dialog.chkDrawQualified->isChecked());
            EXPECT_EQ(dialog.cbbDrawQualified->currentText(), QStringLiteral("圆"));
            EXPECT_TRUE(dialog.chkDrawUnQualified->isChecked());
            EXPECT_EQ(dialog.cbbDrawUnQualified->currentText(), QStringLiteral("三角"));
            EXPECT_TRUE(dialog.chkUpperWarning->isChecked());
            EXPECT_EQ(dialog.edtTimes->text(), QStringLiteral("1.5"));
            EXPECT_EQ(dialog.color1->currentText(), QStringLiteral("红色"));
            EXPECT_EQ(dialog.color2->currentText(), QStringLiteral("红色"));
            // Sixteen colours in each list; a stored colour outside them is tested further down.
            EXPECT_EQ(dialog.color1->count(), 16);
            EXPECT_EQ(dialog.tbCircl->value(), 3);
            EXPECT_EQ(dialog.tbSanjiao->value(), 3);
            EXPECT_FALSE(dialog.imgCircle->pixmap().isNull());

            // Unticking the warning disables the multiple box, yet OK still validates its text:
            // each bad value below is refused with the same message and the dialog stays open, so
            // result() stays 0.
            dialog.chkUpperWarning->click();
            EXPECT_FALSE(dialog.edtTimes->isEnabled());
            // Zero, a negative, letters, a lone sign or point, empty, and exponent form are all
            // refused; "1e2" is refused although its value would be positive.
            for (const char* bad : {"0", "-1", "abc", "-", ".", "", "1e2"}) {
                dialog.edtTimes->setText(QString::fromUtf8(bad));
                QString message;
                // A nested prompt for the message box OK raises; answerMessage records its text in
                // message.
                ScriptedPrompt box;
                answerMessage(box, message);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
                EXPECT_EQ(message, QStringLiteral("请输入一个大于0的数字。")) << bad;
                EXPECT_EQ(dialog.result(), 0) << bad;
            }
            // Re-tick the warning and enter "1.50", which the ini shows as "1.5" afterwards.
            dialog.chkUpperWarning->click();
            dialog.edtTimes->setText(QStringLiteral("1.50"));
            // Unticking the qualified mark disables its shape list and stores -1 for that row.
            dialog.chkDrawQualified->click();
            EXPECT_FALSE(dialog.cbbDrawQualified->isEnabled());
            // Blue for values on a limit; the ini stores it as 0xFF0000, the byte order reversed
            // from the 0x0000FF read from the cell.
            dialog.color1->setCurrentIndex(dialog.color1->findText(QStringLiteral("蓝色")));
            dialog.tbSanjiao->setValue(5);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        main->mnuAutoEvaluateSetup->trigger();
    }
    // After OK: -1 means no qualified mark, 0 is the triangle shown for the unqualified row, the
    // untouched red of color2 is 255, and the triangle depth is the slider's 5.
    EXPECT_EQ(iniValue(evaluate, "合格"), QStringLiteral("-1"));
    EXPECT_EQ(iniValue(evaluate, "不合格"), QStringLiteral("0"));
    EXPECT_EQ(iniValue(evaluate, "警告倍数限制"), QStringLiteral("1.5"));
    EXPECT_EQ(iniValue(evaluate, "临界数字颜色"), QString::number(0xFF0000));
    EXPECT_EQ(iniValue(evaluate, "不合格数字颜色"), QStringLiteral("255"));
    EXPECT_EQ(iniValue(evaluate, "三角颜色深度"), QStringLiteral("5"));

    // The open window judges the next value on a limit in blue.
    type(3, 4, QStringLiteral("10"));
    CellDocument* doc = window->docCell->document();
    // 10 equals the max=[10] of cell (3,4), so it lies on the limit and takes the blue chosen
    // above; the mask drops the high byte of the stored colour.
    EXPECT_EQ(doc->GetColor(doc->GetCellTextColor(3, 4, 0)) & 0xFFFFFF, 0x0000FFu);

    // Cancel writes nothing; a colour outside the sixteen and marks out of range.
    Settings().ini().writeInteger(evaluate, QStringLiteral("不合格数字颜色"), 0x123456);
    Settings().ini().writeInteger(evaluate, QStringLiteral("合格"), 7);
    // A snapshot of the whole settings file, so Cancel can be shown to write nothing at all rather
    // than just to leave these keys alone.
    const QByteArray before = [] {
        QFile file(Settings::fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoEvaluateSetup&>(d);
            EXPECT_TRUE(dialog.chkDrawQualified->isChecked());
            EXPECT_EQ(dialog.cbbDrawQualified->currentText(), QStringLiteral("圆"));
            // SelectedColor still returns the loaded colour although the list has no entry for it,
            // and mark 7 loads as a ticked circle.
            EXPECT_EQ(TformAutoEvaluateSetup::SelectedColor(dialog.color2), 0x123456);
            // A change made before Cancel, which must not reach the file.
            dialog.color1->setCurrentIndex(0);
            return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
        });
        main->mnuAutoEvaluateSetup->trigger();
    }
    QFile file(Settings::fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Kept on OK.
    {
        ScriptedPrompt prompt;
        // OK without changes rewrites what was loaded: the odd colour survives, and mark 7 is
        // saved as 1, the circle the dialog showed.
        prompt.pressButton(QStringLiteral("确定(&O)"));
        main->mnuAutoEvaluateSetup->trigger();
    }
    EXPECT_EQ(iniValue(evaluate, "不合格数字颜色"), QString::number(0x123456));
    EXPECT_EQ(iniValue(evaluate, "合格"), QStringLiteral("1"));

    // No mark on either row: the lists show the form's shapes; ticking 画 stores them.
    Settings().ini().writeInteger(evaluate, QStringLiteral("合格"), -1);
    Settings().ini().writeInteger(evaluate, QStringLiteral("不合格"), -1);
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoEvaluateSetup&>(d);
            EXPECT_FALSE(dialog.chkDrawQualified->isChecked());
            EXPECT_EQ(dialog.cbbDrawQualified->currentText(), QStringLiteral("圆"));
            EXPECT_EQ(dialog.cbbDrawUnQualified->currentText(), QStringLiteral("三角"));
            dialog.chkDrawQualified->click();
            dialog.chkDrawUnQualified->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        main->mnuAutoEvaluateSetup->trigger();
    }
    // Ticking stores the shape each list shows: the circle as 1 and the triangle as 0.
    EXPECT_EQ(iniValue(evaluate, "合格"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(evaluate, "不合格"), QStringLiteral("0"));
}

TEST_F(WorksheetCommandsMainTest, EvaluationDialogScreenshot)
{
    // Renders the dialog on its own without opening a worksheet, checks its fixed size and saves
    // the picture under the test output folder.
    TformAutoEvaluateSetup dialog(main.get());
    dialog.show();
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(image.size(), QSize(361, 247));
    EXPECT_TRUE(image.save(
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("TformAutoEvaluateSetup.png"))));
}

// Runs without open(): the sign settings are reached from the main menu with no worksheet open.
TEST_F(WorksheetCommandsMainTest, SignSettingsThroughTheMainMenu)
{
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoFillNumSetup&>(d);
            // The fixture switched both off.
            EXPECT_FALSE(dialog.chkAddSign->isChecked());
            EXPECT_FALSE(dialog.chkNumNewLine->isChecked());
            dialog.chkAddSign->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        main->mnuAutoFillNum->trigger();
    }
    // OK stores booleans as "1" and "0"; the new-line option left alone stays "0".
    EXPECT_EQ(iniValue(fillSection, "Signed"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(fillSection, "SignNewLine"), QStringLiteral("0"));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& d) {
            // Ticking the new-line option and then cancelling must leave SignNewLine at "0".
            dynamic_cast<TformAutoFillNumSetup&>(d).chkNumNewLine->click();
            return ScriptedPrompt::click(d, QStringLiteral("取消(&C)"));
        });
        main->mnuAutoFillNum->trigger();
    }
    EXPECT_EQ(iniValue(fillSection, "SignNewLine"), QStringLiteral("0"));
}

// Fills a selection in the open worksheet, checks the value ranges, the refusal of bad dialog
// input, that everything is one undo step, overwrite, and that an empty fill changes nothing.
TEST_F(WorksheetCommandsMainTest, AutoFillInTheWindow)
{
    ASSERT_TRUE(open());
    CellDocument* doc = window->docCell->document();
    // Both sign options on: each filled value gets a "+" and then CR LF before the number, as
    // checked below.
    Settings().ini().writeBool(fillSection, QStringLiteral("Signed"), true);
    Settings().ini().writeBool(fillSection, QStringLiteral("SignNewLine"), true);
    // The fixture: (3..5, 4) max 10; (3..4, 5) min 5; (1, 3) locked. A design requirement
    // column with a row below it, a read-only cell that compares with its limit column.
    doc->SetCellString(4, 1, 0, QStringLiteral("设计要求"));
    doc->SetCellString(4, 6, 0, QStringLiteral("±3"));
    // Existing text in a fillable cell, kept unless Overwrite is ticked.
    doc->SetCellString(3, 4, 0, QStringLiteral("4"));
    // A limit that is not a number, so this cell is skipped by the fill.
    doc->SetCellNote(4, 5, 0, QStringLiteral("min=[abc]"));
    // Clearing the flag and counting undo steps lets the fill's own effects be measured on their
    // own.
    window->SetModified(false);
    const int steps = window->docCell->undoStack()->count();

    // Cancel changes nothing; a Precision of 16 is refused.
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("取消(&C)"));
        window->docCell->selectRange(3, 4, 4, 5);
        window->actAutoFillNum->trigger();
    }
    EXPECT_FALSE(window->IsModified());
    // Seeded so the random values repeat from run to run; the assertions still check only ranges
    // and formats.
    RandomSource::seed(7);
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoFillConfirm&>(d);
            // Defaults when nothing is stored in the ini: a range of 1.0, no decimals, and
            // overwrite off.
            EXPECT_EQ(dialog.lbledtRange->text(), QStringLiteral("1.0"));
            EXPECT_EQ(dialog.lbledtPrecision->text(), QStringLiteral("0"));
            EXPECT_FALSE(dialog.chkOverwrite->isChecked());
            // Each range and precision pair is refused with its message and the dialog stays open;
            // 16 decimals gets the generic invalid-number message, not the one for a negative
            // count.
            const std::tuple<const char*, const char*, const char*> refused[] = {
                {"0", "0", "偏差范围必须为一大于0的数字！"},
                {"x", "0", "数字不合法！"},
                {"1", "-1", "小数位数必须为一不小于0的整数！"},
                {"1", "16", "数字不合法！"},
            };
            for (const auto& [range, precision, text] : refused) {
                dialog.lbledtRange->setText(QString::fromUtf8(range));
                dialog.lbledtPrecision->setText(QString::fromUtf8(precision));
                QString message;
                ScriptedPrompt box;
                answerMessage(box, message);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
                EXPECT_EQ(message, QString::fromUtf8(text));
                EXPECT_EQ(dialog.result(), 0);
            }
            // A range of 0.8 and one decimal, both saved to the ini as typed.
            dialog.lbledtRange->setText(QStringLiteral("0.8"));
            dialog.lbledtPrecision->setText(QStringLiteral("1"));
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        // Columns 3 to 5 of rows 4 to 6; cells with no limit and no design requirement stay empty.
        window->docCell->selectRange(3, 4, 5, 6);
        window->actAutoFillNum->trigger();
    }
    EXPECT_EQ(iniValue(fillSection, "Range"), QStringLiteral("0.8"));
    EXPECT_EQ(iniValue(fillSection, "Precision"), QStringLiteral("1"));
    EXPECT_EQ(doc->GetCellString(3, 4, 0), QStringLiteral("4")) << "text kept";
    // Cells with max 10 and range 0.8 get values between 1.0 and 9.0 with exactly one decimal;
    // mid(3) skips the "+" and CR LF prefix.
    for (const QPoint cell : {QPoint(4, 4), QPoint(5, 4)}) {
        const QString value = doc->GetCellString(cell.x(), cell.y(), 0);
        ASSERT_TRUE(value.startsWith(QStringLiteral("+\r\n"))) << value.toStdString();
        const double number = value.mid(3).toDouble();
        EXPECT_GE(number, 1.0);
        EXPECT_LE(number, 9.0);
        EXPECT_EQ(value.mid(3).section(QLatin1Char('.'), 1).size(), 1);
    }
    // The min 5 cell gets a value between 5.5 and 9.5.
    const double lower = doc->GetCellString(3, 5, 0).mid(3).toDouble();
    EXPECT_GE(lower, 5.5);
    EXPECT_LE(lower, 9.5);
    EXPECT_TRUE(doc->GetCellString(4, 5, 0).isEmpty()) << "a bad limit fills nothing";
    const QString required = doc->GetCellString(5, 6, 0);
    EXPECT_FALSE(required.isEmpty()) << "the design requirement ±3";
    EXPECT_TRUE(doc->GetCellString(3, 6, 0).isEmpty()) << "left of the heading";
    EXPECT_EQ(doc->GetCellString(4, 6, 0), QStringLiteral("±3"));
    EXPECT_TRUE(window->IsModified());
    // Each filled value was judged: its verdict is in its note.
    EXPECT_TRUE(doc->GetCellNote(4, 4, 0).contains(QStringLiteral("qualified")));

    // One undo step takes every value back.
    EXPECT_EQ(window->docCell->undoStack()->count(), steps + 1);
    // A single undo removes every value and note the fill wrote, while text that was there before
    // stays.
    window->actionUndo->trigger();
    EXPECT_TRUE(doc->GetCellString(4, 4, 0).isEmpty());
    EXPECT_TRUE(doc->GetCellString(5, 6, 0).isEmpty());
    EXPECT_EQ(doc->GetCellString(3, 4, 0), QStringLiteral("4"));
    EXPECT_FALSE(doc->GetCellNote(4, 4, 0).contains(QStringLiteral("qualified")));

    // Overwriting refills a cell with text; a read-only cell that compares with the limit
    // column to its left is filled too.
    doc->SetCellString(4, 7, 0, QStringLiteral("√"));
    doc->SetCellNote(4, 7, 0, QStringLiteral("max=[10]\r\nmin=[0]"));
    doc->SetCellNote(5, 7, 0, QStringLiteral("ComEvaluate=TRUE"));
    doc->SetCellInput(5, 7, 0, 5);
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoFillConfirm&>(d);
            // Overwrite is not remembered, so the dialog opens unticked and the second fill ticks
            // it again.
            EXPECT_FALSE(dialog.chkOverwrite->isChecked()) << "not kept from the last fill";
            dialog.chkOverwrite->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        // Only (3,4), which holds "4"; with overwrite on it is refilled with a new value.
        window->docCell->selectRange(3, 4, 3, 4);
        window->actAutoFillNum->trigger();
        ScriptedPrompt again;
        again.onDialog([](QDialog& d) {
            dynamic_cast<TformAutoFillConfirm&>(d).chkOverwrite->click();
            return ScriptedPrompt::click(d, QStringLiteral("确定(&O)"));
        });
        window->docCell->selectRange(5, 7, 5, 7);
        window->actAutoFillNum->trigger();
    }
    EXPECT_NE(doc->GetCellString(3, 4, 0), QStringLiteral("4"));
    EXPECT_FALSE(doc->GetCellString(5, 7, 0).isEmpty());
    EXPECT_TRUE(doc->GetCellNote(5, 7, 0).contains(QStringLiteral("qualified")));
    EXPECT_TRUE(window->Jj()) << "values inside their limits keep the worksheet qualified";

    // Nothing to fill: no step, not modified.
    window->SetModified(false);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("确定(&O)"));
        // Column 0 of rows 2 and 3 holds only labels with no limits, so OK fills nothing, adds no
        // undo step and leaves the window unmodified.
        window->docCell->selectRange(0, 2, 0, 3);
        window->actAutoFillNum->trigger();
    }
    EXPECT_FALSE(window->IsModified());
}

TEST_F(WorksheetCommandsMainTest, MainWindowExportButtonExportsTheActiveWorksheet)
{
    ASSERT_TRUE(open());
    // Activation is cleared and set again, so the worksheet's sub-window is the active one when
    // the export button is checked and triggered.
    main->mdiArea->setActiveSubWindow(nullptr);
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    ASSERT_TRUE(main->toolbtnExportExcel->isEnabled());
    QTemporaryDir out;
    // Typed without an extension; the export adds .xlsx.
    const QString target = out.filePath(QStringLiteral("导出"));
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<TformExportExcel&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导出为Excel"));
        dialog.lbledtTargetFile->setText(target);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    QString done;
    // Answers the message shown after a successful export.
    answerMessage(prompt, done);
    main->toolbtnExportExcel->trigger();
    EXPECT_TRUE(QFile::exists(target + QStringLiteral(".xlsx")));
    EXPECT_FALSE(window->IsModified()) << "exporting changes nothing";
}
