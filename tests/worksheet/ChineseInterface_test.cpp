// Qt's own dialogs, buttons, calendars and edit menus speak Chinese, and boxes carry the
// program's title. Pictures of the save dialog and of a worksheet's calendar go to the test
// output folder for a person to look at (run under Xvfb with QT_QPA_PLATFORM=xcb to see them
// drawn by an X server).
#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "core/TformGlobalPrintSetup.h"
#include "platform/cellview/TCell.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/TformDocument.h"

#include <QAbstractFileIconProvider>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

QString outputFile(const QString& name)
{
    return QDir(TestEnvironment::outputDir()).filePath(name);
}

TEST(ChineseInterface, StandardDialogsButtonsAndMenusSpeakChinese)
{
    QFileDialog files(nullptr, QStringLiteral("请指定文件名:"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Save)->text().contains(QStringLiteral("保存")));
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_FALSE(lookIn->text().contains(QStringLiteral("Look"))) << lookIn->text().toStdString();
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(TestEnvironment::programDir())),
              QStringLiteral("文件夹"));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("文本"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 12));
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << text.toStdString();
}

TEST(ChineseInterface, BoxesCarryTheProgramTitle)
{
    TformGlobalPrintSetup form;
    form.edtWidth->setText(QStringLiteral("宽"));
    QString caption;
    ScriptedPrompt prompt;
    prompt.onDialog([&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        dialog.accept();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("岱衡施工资料管理系统2"));
}

class ChineseDialogsPicture : public WorksheetFixture
{
};

// The project save dialog as the program shows it, and the calendar of a date cell, whole.
TEST_F(ChineseDialogsPicture, SaveDialogAndCalendar)
{
    QFileDialog files(nullptr, QStringLiteral("请指定文件名:"), TestEnvironment::programDir());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setNameFilters(
        {QStringLiteral("资料管理工程文件(*.kpj)"), QStringLiteral("所有文件(*.*)")});
    files.selectFile(QStringLiteral("阳光花园一期.kpj"));
    files.resize(720, 460);
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    EXPECT_TRUE(files.grab().save(outputFile(QStringLiteral("save-dialog.png"))));
    files.hide();

    TformDocument window(nullptr, 1, worksheetPt, project.get());
    window.SetTreeNode(node);
    ASSERT_TRUE(window.LoadDocument());
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.docCell->document()->SetCellNote(1, 7, 0, QStringLiteral("name=日期1"));
    window.docCell->MoveToCell(1, 6);
    window.docCell->setFocus();
    QTest::keyClick(window.docCell, Qt::Key_Down);
    QCalendarWidget* calendar = window.inputAids->calPicker;
    ASSERT_TRUE(calendar->isVisible());
    // Whole: as large as it asks to be, inside the window, every day column in view.
    EXPECT_EQ(calendar->size(), calendar->sizeHint());
    EXPECT_TRUE(window.rect().contains(calendar->geometry()));
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    EXPECT_LE(days->horizontalHeader()->length(), days->viewport()->width());
    EXPECT_LE(days->verticalHeader()->length(), days->viewport()->height());
    EXPECT_TRUE(window.grab(calendar->geometry().adjusted(-20, -20, 20, 20))
                    .save(outputFile(QStringLiteral("calendar.png"))));
    window.SetModified(false);
    window.close();
}

} // namespace
