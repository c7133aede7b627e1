// Qt's own dialogs, buttons, calendars and edit menus speak Chinese, and boxes carry the
// program's title. Pictures of the save dialog and of a worksheet's calendar go to the test
// output folder for a person to look at (run under Xvfb with QT_QPA_PLATFORM=xcb to see them
// drawn by an X server).
#include "../support/ScriptedPrompt.h"
#include "../support/VisibleTexts.h"
#include "WorksheetFixture.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "core/ChineseFileDialog.h"
#include "core/FontColorDialog.h"
#include "core/ProjectFile.h"
#include "platform/cellview/TCell.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/TformDocument.h"

#include <QAbstractFileIconProvider>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

// Joins name onto TestEnvironment::outputDir(); whether that folder exists is not checked here.
QString outputFile(const QString& name)
{
    return QDir(TestEnvironment::outputDir()).filePath(name);
}

TEST(ChineseInterface, StandardDialogsButtonsAndMenusSpeakChinese)
{
    // Qt's own file dialog rather than the platform's, so its child widgets can be found by object
    // name; in save mode its button box holds Save and Cancel.
    QFileDialog files(nullptr, QStringLiteral("请指定文件名:"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Save)->text().contains(QStringLiteral("保存")));
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    // The folder label must not contain the English word Look, and its text is printed on failure.
    EXPECT_FALSE(lookIn->text().contains(QStringLiteral("Look"))) << lookIn->text().toStdString();
    // The icon provider's type name for a folder is translated as well.
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(TestEnvironment::programDir())),
              QStringLiteral("文件夹"));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("文本"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // Yes and No are checked only by how they start, which allows a suffix after the word.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));

    QCalendarWidget calendar;
    // 12 December makes the month button show 十二月; in QLocale day 1 is Monday, whose short form
    // here is 周一.
    calendar.setSelectedDate(QDate(2026, 12, 12));
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    QLineEdit edit;
    // The context menu belongs to the caller, so unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << text.toStdString();
}

