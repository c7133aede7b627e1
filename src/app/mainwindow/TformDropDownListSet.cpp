/*
 * Edits the named drop-down lists kept in a CustomDropDownList file. lists mirrors lstDropListName
 * row for row, and ListBox1 shows the items of the selected list. Adding or replacing items and
 * adding lists change only this copy until OK calls SaveLists. Deleting a list erases it from the
 * file before the form, and importing replaces the whole file and then reloads it. Selected() is
 * the gate that every edit of a list goes through. Export writes the in-memory copy, unsaved edits
 * included.
 */
#include "app/mainwindow/TformDropDownListSet.h"

#include "core/DropDownListFile.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shared by the export and import file dialogs.
const QString dpdFilter = QStringLiteral("岱衡列表导出文件(*.dpd)|*.dpd|所有文件(*.*)|*.*");

// Creates a button with both its text and its object name, so the controls can be found by name.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

TformDropDownListSet::TformDropDownListSet(QWidget* parent, const QString& fileName)
    : QDialog(parent), file(fileName)
{
    setObjectName(QStringLiteral("formDropDownListSet"));
    setWindowTitle(QStringLiteral("自定义下拉列表"));
    resize(528, 262);
    lstDropListName = new QListWidget(this);
    lstDropListName->setObjectName(QStringLiteral("lstDropListName"));
    btnAddDropDownList = button(this, "btnAddDropDownList", QStringLiteral("增加列表类型(&A)"));
    btnDeleteList = button(this, "btnDeleteList", QStringLiteral("删除(&D)"));
    btnExport = button(this, "btnExport", QStringLiteral("导出列表(&P)"));
    btnImport = button(this, "btnImport", QStringLiteral("导入列表(&I)"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnAdd = button(this, "btnAdd", QStringLiteral("增加(&Z)"));
    btnReplace = button(this, "btnReplace", QStringLiteral("替换(&R)"));
    btnRemove = button(this, "btnRemove", QStringLiteral("删除(&E)"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    OKBtn = button(this, "OKBtn", QStringLiteral("确定(&O)"));
    OKBtn->setDefault(true);
    Button1 = button(this, "Button1", QStringLiteral("取消(&C)"));

    auto* leftButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddDropDownList, btnDeleteList, btnExport, btnImport})
        leftButtons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(lstDropListName, 1);
    left->addLayout(leftButtons);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(Edit1, 1);
    for (QPushButton* b : {btnAdd, btnReplace, btnRemove})
        editRow->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addLayout(editRow);
    right->addWidget(ListBox1, 1);
    auto* panels = new QHBoxLayout;
    panels->addLayout(left, 1);
    panels->addLayout(right, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(OKBtn);
    foot->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(foot);
    // The item box takes a unit's name whole; the dialog widens for it and the buttons.
    Edit1->setMinimumWidth(
        Edit1->fontMetrics().horizontalAdvance(QStringLiteral("第一建筑工程有限公司")));
    // Keeps the height but widens to at least the size hint, so Edit1's minimum width and the
    // button rows fit side by side.
    resize(std::max(width(), sizeHint().width()), height());

    // currentRowChanged also fires on programmatic row changes. Code that rebuilds the list widget
    // blocks it and calls ShowItems itself.
    connect(lstDropListName, &QListWidget::currentRowChanged, this,
            &TformDropDownListSet::lstDropListNameClick);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TformDropDownListSet::ListBox1Click);
    connect(btnAdd, &QPushButton::clicked, this, &TformDropDownListSet::btnAddClick);
    connect(btnReplace, &QPushButton::clicked, this, &TformDropDownListSet::btnReplaceClick);
    connect(btnRemove, &QPushButton::clicked, this, &TformDropDownListSet::btnRemoveClick);
    connect(btnAddDropDownList, &QPushButton::clicked, this,
            &TformDropDownListSet::btnAddDropDownListClick);
    connect(btnDeleteList, &QPushButton::clicked, this, &TformDropDownListSet::btnDeleteListClick);
    connect(btnExport, &QPushButton::clicked, this, &TformDropDownListSet::btnExportClick);
    connect(btnImport, &QPushButton::clicked, this, &TformDropDownListSet::btnImportClick);
    connect(OKBtn, &QPushButton::clicked, this, &TformDropDownListSet::OKBtnClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // Without a file the form starts with no lists.
    if (file.EnsureFile())
        LoadLists();
}

// Uses the application title as the caption. warning picks the Warning icon (used for duplicates),
// otherwise Critical.
void TformDropDownListSet::SystemBox(const QString& text, bool warning)
{
    ShowSystemMessageBox(text, TolvaneApplication::title(),
                         warning ? QMessageBox::Warning : QMessageBox::Critical);
}

// Reads into a temporary first, so a failed read leaves both lists and the widgets untouched and
// only shows the file's error. On success it selects the first row, or none when there are no
// lists. Signals stay blocked while rebuilding, so ShowItems runs once at the end rather than once
// for each added row.
void TformDropDownListSet::LoadLists()
{
    DropDownLists read;
    if (!file.ReadAll(read)) {
        SystemBox(file.ErrorString());
        return;
    }
    lists = read;
    const QSignalBlocker blocker(lstDropListName);
    lstDropListName->clear();
    for (const DropDownListEntry& list : std::as_const(lists))
        lstDropListName->addItem(list.name);
    lstDropListName->setCurrentRow(lists.isEmpty() ? -1 : 0);
    ShowItems();
}

// The file's error string goes in as the detail text of the message.
bool TformDropDownListSet::SaveLists()
{
    if (file.WriteLists(lists))
        return true;
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("保存下拉列表失败。"), MessageKind::Error,
                   MessageButton::OK, file.ErrorString());
    return false;
}

// A row counts only if it is in range and its item is actually selected. After a list is deleted,
// the current row is cleared and selection is removed, so this returns null. The pointer goes into
// lists, so any later insertion or removal in lists can invalidate it. Callers use it immediately.
DropDownListEntry* TformDropDownListSet::Selected()
{
    const int row = lstDropListName->currentRow();
    if (row < 0 || row >= lists.size() || !lstDropListName->item(row)->isSelected())
        return nullptr;
    return &lists[row];
}

void TformDropDownListSet::ShowItems()
{
    // Blocked so refilling the box does not reach ListBox1Click and overwrite Edit1.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    if (const DropDownListEntry* list = Selected())
        ListBox1->addItems(list->items);
}

void TformDropDownListSet::lstDropListNameClick()
{
    ShowItems();
}

void TformDropDownListSet::ListBox1Click()
{
    // Copies the clicked item into the edit box, so it can be changed and put back with Replace.
    if (QListWidgetItem* item = ListBox1->currentItem())
        Edit1->setText(item->text());
}

// Checks run in a fixed order: blank text, then no list selected, then invalid text, then a
// duplicate. The first failure shows its own message and stops.
void TformDropDownListSet::btnAddClick()
{
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) {
        SystemBox(QStringLiteral("列表值不能为空，请重新填写列表值。"));
        return;
    }
    DropDownListEntry* list = Selected();
    if (!list) {
        SystemBox(QStringLiteral("请先选择一个列表。"));
        return;
    }
    // The validity test receives the untrimmed text, while the duplicate test and the stored value
    // use the trimmed text.
    if (!CustomDropDownList::IsValidItem(text)) {
        SystemBox(QStringLiteral("列表值不能含有\"=\"，也不能以\"[\"或\";\"开头。"));
        return;
    }
    if (CustomDropDownList::Contains(list->items, text.trimmed())) {
        SystemBox(QStringLiteral("列表值已经存在，不需要添加。"), true);
        return;
    }
    // Appends to the data and the widget together, so item rows stay aligned with list->items.
    list->items << text.trimmed();
    ListBox1->addItem(text.trimmed());
    Edit1->clear();
}

// Needs both a selected list and a selected, in-range item row. The item row is also the index
// into list->items.
void TformDropDownListSet::btnReplaceClick()
{
    DropDownListEntry* list = Selected();
    const int row = ListBox1->currentRow();
    if (!list || row < 0 || row >= list->items.size() || !ListBox1->item(row)->isSelected()) {
        SystemBox(QStringLiteral("没有替换目标项。"));
        return;
    }
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        ShowMessageBox(QString(), QStringLiteral("空名称不能加入！"), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    if (!CustomDropDownList::IsValidItem(text)) {
        SystemBox(QStringLiteral("列表值不能含有\"=\"，也不能以\"[\"或\";\"开头。"));
        return;
    }
    // The duplicate test is case-insensitive and skips the row being replaced, so changing only
    // the case of an item is allowed. For example, "abc" at row 2 becomes "ABC": i = 2 is skipped
    // and no other row matches.
    for (int i = 0; i < list->items.size(); ++i) {
        if (i != row && list->items[i].compare(text, Qt::CaseInsensitive) == 0) {
            SystemBox(QStringLiteral("列表值已经存在，不需要添加。"), true);
            return;
        }
    }
    list->items[row] = text;
    ListBox1->item(row)->setText(text);
}

// Does nothing, silently, when no list or item is selected.
void TformDropDownListSet::btnRemoveClick()
{
    DropDownListEntry* list = Selected();
    const int row = ListBox1->currentRow();
    if (!list || row < 0 || row >= list->items.size() || !ListBox1->item(row)->isSelected())
        return;
    list->items.removeAt(row);
    // takeItem hands the item over without deleting it, so it is deleted here. The same row was
    // removed from the data just above.
    delete ListBox1->takeItem(row);
}

void TformDropDownListSet::btnAddDropDownListClick()
{
    QString name;
    // A false return means the user cancelled the input box.
    if (!InputQueryBox(QStringLiteral("列表名称"), QStringLiteral("请输入列表名称"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        SystemBox(QStringLiteral("列表名称不能为空，请填写列表名称。"));
        return;
    }
    // List names are compared case-insensitively after trimming, so " Units" clashes with an
    // existing "units".
    for (const DropDownListEntry& list : std::as_const(lists)) {
        if (list.name.compare(name, Qt::CaseInsensitive) == 0) {
            SystemBox(QStringLiteral("列表名称已经存在。"));
            return;
        }
    }
    if (!CustomDropDownList::IsValidListName(name)) {
        SystemBox(QStringLiteral("列表名称不能含有\"]\"。"));
        return;
    }
    // The new empty list exists only in memory until OK saves it. Selecting its row makes it the
    // target of the next Add.
    lists << DropDownListEntry{name, {}};
    lstDropListName->addItem(name);
    lstDropListName->setCurrentRow(int(lists.size()) - 1);
    ShowItems();
}

// The file is changed before the form. If EraseList fails, the list stays both in lists and on
// screen.
void TformDropDownListSet::btnDeleteListClick()
{
    const DropDownListEntry* list = Selected();
    if (!list) {
        SystemBox(QStringLiteral("请先选择一个列表。"));
        return;
    }
    // The name is copied because list points into lists, which changes below.
    const QString name = list->name;
    if (ShowMessageBox(QStringLiteral("确认"),
                       QStringLiteral("确实要删除") + name + QStringLiteral("?"),
                       MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                       MessageUse::DestroysData) != MessageResult::Yes)
        return;
    if (!file.EraseList(name)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("删除列表失败。"), MessageKind::Error,
                       MessageButton::OK, file.ErrorString());
        return;
    }
    // This is the same row Selected() just accepted, so it indexes both lists and the widget.
    const int row = lstDropListName->currentRow();
    lists.removeAt(row);
    {
        const QSignalBlocker blocker(lstDropListName);
        delete lstDropListName->takeItem(row);
        // With the current row and the selection cleared, Selected() returns null until the user
        // picks another list.
        lstDropListName->setCurrentRow(-1);
        lstDropListName->clearSelection();
    }
    ListBox1->clear();
    Edit1->clear();
}

void TformDropDownListSet::btnExportClick()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("请指定保存的文件名");
    request.filter = dpdFilter;
    request.defaultSuffix = QStringLiteral("dpd");
    // An empty path means the dialog was cancelled.
    QString path = Prompt::current().saveFileName(request);
    if (path.isEmpty())
        return;
    // Adds ".dpd" only when the chosen name has no suffix at all. For example, "units" becomes
    // "units.dpd" and "units.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dpd");
    QString error;
    if (!DropDownListFile::Write(path, lists, error)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("导出列表失败。"), MessageKind::Error,
                       MessageButton::OK, error);
        return;
    }
    ShowMessageBox(QStringLiteral("信息"), QStringLiteral("成功导出列表定义。"),
                   MessageKind::Information, MessageButton::OK);
}

void TformDropDownListSet::btnImportClick()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("请指定文件名");
    request.filter = dpdFilter;
    const QString path = Prompt::current().openFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    // The error message comes from Read when parsing failed, or from the list file when writing it
    // failed.
    const std::optional<DropDownLists> imported = DropDownListFile::Read(path, error);
    if (!imported || !file.ReplaceAll(*imported)) {
        SystemBox(QStringLiteral("导入文件失败:") + (imported ? file.ErrorString() : error));
        return;
    }
    // Reloading from the file drops any unsaved edits in the form and shows the imported lists.
    LoadLists();
}

void TformDropDownListSet::OKBtnClick()
{
    // A failed save keeps the dialog open with the edits in place.
    if (SaveLists())
        accept();
}
