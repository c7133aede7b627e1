/*
 * Tests the contents-list window, which LoadContents fills from a tree of folder and template
 * nodes as numbered rows of a cell document. The tests check the row text and formatting, and the
 * navigator menu entries that open the window. They also cover the row and column menus on the
 * headings, the toolbar, which reflects the clicked cell and formats a selection, and export to
 * Excel and printing to PDF. SetUp copies the installed ContentList.cll into TemplatePath before
 * every test. The helpers build trees in a scratch tree widget, flatten the document's rows to
 * text, and drive context menus.
 */
#include "NavigatorFixture.h"

#include "navigator/ContentListBuilder.h"
#include "navigator/TformContentList.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/cellview/TCell.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

namespace {

class ContentListTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs first. The old template is then removed, because
        // QFile::copy refuses to overwrite an existing target.
        NavigatorTest::SetUp();
        // The installed contents template.
        QFile::remove(TformContentList::TemplatePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVANE_PROGRAM_DIR "/lib/ContentList.cll"),
                                TformContentList::TemplatePath()));
    }

    // Makes an item under parent or, when parent is null, a top-level item of scratchTree, so the
    // fixture's tree owns every item it builds. The node record carries only the given Type.
    QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& title, qint16 type)
    {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&scratchTree);
        item->setText(0, title);
        NodeRec rec;
        rec.Type = type;
        SetNodeRec(item, rec);
        return item;
    }

    // A folder with two sub-folders, each with a template node holding a worksheet and one
    // holding none.
    QTreeWidgetItem* example()
    {
        // The tree is built as follows: 01_地基, then TJ-1_土方 and TJ-1_防水 under it. Each of these
        // holds name_统表3 with the worksheet 表一, and name记录 with no worksheet.
        QTreeWidgetItem* top = node(nullptr, QStringLiteral("01_地基"), NodeType::Folder);
        for (const QString& name : {QStringLiteral("土方"), QStringLiteral("防水")}) {
            QTreeWidgetItem* sub = node(top, QStringLiteral("TJ-1_") + name, NodeType::Folder);
            QTreeWidgetItem* used =
                node(sub, name + QStringLiteral("_统表3"), NodeType::TemplateNode);
            node(used, QStringLiteral("表一"), NodeType::Worksheet);
            node(sub, name + QStringLiteral("记录"), NodeType::TemplateNode);
        }
        return top;
    }

    static QStringList rows(const CellDocument& doc)
    {
        QStringList out;
        // Each row from 2 to the end of sheet 0 joins columns 1 to 3 with '|'. For example, "1|土方|
        // 统表3" has number 1 in column 1, the part before '_' in column 2, and the indented rest in
        // column 3.
        for (int r = 2; r < doc.GetRows(0); ++r)
            out << doc.GetCellString(1, r, 0) + QLatin1Char('|') + doc.GetCellString(2, r, 0) +
                       QLatin1Char('|') + doc.GetCellString(3, r, 0);
        return out;
    }

    QPoint sideHeading(TformContentList& window, int row) const
    {
        TCell* cell = window.cellContentList;
        const QRect rect = cell->cellRect(0, row);
        // The point lies 4 pixels left of column 0 of the row, at the row's vertical centre, which
        // places it on the row's heading. It is offset by the viewport's position because the
        // events go to the viewport.
        return QPoint(rect.left() - 4, rect.center().y()) - cell->viewport()->pos();
    }

    // Right-clicks at pos and picks the item with text from the menu.
    static QStringList rightClick(TCell* cell, QPoint pos, const QString& text)
    {
        QStringList shown;
        // The menu runs its own event loop, so sendEvent blocks until it closes. This zero-delay
        // timer fires inside that loop: it records every item, triggers the one whose text
        // matches, and closes the menu. With an empty text, the helper only lists the items.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                shown << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    action->trigger();
            menu->close();
        });
        // The event carries pos in viewport coordinates and the matching global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, cell->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(cell->viewport(), &event);
        return shown;
    }

    QTreeWidget scratchTree;
};