// Qt's dialogs as the program shows them speak Chinese with Chinese conventions: sizes in
// KB, dates as 2026/12/13, type names from the extension, the home folder by name, each
// filter's masks once; the font dialog on the cell's 宋体; the calendar without weeks.
TEST(ChineseInterface, NoDialogShowsLatinOnlyTexts)
{
    // Three entries to list: a 3000-byte project file, an empty text file and a folder.
    QTemporaryDir folder;
    QFile project(folder.filePath(QStringLiteral("阳光花园.kpj")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write(QByteArray(3000, 'x'));
    project.close();
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("drawings")));
    const QStringList fileNames = {QStringLiteral("阳光花园.kpj"), QStringLiteral("notes.txt"),
                                   QStringLiteral("drawings")};

    FileRequest request;
    request.title = QStringLiteral("选择要打开的工程文件");
    request.directory = folder.path();
    request.filter = ProjectFile::FileFilter();
    // Both the open and the save form of the program's dialog are checked.
    for (const auto mode : {QFileDialog::ExistingFile, QFileDialog::AnyFile}) {
        ChineseFileDialog dialog(request, mode,
                                 mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
        dialog.setViewMode(QFileDialog::Detail);
        // All files are shown so the text file appears too, making three rows; the model fills
        // asynchronously, hence QTRY_COMPARE waits.
        dialog.setNameFilter(QStringLiteral("所有文件(*)"));
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 3);
        // The entry names, two of them Latin, are passed along with the dialog.
        expectNoLatinOnlyText(dialog, fileNames);
        // Finds the project file's row by matching its display name under the root; with no match,
        // value(0) gives an invalid index with row -1, every column reads empty, and the checks
        // below fail.
        const QModelIndex kpj =
            list->model()->index(list->model()
                                     ->match(list->model()->index(0, 0, list->rootIndex()),
                                             Qt::DisplayRole, QStringLiteral("阳光花园.kpj"))
                                     .value(0)
                                     .row(),
                                 0, list->rootIndex());
        auto column = [&](int c) { return kpj.siblingAtColumn(c).data().toString(); };
        // The 3000-byte file must read 3 KB, and its type is the extension in capitals followed by
        // 文件.
        EXPECT_EQ(column(1), QStringLiteral("3 KB"));
        EXPECT_EQ(column(2), QStringLiteral("KPJ 文件"));
        // The pattern wants a year starting with 20, slashes, one- or two-digit month, day and
        // hour, and two-digit minutes with nothing after, so 2026/12/13 9:05 matches but a time
        // with seconds or AM/PM does not.
        EXPECT_TRUE(column(3).contains(
            QRegularExpression(QStringLiteral("^20\\d\\d/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d\\d$"))))
            << column(3).toStdString();
        EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("大小"));
        auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        QStringList places;
        for (int r = 0; r < sidebar->model()->rowCount(); ++r)
            places << sidebar->model()->index(r, 0).data().toString();
        // The home folder appears under its Chinese name in the side list.
        EXPECT_TRUE(places.contains(QStringLiteral("主文件夹"))) << joinedTexts(places);
    }
    {
        ChineseFileDialog dialog(request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
        // Opened with the project filter: that filter comes first with its mask once, followed by
        // all files.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), QStringLiteral("资料管理工程文件(*.kpj)"));
        EXPECT_EQ(types->itemText(1), QStringLiteral("所有文件(*)"));
    }
    {
        request.title = QStringLiteral("选择文件夹");
        // Folder picking uses another layout and is checked against the same names.
        ChineseFileDialog dialog(request, QFileDialog::Directory, QFileDialog::AcceptOpen);
        dialog.show();
        expectNoLatinOnlyText(dialog, fileNames);
    }
    {
        QColorDialog dialog(QColor(Qt::red));
        // Qt's colour dialog rather than the system one, so its widgets are Qt's translated ones.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.show();
        expectNoLatinOnlyText(dialog);
    }
    {
        QFont song(QStringLiteral("宋体"));
        song.setPointSizeF(9);
        // The font dialog opened on 9 pt 宋体 must select that family in its list; a picture of it
        // is saved.
        FontColorDialog dialog(FontChoice{song, QColor(Qt::black)});
        dialog.setWindowTitle(QStringLiteral("字体"));
        dialog.show();
        expectNoLatinOnlyText(dialog);
        EXPECT_EQ(dialog.lstFamily->currentItem()->text(), QStringLiteral("宋体"));
        EXPECT_TRUE(dialog.grab().save(outputFile(QStringLiteral("font-dialog.png"))));
    }
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The printer writes PDF into the temporary folder; the dialog is only shown and never
        // run.
        printer.setOutputFileName(folder.filePath(QStringLiteral("out.pdf")));
        QPrintDialog dialog(&printer);
        dialog.show();
        expectNoLatinOnlyText(dialog);
    }
    {
        // Six standard buttons under the program's title, none of which may be left in English.
        QMessageBox box(QMessageBox::Question, QStringLiteral("岱衡施工资料管理系统2"),
                        QStringLiteral("是否保存？"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        box.show();
        expectNoLatinOnlyText(box);
    }
}

TEST(ChineseInterface, BoxesCarryTheProgramTitle)
{
    TformGlobalPrintSetup form;
    // A width that is not a number makes OK raise a box; the scripted handler records its title
    // and accepts it in place of a user.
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

// A WorksheetFixture under its own name, supplying the project and worksheet opened below.
class ChineseDialogsPicture : public WorksheetFixture
{
};

// The project save dialog as the program shows it, and the calendar of a date cell, whole.
TEST_F(ChineseDialogsPicture, SaveDialogAndCalendar)
{
    FileRequest request;
    request.title = QStringLiteral("请指定文件名:");
    request.directory = TestEnvironment::programDir();
    request.fileName = QStringLiteral("阳光花园一期.kpj");
    request.filter = ProjectFile::FileFilter();
    {
        // One project file in the program folder gives the detail view a row to measure; the
        // closing brace closes the file at once.
        QFile listed(QDir(request.directory).filePath(QStringLiteral("二号楼.kpj")));
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    }
    ChineseFileDialog files(request, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    // A fixed size makes the saved picture and the column widths the same each run.
    files.resize(720, 460);
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    // Every date and time shows whole.
    auto* details = files.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
    // Horizontal room the view keeps around a cell's text: twice the focus-frame margin plus one,
    // so with a margin of 2 a date 110 pixels wide needs a date column of at least 116.
    const int margin =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    for (int r = 0; r < details->model()->rowCount(details->rootIndex()); ++r) {
        const QString date = details->model()->index(r, 3, details->rootIndex()).data().toString();
        EXPECT_LE(details->fontMetrics().horizontalAdvance(date) + margin,
                  details->header()->sectionSize(3))
            << date.toStdString();
    }
    EXPECT_TRUE(files.grab().save(outputFile(QStringLiteral("save-dialog.png"))));
    // The places are named in full.
    auto* places = files.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    for (int r = 0; r < places->model()->rowCount(); ++r) {
        const QModelIndex place = places->model()->index(r, 0);
        // Each place's right edge must lie inside the sidebar's viewport, so no name is cut.
        EXPECT_LE(places->visualRect(place).right(), places->viewport()->width())
            << place.data().toString().toStdString();
    }
    files.hide();

    TformDocument window(nullptr, 1, worksheetPt, project.get());
    ASSERT_TRUE(window.LoadDocument());
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A name note of 日期1 on column 1, row 7 makes it the date cell; moving down onto it from row 6
    // must pop up the calendar.
    window.docCell->document()->SetCellNote(1, 7, 0, QStringLiteral("name=日期1"));
    window.docCell->MoveToCell(1, 6);
    window.docCell->setFocus();
    QTest::keyClick(window.docCell, Qt::Key_Down);
    QCalendarWidget* calendar = window.inputAids->calPicker;
    ASSERT_TRUE(calendar->isVisible());
    // Days only, no week numbers; every text Chinese or a number.
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    expectNoLatinOnlyText(*calendar);
    // Whole: as large as it asks to be, on the screen, every day column in view.
    EXPECT_EQ(calendar->size(), calendar->sizeHint());
    EXPECT_TRUE(calendar->screen()->geometry().contains(calendar->frameGeometry()));
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // The day table's headers fit its viewport both ways, so no column or row is scrolled out.
    EXPECT_LE(days->horizontalHeader()->length(), days->viewport()->width());
    EXPECT_LE(days->verticalHeader()->length(), days->viewport()->height());
    // Captures the part of the window holding the calendar, with 20 pixels around it on every
    // side.
    EXPECT_TRUE(window.grab(calendar->geometry().adjusted(-20, -20, 20, 20))
                    .save(outputFile(QStringLiteral("calendar.png"))));
    // Clears the modified state the note edit left before closing.
    window.SetModified(false);
    window.close();
}

} // namespace
