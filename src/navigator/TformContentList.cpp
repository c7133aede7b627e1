/*
 * Shows a folder node's table of contents in a cell view and lets the user reformat, extend,
 * print, preview and export it. LoadContents opens the contents template, detaches it from its
 * file and has a ContentListBuilder fill it. After that the toolbar handlers read their controls
 * and write the values into every selected cell through forSelection. Clicking a cell sets those
 * same controls from the cell's stored font, style, alignment and wrap. Right-clicking a heading
 * offers row or column commands, which act on sheet 0.
 */
#include "navigator/TformContentList.h"

#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "navigator/ContentListBuilder.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/cellprint/ExcelExporter.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/FontNames.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Ids of the heading popup commands: the 200x ids go on the row headings and the 300x ids on the
// column headings. cellContentListMenuCommand matches on the same constants.
constexpr int insertRowId = 2001;
constexpr int deleteRowId = 2002;
constexpr int appendRowId = 2003;
constexpr int insertColId = 3001;
constexpr int deleteColId = 3002;
constexpr int appendColId = 3003;

// Adds a text action to the toolbar and gives it the object name and tooltip. The caller connects
// it afterwards.
QAction* makeToolAction(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                        bool checkable)
{
    QAction* action = bar->addAction(text);
    action->setObjectName(QString::fromUtf8(name));
    action->setToolTip(hint);
    action->setCheckable(checkable);
    return action;
}

// True only when the user answers Yes; Cancel or closing the box counts as no.
bool confirmDelete(const QString& text)
{
    return ShowMessageBox(QStringLiteral("确认"), text, MessageKind::Warning,
                          MessageButton::Yes | MessageButton::Cancel) == MessageResult::Yes;
}

} // namespace