TEST_F(ContentListTest, ListsFoldersAndTemplatesNumberedWithSeparatorRows)
{
    QTreeWidgetItem* top = example();
    TformContentList partial;
    // With false, only template nodes holding a worksheet are listed, so 土方记录 and 防水记录 are left
    // out. A "||" separator row falls between the two sub-folders.
    ASSERT_TRUE(partial.LoadContents(top, false));
    EXPECT_EQ(rows(*partial.cellContentList->document()),
              QStringList({QStringLiteral("|01|地基"), QStringLiteral("|TJ-1|  土方"),
                           QStringLiteral("1|土方|    统表3"), QStringLiteral("||"),
                           QStringLiteral("|TJ-1|  防水"), QStringLiteral("2|防水|    统表3")}));

    TformContentList complete;
    // With true, every template node is listed and numbered in order, 1 to 4 across both
    // sub-folders.
    ASSERT_TRUE(complete.LoadContents(top, true));
    const CellDocument& doc = *complete.cellContentList->document();
    EXPECT_EQ(rows(doc),
              QStringList({QStringLiteral("|01|地基"), QStringLiteral("|TJ-1|  土方"),
                           QStringLiteral("1|土方|    统表3"), QStringLiteral("2||    土方记录"),
                           QStringLiteral("||"), QStringLiteral("|TJ-1|  防水"),
                           QStringLiteral("3|防水|    统表3"), QStringLiteral("4||    防水记录")}));
    // Folders in 黑体, rows one and a half times their best height, a closing line.
    EXPECT_EQ(doc.GetFontName(doc.GetCellFont(3, 2, 0)), QStringLiteral("黑体"));
    // The height is truncated to an int: a best height of 21 gives int(31.5), which is 31.
    EXPECT_EQ(doc.GetRowHeight(0, 2, 0), int(doc.GetRowBestHeight(2, 0) * 1.5));
    // The last row carries border value 3, which is the closing line below the list.
    EXPECT_EQ(doc.GetCellBorder(2, doc.GetRows(0) - 1, 0, 3), 3);
}

TEST_F(ContentListTest, MenuItemsOnFoldersAndAMissingTemplateIsNamed)
{
    // Mask 7 ticks the first three disciplines, 建设单位, 监理 and 土建, so the tree holds the folder 土建.
    ASSERT_NE(newProject(7), nullptr);
    QTreeWidgetItem* folder = nodeByTitle(tree(), QStringLiteral("土建"));
    ASSERT_NE(folder, nullptr);
    tree()->setCurrentItem(folder);
    // The popup shows both contents-list items and hides the summary item while a folder is
    // current. On the node 混凝土 it hides the contents-list item.
    content->projectPopupPopup();
    EXPECT_TRUE(content->mnuGenContentList->isVisible());
    EXPECT_TRUE(content->mnuGenTotalContentList->isVisible());
    EXPECT_FALSE(content->mnuGenerateSummary->isVisible());
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("混凝土")));
    content->projectPopupPopup();
    EXPECT_FALSE(content->mnuGenContentList->isVisible());

    tree()->setCurrentItem(folder);
    {
        ScriptedPrompt prompt;
        int rowsShown = 0;
        // The handler inspects the window before it runs and returns 0 as its result.
        prompt.onDialog([&](QDialog& dialog) {
            auto* window = qobject_cast<TformContentList*>(&dialog);
            EXPECT_NE(window, nullptr);
            if (window) {
                EXPECT_EQ(window->windowTitle(), QStringLiteral("目录"));
                rowsShown = window->cellContentList->document()->GetRows(0);
            }
            return 0;
        });
        content->mnuGenTotalContentList->trigger();
        // Title, header, 土建 and its two template nodes.
        EXPECT_EQ(rowsShown, 5);
    }
    // Without the template, generating the list reports the missing file by its name. The captured
    // box text is then checked.
    QFile::remove(TformContentList::TemplatePath());
    ScriptedPrompt prompt;
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuGenContentList->trigger();
    EXPECT_TRUE(text.contains(QStringLiteral("ContentList.cll"))) << text.toStdString();
}

TEST_F(ContentListTest, RowCommandsOnRowHeadingsAskBeforeDeleting)
{
    TformContentList window;
    ASSERT_TRUE(window.LoadContents(example(), false));
    window.show();
    TCell* cell = window.cellContentList;
    const CellDocument& doc = *cell->document();
    const int before = doc.GetRows(0);
    // Row 3 is made current so that the row commands act on it.
    cell->MoveToCell(1, 3);
    ScriptedPrompt prompt;
    QString text;
    // The first answer is Cancel, so the question is shown but the row count stays the same.
    answerBox(prompt, QStringLiteral("btnCancel"), &text);
    const QStringList shown = rightClick(cell, sideHeading(window, 3), QStringLiteral("删除表行"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("插入表行"), QStringLiteral("删除表行"),
                                  QStringLiteral("追加表行")}));
    EXPECT_EQ(text, QStringLiteral("是否删除当前行?"));
    EXPECT_EQ(doc.GetRows(0), before);
    // After Yes, row 3 (|TJ-1|  土方) is deleted and the former row 4 moves up, so row 3 now holds "
    // 统表3".
    answerBox(prompt, QStringLiteral("btnYes"));
    rightClick(cell, sideHeading(window, 3), QStringLiteral("删除表行"));
    EXPECT_EQ(doc.GetRows(0), before - 1);
    EXPECT_EQ(doc.GetCellString(3, 3, 0), QStringLiteral("    统表3"));
    // Column commands sit on the column headings.
    const QRect first = cell->cellRect(2, 0);
    // A point 4 pixels above the top of column 2 lies on the column heading. The empty text only
    // lists that menu's items.
    const QStringList columnItems = rightClick(
        cell, QPoint(first.center().x(), first.top() - 4) - cell->viewport()->pos(), QString());
    EXPECT_EQ(columnItems, QStringList({QStringLiteral("插入表列"), QStringLiteral("删除表列"),
                                        QStringLiteral("追加表列")}));
}