// The layout runs top to bottom: the toolbar, then the cell view (stretch 1, so it takes all the
// spare height), then a 41-pixel button row. The close button rejects the dialog, so the contents
// are thrown away.
TformContentList::TformContentList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContentList"));
    setWindowTitle(QStringLiteral("目录"));
    resize(743, 579);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar();
    layout->addWidget(tlbCellFormat);

    cellContentList = new TCell(this);
    cellContentList->setObjectName(QStringLiteral("cellContentList"));
    layout->addWidget(cellContentList, 1);
    connect(cellContentList, &TCell::OnMouseLClick, this,
            &TformContentList::cellContentListMouseLClick);
    connect(cellContentList, &TCell::OnMenuStart, this,
            &TformContentList::cellContentListMenuStart);
    connect(cellContentList, &TCell::OnMenuCommand, this,
            &TformContentList::cellContentListMenuCommand);

    auto* pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(pnl1);
    buttons->addStretch(1);
    // The buttons are not auto-default, so pressing Enter in the cell view does not click preview
    // or print.
    const auto addButton = [&](QPushButton*& button, const char* name, const QString& text) {
        button = new QPushButton(text, pnl1);
        button->setObjectName(QString::fromUtf8(name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
    };
    addButton(btnPreview, "btnPreview", QStringLiteral("打印预览(&R)"));
    addButton(btnPrint, "btnPrint", QStringLiteral("打印(&P)"));
    addButton(btnClose, "btnClose", QStringLiteral("关闭(&C)"));
    layout->addWidget(pnl1);
    connect(btnPreview, &QPushButton::clicked, this, &TformContentList::btnPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TformContentList::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the format toolbar. Every control only writes to the selection when it is used;
// cellContentListMouseLClick sets the controls back from the clicked cell.
void TformContentList::createToolBar()
{
    tlbCellFormat = new QToolBar(QStringLiteral("单元格格式工具"), this);
    tlbCellFormat->setObjectName(QStringLiteral("tlbCellFormat"));
    tlbCellFormat->setMovable(true);
    tlbCellFormat->setFloatable(true);

    Combo_FontName = new QComboBox(tlbCellFormat);
    Combo_FontName->setObjectName(QStringLiteral("Combo_FontName"));
    Combo_FontName->setToolTip(QStringLiteral("字体"));
    Combo_FontName->setEditable(true);
    Combo_FontName->setMaxVisibleItems(20);
    Combo_FontName->addItems(FontNames::boxNames());
    Combo_FontName->setMinimumWidth(140);
    tlbCellFormat->addWidget(Combo_FontName);
    connect(Combo_FontName, &QComboBox::textActivated, this,
            &TformContentList::Combo_FontNameChange);

    Combo_FontSize = new QComboBox(tlbCellFormat);
    Combo_FontSize->setObjectName(QStringLiteral("Combo_FontSize"));
    Combo_FontSize->setToolTip(QStringLiteral("字号"));
    Combo_FontSize->setEditable(true);
    // The offered sizes are suggestions only: the box is editable, and Combo_FontSizeChange
    // accepts any positive integer.
    for (const int size : {5,  6,  7,  8,  9,  10, 11, 12,  14,  16,  18,  20,  22,   24,
                           26, 28, 30, 36, 42, 48, 72, 100, 150, 300, 500, 800, 1200, 2000})
        Combo_FontSize->addItem(QString::number(size));
    // "10" matches the size that cellContentListMouseLClick shows for a cell with no size of its
    // own.
    Combo_FontSize->setEditText(QStringLiteral("10"));
    tlbCellFormat->addWidget(Combo_FontSize);
    connect(Combo_FontSize, &QComboBox::textActivated, this,
            &TformContentList::Combo_FontSizeChange);

    TB_FontStyleBold = makeToolAction(tlbCellFormat, "TB_FontStyleBold", QStringLiteral("B"),
                                      QStringLiteral("粗体"), true);
    TB_FontStyleItalic = makeToolAction(tlbCellFormat, "TB_FontStyleItalic", QStringLiteral("I"),
                                        QStringLiteral("斜体"), true);
    TB_FontStyleUnderline = makeToolAction(tlbCellFormat, "TB_FontStyleUnderline",
                                           QStringLiteral("U"), QStringLiteral("下划线"), true);
    // The three style actions share one handler, which rebuilds the whole style from all three
    // check states rather than toggling one bit.
    for (QAction* action : {TB_FontStyleBold, TB_FontStyleItalic, TB_FontStyleUnderline})
        connect(action, &QAction::triggered, this, &TformContentList::TB_FontStyleBoldClick);
    TB_BackColor = makeToolAction(tlbCellFormat, "TB_BackColor", QStringLiteral("背景"),
                                  QStringLiteral("背景色"), false);
    connect(TB_BackColor, &QAction::triggered, this, &TformContentList::TB_BackColorClick);
    toolbtnCellWrap = makeToolAction(tlbCellFormat, "toolbtnCellWrap", QStringLiteral("折行"),
                                     QStringLiteral("折行显示"), true);
    connect(toolbtnCellWrap, &QAction::triggered, this, &TformContentList::toolbtnCellWrapClick);
    tlbCellFormat->addSeparator();

    // ExclusiveOptional allows at most one checked action per group, and clicking the checked
    // action unchecks it. This leaves that direction with no alignment, which
    // TB_FontAlignLeftClick turns into 0.
    auto* horizontal = new QActionGroup(this);
    horizontal->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto* vertical = new QActionGroup(this);
    vertical->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    TB_FontAlignLeft = makeToolAction(tlbCellFormat, "TB_FontAlignLeft", QStringLiteral("左"),
                                      QStringLiteral("居左"), true);
    TB_FontAlignBet1 = makeToolAction(tlbCellFormat, "TB_FontAlignBet1", QStringLiteral("中"),
                                      QStringLiteral("水平居中"), true);
    TB_FontAlignRight = makeToolAction(tlbCellFormat, "TB_FontAlignRight", QStringLiteral("右"),
                                       QStringLiteral("居右"), true);
    TB_FontAligntop = makeToolAction(tlbCellFormat, "TB_FontAligntop", QStringLiteral("上"),
                                     QStringLiteral("居上"), true);
    TB_FontAlignBet2 = makeToolAction(tlbCellFormat, "TB_FontAlignBet2", QStringLiteral("正"),
                                      QStringLiteral("垂直居中"), true);
    TB_FontAlignbottom = makeToolAction(tlbCellFormat, "TB_FontAlignbottom", QStringLiteral("下"),
                                        QStringLiteral("居下"), true);
    for (QAction* action : {TB_FontAlignLeft, TB_FontAlignBet1, TB_FontAlignRight})
        horizontal->addAction(action);
    for (QAction* action : {TB_FontAligntop, TB_FontAlignBet2, TB_FontAlignbottom})
        vertical->addAction(action);
    // All six alignment actions share one handler that combines both groups, so changing one
    // direction rewrites the other with its current state.
    for (QAction* action : {TB_FontAlignLeft, TB_FontAlignBet1, TB_FontAlignRight, TB_FontAligntop,
                            TB_FontAlignBet2, TB_FontAlignbottom})
        connect(action, &QAction::triggered, this, &TformContentList::TB_FontAlignLeftClick);
    tlbCellFormat->addSeparator();
    btnExportExcel = makeToolAction(tlbCellFormat, "btnExportExcel", QStringLiteral("导出Excel"),
                                    QStringLiteral("导出到Excel"), false);
    connect(btnExportExcel, &QAction::triggered, this, &TformContentList::btnExportExcelClick);
}

// The contents template inside the application's template library folder.
QString TformContentList::TemplatePath()
{
    return GetAppDir() + templateLibDir + QStringLiteral("/ContentList.cll");
}

bool TformContentList::LoadContents(const QTreeWidgetItem* node, bool complete)
{
    CellDocument& doc = *cellContentList->document();
    const QString path = TemplatePath();
    // OpenFile reports success as 1; any other value shows the path together with the document's
    // last error text.
    if (doc.OpenFile(path, QString()) != 1) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("打开目录模板“%1”发生错误。").arg(path), MessageKind::Error,
                       MessageButton::OK, doc.lastErrorText());
        return false;
    }
    // The contents live in this window only.
    doc.closefile();
    // Fill adds the entries under node (complete is passed through unchanged), and Finish
    // completes the table after the last entry.
    ContentListBuilder builder(doc);
    builder.Fill(node, complete);
    builder.Finish();
    // Row and column commands live on the headings.
    doc.ShowTopLabel(1, 0);
    doc.ShowSideLabel(1, 0);
    doc.SetCurSheet(0);
    // The freshly built table is not counted as a user change.
    doc.SetModified(false);
    cellContentList->ReDraw();
    return true;
}

template <typename Fn>
void TformContentList::forSelection(Fn&& fn)
{
    // The range starts empty (col2 and row2 are -1), so nothing changes unless GetSelectRange
    // fills in the bounds. Both ends are inclusive: columns 1 to 2 and rows 3 to 4 give four
    // calls. The redraw runs even when the range is empty.
    int col1 = 0, row1 = 0, col2 = -1, row2 = -1;
    cellContentList->GetSelectRange(col1, row1, col2, row2);
    for (int c = col1; c <= col2; ++c) {
        for (int r = row1; r <= row2; ++r)
            fn(c, r);
    }
    cellContentList->ReDraw();
}

// Runs only when upDown is 0 and the click lands on a cell from column 1 and row 1 onward. It
// reads the view's current cell rather than col and row.
void TformContentList::cellContentListMouseLClick(int col, int row, int upDown)
{
    if (upDown != 0 || col < 1 || row < 1)
        return;
    const CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    const int c = cellContentList->GetCurrentCol();
    const int r = cellContentList->GetCurrentRow();
    const int font = doc.GetCellFont(c, r, sheet);
    // A font index of -1 shows 宋体, the dialog's own font, and a size of 0 shows 10.
    Combo_FontName->setEditText(font == -1 ? QStringLiteral("宋体") : doc.GetFontName(font));
    const int size = int(doc.GetCellFontSize(c, r, sheet));
    Combo_FontSize->setEditText(size == 0 ? QStringLiteral("10") : QString::number(size));
    const int style = doc.GetCellFontStyle(c, r, sheet);
    // Only even styles from 0 to 14 are read as the sum of bold 2, italic 4 and underline 8. For
    // example, 10 checks bold and underline. Any other value leaves the three buttons as they
    // were.
    if (style >= 0 && style <= 14 && style % 2 == 0) {
        TB_FontStyleBold->setChecked(style & 2);
        TB_FontStyleItalic->setChecked(style & 4);
        TB_FontStyleUnderline->setChecked(style & 8);
    }
    // Each flag is tested on its own: left 1, right 2, horizontal centre 4, top 8, bottom 16,
    // vertical centre 32. For example, 20 checks centre and bottom.
    const int align = doc.GetCellAlign(c, r, sheet);
    TB_FontAlignLeft->setChecked(align & 1);
    TB_FontAlignBet1->setChecked(align & 4);
    TB_FontAlignRight->setChecked(align & 2);
    TB_FontAligntop->setChecked(align & 8);
    TB_FontAlignBet2->setChecked(align & 32);
    TB_FontAlignbottom->setChecked(align & 16);
    // Text style 2 is shown as wrapped; toolbtnCellWrapClick writes 2 or 1.
    toolbtnCellWrap->setChecked(doc.GetCellTextStyle(c, r, sheet) == 2);
}

// Called when a popup menu opens over the cell view. It adds commands only for the two heading
// areas; anywhere else it adds nothing.
void TformContentList::cellContentListMenuStart(int, int, int area)
{
    // Row commands on the row headings, column commands on the column headings.
    if (area == TCell::SideLabelArea) {
        cellContentList->AddPopMenu(insertRowId, QStringLiteral("插入表行"), 0);
        cellContentList->AddPopMenu(deleteRowId, QStringLiteral("删除表行"), 0);
        cellContentList->AddPopMenu(appendRowId, QStringLiteral("追加表行"), 0);
    } else if (area == TCell::TopLabelArea) {
        cellContentList->AddPopMenu(insertColId, QStringLiteral("插入表列"), 0);
        cellContentList->AddPopMenu(deleteColId, QStringLiteral("删除表列"), 0);
        cellContentList->AddPopMenu(appendColId, QStringLiteral("追加表列"), 0);
    }
}

// Every command acts on sheet 0, which LoadContents makes current.
void TformContentList::cellContentListMenuCommand(int col, int row, int id)
{
    const CellDocument& doc = *cellContentList->document();
    switch (id) {
    case insertRowId:
        cellContentList->InsertRow(row, 1, 0);
        break;
    case deleteRowId:
        if (confirmDelete(QStringLiteral("是否删除当前行?")))
            cellContentList->DeleteRow(row, 1, 0);
        break;
    case appendRowId:
        // Inserting at the row count puts the new row after the last one; with 12 rows it goes in
        // at 12.
        cellContentList->InsertRow(doc.GetRows(0), 1, 0);
        break;
    case insertColId:
        cellContentList->InsertCol(col, 1, 0);
        break;
    case deleteColId:
        if (confirmDelete(QStringLiteral("是否删除当前列?")))
            cellContentList->DeleteCol(col, 1, 0);
        break;
    case appendColId:
        cellContentList->InsertCol(doc.GetCols(0), 1, 0);
        break;
    default:
        break;
    }
}

// Looks up the typed or chosen name in the document's font table and writes that index into each
// selected cell.
void TformContentList::Combo_FontNameChange()
{
    CellDocument& doc = *cellContentList->document();
    const int font = doc.FindFontIndex(Combo_FontName->currentText(), 1);
    const int sheet = doc.GetCurSheet();
    forSelection([&](int c, int r) { doc.SetCellFont(c, r, sheet, font); });
}

void TformContentList::Combo_FontSizeChange()
{
    bool ok = false;
    // The text is trimmed before parsing, so " 12 " gives 12. "10.5", letters or anything at or
    // below 0 are refused with a message, and no cell changes.
    const int size = Combo_FontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("“%1”不是有效的字号。").arg(Combo_FontSize->currentText()),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    forSelection([&](int c, int r) { doc.SetCellFontSize(c, r, sheet, size); });
}

// Sums the three buttons the same way cellContentListMouseLClick reads them back. Bold with italic
// gives 2 + 4 = 6.
void TformContentList::TB_FontStyleBoldClick()
{
    const int style = (TB_FontStyleBold->isChecked() ? 2 : 0) +
                      (TB_FontStyleItalic->isChecked() ? 4 : 0) +
                      (TB_FontStyleUnderline->isChecked() ? 8 : 0);
    CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    forSelection([&](int c, int r) { doc.SetCellFontStyle(c, r, sheet, style); });
}

// The colour dialog starts from the current cell's colour, or white when the cell has none (a
// negative index). Cancelling the dialog leaves every cell unchanged.
void TformContentList::TB_BackColorClick()
{
    CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    const int current = doc.GetCellBackColor(cellContentList->GetCurrentCol(),
                                             cellContentList->GetCurrentRow(), sheet);
    const QColor initial = current < 0 ? QColor(Qt::white) : QColor(doc.GetColor(current));
    const std::optional<QColor> chosen = Prompt::current().color(initial, this, QString());
    if (!chosen)
        return;
    // The chosen colour is turned into an index in the document's colour table, and that index is
    // written to the cells.
    const int index = doc.FindColorIndex(chosen->rgb(), 1);
    forSelection([&](int c, int r) { doc.SetCellBackColor(c, r, sheet, index); });
}

// Checked writes text style 2 and unchecked writes 1, the value that cellContentListMouseLClick
// reads as not wrapped.
void TformContentList::toolbtnCellWrapClick()
{
    const int style = toolbtnCellWrap->isChecked() ? 2 : 1;
    CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    forSelection([&](int c, int r) { doc.SetCellTextStyle(c, r, sheet, style); });
}

void TformContentList::TB_FontAlignLeftClick()
{
    // The first checked action in each group wins, and a group with none checked adds 0. Left with
    // vertical centre gives 1 + 32 = 33.
    const int horizontal = TB_FontAlignLeft->isChecked()    ? 1
                           : TB_FontAlignBet1->isChecked()  ? 4
                           : TB_FontAlignRight->isChecked() ? 2
                                                            : 0;
    const int vertical = TB_FontAligntop->isChecked()      ? 8
                         : TB_FontAlignBet2->isChecked()   ? 32
                         : TB_FontAlignbottom->isChecked() ? 16
                                                           : 0;
    CellDocument& doc = *cellContentList->document();
    const int sheet = doc.GetCurSheet();
    forSelection([&](int c, int r) { doc.SetCellAlign(c, r, sheet, horizontal + vertical); });
}

// Prints sheet 0 only, after the user picks a printer through the current Prompt.
void TformContentList::btnPrintClick()
{
    CellPrinter::PrintSheet(
        *cellContentList->document(), CellPrintScope::oneSheet(0),
        [this](QPrinter& printer) { return Prompt::current().choosePrinter(printer, this); });
}

// Previews sheet 0, with the same printer choice available from inside the preview.
void TformContentList::btnPreviewClick()
{
    const CellDocument& doc = *cellContentList->document();
    // The window's document, borrowed for the preview.
    std::shared_ptr<const CellDocument> shared(&doc, [](const CellDocument*) {});
    CellPrintJob job({CellPrintJob::documentOf(shared, CellPrintScope::oneSheet(0))});
    CellPrinter::preview(
        job, doc.printSetup(), [](QDialog& dialog) { return Prompt::current().exec(dialog); },
        [this](QPrinter& printer) { return Prompt::current().choosePrinter(printer, this); }, this);
}

// An empty path means the save dialog was cancelled. The export itself reports success as 1, and
// otherwise its error text goes into the message.
void TformContentList::btnExportExcelClick()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("导出到Excel");
    request.fileName = QStringLiteral("目录.xlsx");
    request.filter = QStringLiteral("Excel文件(*.xlsx)|*.xlsx");
    request.defaultSuffix = ExcelExporter::defaultSuffix();
    const QString path = Prompt::current().saveFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    if (ExcelExporter::ExportExcelFile(*cellContentList->document(), path, &error) != 1)
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("导出Excel文件发生错误。"),
                       MessageKind::Error, MessageButton::OK, error);
}