TEST_F(ContentListTest, ToolbarFollowsTheClickedCellAndFormatsTheSelection)
{
    TformContentList window;
    ASSERT_TRUE(window.LoadContents(example(), true));
    window.show();
    TCell* cell = window.cellContentList;
    CellDocument& doc = *cell->document();
    // After the click below, font style 2+8 shows as bold and underline, align 2+32 as right and
    // Bet2, text style 2 as wrap, and size 14.6 as "14".
    doc.SetCellFontStyle(3, 3, 0, 2 + 8);
    doc.SetCellAlign(3, 3, 0, 2 + 32);
    doc.SetCellTextStyle(3, 3, 0, 2);
    doc.SetCellFontSize(3, 3, 0, 14.6);
    const auto click = [&](int col, int row) {
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {},
                          cell->cellRect(col, row).center() - cell->viewport()->pos());
    };
    click(3, 3);
    EXPECT_TRUE(window.TB_FontStyleBold->isChecked());
    EXPECT_FALSE(window.TB_FontStyleItalic->isChecked());
    EXPECT_TRUE(window.TB_FontStyleUnderline->isChecked());
    EXPECT_TRUE(window.TB_FontAlignRight->isChecked());
    EXPECT_TRUE(window.TB_FontAlignBet2->isChecked());
    EXPECT_FALSE(window.TB_FontAlignLeft->isChecked());
    EXPECT_TRUE(window.toolbtnCellWrap->isChecked());
    EXPECT_EQ(window.Combo_FontSize->currentText(), QStringLiteral("14"));
    // Column 0 changes nothing.
    click(0, 4);
    EXPECT_TRUE(window.TB_FontStyleBold->isChecked());

    // Italic and left-top on a selection of two cells.
    cell->MoveToCell(2, 4);
    // A shift-click extends the selection from (2,4) to (3,4), so two cells of row 4 are selected.
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cell->cellRect(3, 4).center() - cell->viewport()->pos());
    // Each action is first set unchecked, and trigger then checks it and runs it. Bold and
    // underline stay off, so the style becomes italic alone, 4, and the alignment becomes left and
    // top, 1+8.
    window.TB_FontStyleBold->setChecked(false);
    window.TB_FontStyleUnderline->setChecked(false);
    window.TB_FontStyleItalic->setChecked(false);
    window.TB_FontStyleItalic->trigger();
    window.TB_FontAlignLeft->setChecked(false);
    window.TB_FontAlignLeft->trigger();
    window.TB_FontAligntop->setChecked(false);
    window.TB_FontAligntop->trigger();
    for (const int col : {2, 3}) {
        EXPECT_EQ(doc.GetCellFontStyle(col, 4, 0), 4);
        EXPECT_EQ(doc.GetCellAlign(col, 4, 0), 1 + 8);
    }
    // Column 1 lies outside the selection and keeps its style.
    EXPECT_NE(doc.GetCellFontStyle(1, 4, 0), 4);
}

TEST_F(ContentListTest, ExportsToExcelAndPrintsToPdf)
{
    TformContentList window;
    ASSERT_TRUE(window.LoadContents(example(), true));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("目录.xlsx"));
    ScriptedPrompt prompt;
    // The file dialog is answered with this path.
    prompt.answerFile(xlsx);
    window.btnExportExcel->trigger();
    ASSERT_TRUE(QFile::exists(xlsx));
    QProcess python;
    // Excel column 4, rows 3 to 6, holds the document's column 3, rows 2 to 5: the folder, the
    // sub-folder, and the two template titles with their indents.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print('|'.join(str(ws.cell(row=r,column=4).value or '') "
                                 "for r in range(3,7)))"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("地基|  土方|    统表3|    土方记录"));

    const QString pdf = TestEnvironment::outputDir() + QStringLiteral("/contents.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Only sheet 0 is printed, and the call is expected to return 1.
    EXPECT_EQ(CellPrinter::printTo(*window.cellContentList->document(), CellPrintScope::oneSheet(0),
                                   printer),
              1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("统表3"))) << printed.toStdString();
    // 记录 is expected exactly twice, once for 土方记录 and once for 防水记录.
    EXPECT_EQ(printed.count(QStringLiteral("记录")), 2) << printed.toStdString();
}

} // namespace
