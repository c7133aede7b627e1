/*
 * Builds and drives the property grid, a two-column table whose name column is read-only and holds
 * each row's pick list and pick-style flag in item data roles. Rows come from the global property
 * definitions or from a project's property lines, and they go back out as name=value lines.
 * FindRow compares names without regard to case. When the user leaves a row, either by moving to
 * another row or by moving focus out of the grid, RowLeft offers to add the typed value to a
 * drop-down list and then passes the new items to every row that uses that list. The busy flag
 * stops that offer from running twice while its own dialogs hold focus, and stops it for a row
 * being deleted.
 */
#include "core/TframeProjProp.h"

#include "core/CustomDropDownList.h"
#include "core/MessageBox.h"
#include "core/NameValueList.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/PropertyDefinitions.h"
#include "core/PropertyExchangeFile.h"
#include "core/PropertyNameQuery.h"
#include "core/TformAddProjectProperty.h"
#include "core/TformSelectDropDownList.h"
#include "core/Utility.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pick list and its style flag are stored on the name item in column 0, not on the value item,
// so setting a value's text never touches them.
constexpr int pickListRole = Qt::UserRole;
// Only SetPickList sets this role, and only ever to true. A row that has items but not this flag
// keeps the plain text editor.
constexpr int pickStyleRole = Qt::UserRole + 1;

// The same filter serves both the export and the import file dialogs.
const QString prpFilter = QStringLiteral("工程属性输出文件(*.prp)|*.prp|所有文件(*.*)|*.*");

// Values of rows with the pick-list style are edited in an editable drop-down.
class PickListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The constructor sets this delegate only on the value column, so the style flag is read from
    // the row's name cell.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const QModelIndex name = index.siblingAtColumn(0);
        if (!name.data(pickStyleRole).toBool())
            return QStyledItemDelegate::createEditor(parent, option, index);
        // The combo is editable with NoInsert, so the user may type text that is not in the list,
        // and committing it does not add it to the combo's items. A value joins a list only
        // through RowLeft's confirmation.
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(name.data(pickListRole).toStringList());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a value that is not in the list, which clears the selection.
            // setEditText then puts the stored text back so an off-list value still shows.
            // Swapping the two calls would let the index change overwrite the text.
            combo->setCurrentIndex(combo->findText(index.data().toString()));
            combo->setEditText(index.data().toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // For an editable combo, currentText is the edit text, so a typed value that is not in
            // the list is stored exactly as typed.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Removes CR, LF and NUL so that a value cannot break the one-line name=value form that Lines
// writes. For example, "a\r\nb" is stored as "ab".
QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(0));
    return text;
}

} // namespace

// The three edit actions are shared by the toolbar buttons and the context menu, so both reach the
// same slots.
TframeProjProp::TframeProjProp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProjProp"));
    actionAdd = new QAction(QStringLiteral("增加属性(&A)..."), this);
    actionAdd->setObjectName(QStringLiteral("actionAdd"));
    actionAdd->setToolTip(QStringLiteral("增加属性"));
    actionDelete = new QAction(QStringLiteral("删除属性(&D)"), this);
    actionDelete->setObjectName(QStringLiteral("actionDelete"));
    actionDelete->setToolTip(QStringLiteral("删除属性"));
    actionModify = new QAction(QStringLiteral("修改属性名称(&M)..."), this);
    actionModify->setObjectName(QStringLiteral("actionModify"));
    actionModify->setToolTip(QStringLiteral("修改属性名称"));
    QStyle* look = style();
    actionAdd->setIcon(look->standardIcon(QStyle::SP_FileIcon));
    actionDelete->setIcon(look->standardIcon(QStyle::SP_TrashIcon));
    actionModify->setIcon(look->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(actionAdd, &QAction::triggered, this, &TframeProjProp::actionAddExecute);
    connect(actionDelete, &QAction::triggered, this, &TframeProjProp::actionDeleteExecute);
    connect(actionModify, &QAction::triggered, this, &TframeProjProp::actionModifyExecute);

    tlbEditTools = new QToolBar(this);
    tlbEditTools->setObjectName(QStringLiteral("tlbEditTools"));
    tlbEditTools->setIconSize(QSize(16, 16));
    // setDefaultAction gives each button its action's icon, text and tooltip, and clicking the
    // button triggers that action.
    const auto addButton = [this](const char* name, QAction* action) {
        auto* button = new QToolButton(tlbEditTools);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        tlbEditTools->addWidget(button);
        return button;
    };
    toolbtnAdd = addButton("toolbtnAdd", actionAdd);
    toolbtnDelete = addButton("toolbtnDelete", actionDelete);
    toolbtnModifyKey = addButton("toolbtnModifyKey", actionModify);
    tlbEditTools->addSeparator();
    auto* importAction = new QAction(look->standardIcon(QStyle::SP_DialogOpenButton),
                                     QStringLiteral("导入属性定义文件"), this);
    auto* exportAction = new QAction(look->standardIcon(QStyle::SP_DialogSaveButton),
                                     QStringLiteral("导出属性定义文件"), this);
    toolbtnImport = addButton("toolbtnImport", importAction);
    toolbtnExport = addButton("toolbtnExport", exportAction);
    connect(importAction, &QAction::triggered, this, &TframeProjProp::ImportProperties);
    connect(exportAction, &QAction::triggered, this, &TframeProjProp::ExportProperties);

    vlstedtProjectProp = new QTableWidget(0, 2, this);
    vlstedtProjectProp->setObjectName(QStringLiteral("vlstedtProjectProp"));
    vlstedtProjectProp->setHorizontalHeaderLabels(
        {QStringLiteral("工程属性"), QStringLiteral("属性内容")});
    vlstedtProjectProp->verticalHeader()->hide();
    vlstedtProjectProp->setColumnWidth(0, 129);
    vlstedtProjectProp->horizontalHeader()->setStretchLastSection(true);
    vlstedtProjectProp->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every edit trigger on, moving into a value cell or typing in it starts editing. Name
    // cells stay read-only because AddRow clears their editable flag.
    vlstedtProjectProp->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new PickListDelegate(vlstedtProjectProp);
    vlstedtProjectProp->setItemDelegateForColumn(1, delegate);
    // Enter moves on to the next row.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate ends an edit with SubmitModelCache when Enter commits it. Other
                // endings give other hints and do not move the row.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    NextRow();
            });
    connect(vlstedtProjectProp, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // This reacts only when the row changes, not when the cursor moves between
                // columns. previous is -1 on the first selection, and RowLeft's range check
                // rejects it.
                if (previous != row)
                    RowLeft(previous);
            });
    // This catches focus leaving the grid altogether, for example a click on a dialog button,
    // which currentCellChanged does not report.
    connect(qApp, &QApplication::focusChanged, this, &TframeProjProp::FocusChanged);

    pmProjProp = new QMenu(this);
    pmProjProp->setObjectName(QStringLiteral("pmProjProp"));
    pmProjProp->addActions({actionAdd, actionDelete, actionModify});
    vlstedtProjectProp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vlstedtProjectProp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // For a scroll area, the requested position is in viewport coordinates, so it is
                // mapped from the viewport.
                pmProjProp->popup(vlstedtProjectProp->viewport()->mapToGlobal(at));
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tlbEditTools);
    layout->addWidget(vlstedtProjectProp, 1);
}

TframeProjProp::~TframeProjProp()
{
    // Focus moves while the widgets go; the frame no longer follows it.
    disconnect(qApp, nullptr, this, nullptr);
}

int TframeProjProp::RowCount() const
{
    return vlstedtProjectProp->rowCount();
}

QString TframeProjProp::RowName(int row) const
{
    // item() returns null for a row that is out of range, so these accessors give an empty result
    // instead of failing.
    const QTableWidgetItem* item = vlstedtProjectProp->item(row, 0);
    return item ? item->text() : QString();
}

QString TframeProjProp::RowValue(int row) const
{
    const QTableWidgetItem* item = vlstedtProjectProp->item(row, 1);
    return item ? item->text() : QString();
}

QStringList TframeProjProp::PickList(int row) const
{
    const QTableWidgetItem* item = vlstedtProjectProp->item(row, 0);
    return item ? item->data(pickListRole).toStringList() : QStringList();
}

bool TframeProjProp::HasPickList(int row) const
{
    const QTableWidgetItem* item = vlstedtProjectProp->item(row, 0);
    return item && item->data(pickStyleRole).toBool();
}

void TframeProjProp::SetRowValue(int row, const QString& value)
{
    // A missing row is ignored silently.
    if (QTableWidgetItem* item = vlstedtProjectProp->item(row, 1))
        item->setText(value);
}

int TframeProjProp::AddRow(const QString& name, const QString& value)
{
    // New rows are appended, so grid order follows load order.
    const int row = vlstedtProjectProp->rowCount();
    vlstedtProjectProp->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    // A name changes only through actionModifyExecute, which refuses duplicates first.
    nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    vlstedtProjectProp->setItem(row, 0, nameItem);
    vlstedtProjectProp->setItem(row, 1, new QTableWidgetItem(value));
    return row;
}

void TframeProjProp::SetPickList(int row, const QStringList& items, bool pickStyle)
{
    QTableWidgetItem* item = vlstedtProjectProp->item(row, 0);
    if (!item)
        return;
    // With pickStyle false, only the items are replaced. An existing style flag is never cleared.
    item->setData(pickListRole, items);
    if (pickStyle)
        item->setData(pickStyleRole, true);
}

// The comparison ignores case, so "author" matches a row named "Author". except lets a rename skip
// its own row. The first match wins, and -1 means none.
int TframeProjProp::FindRow(const QString& name, int except) const
{
    for (int row = 0; row < RowCount(); ++row) {
        if (row != except && RowName(row).compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// Definition lines are name=list pairs. A name already in the grid is skipped, so calling this
// after LoadProjectProperties adds only the missing definitions, each with an empty value. One
// list file object serves every row.
void TframeProjProp::LoadPropertyDefinitions()
{
    const CustomDropDownList lists;
    for (const QString& line : PropertyDefinitions::Lines()) {
        const QString name = NameValueList::nameOf(line);
        const QString list = NameValueList::valueOf(line);
        if (FindRow(name) >= 0)
            continue;
        const int row = AddRow(name, QString());
        if (!list.isEmpty())
            SetPickList(row, lists.Items(list), true);
    }
}

void TframeProjProp::LoadProjectProperties(const ProjectFile& project)
{
    const CustomDropDownList lists;
    for (const QString& line : project.Properties()) {
        // A line is split at its first '=', so "Owner=a=b" gives the name "Owner" and the value
        // "a=b". A line with no '=' is a name with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        // A nameless line is never counted as a duplicate, so it gets its own row. Lines later
        // drops that row because its name is blank.
        if (!name.isEmpty() && FindRow(name) >= 0)
            continue;
        const int row = AddRow(name, eq < 0 ? QString() : line.mid(eq + 1));
        if (name.isEmpty())
            continue;
        // The pick list follows the property's definition. A property with no definition, or whose
        // definition names no list, keeps the plain editor.
        const QString list = PropertyDefinitions::Find(name).value_or(QString());
        if (!list.isEmpty())
            SetPickList(row, lists.Items(list), true);
    }
}

QStringList TframeProjProp::Lines() const
{
    QStringList lines;
    for (int row = 0; row < RowCount(); ++row) {
        const QString name = RowName(row);
        // Rows whose name is blank or only whitespace are left out of the output.
        if (!name.trimmed().isEmpty())
            lines << name + QLatin1Char('=') + withoutLineBreaks(RowValue(row));
    }
    return lines;
}

bool TframeProjProp::StoreProjectProperties(ProjectFile& project)
{
    // The properties are set before the write. If the write fails they stay in the project, and
    // the modified mark lets a later project save write them.
    project.SetProperties(Lines());
    if (project.WriteProperties())
        return true;
    project.SetModified(true);
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("保存工程属性失败。"), MessageKind::Error,
                   MessageButton::OK, project.ErrorText());
    return false;
}

void TframeProjProp::RefreshListRows(const QString& list, const QStringList& items)
{
    for (int row = 0; row < RowCount(); ++row) {
        const QString name = RowName(row);
        // Every named row whose definition points at this list gets the new items. Its style flag
        // is left as it was, so a row without the style keeps plain editing.
        if (!name.isEmpty() &&
            PropertyDefinitions::ListNameOf(name).compare(list, Qt::CaseInsensitive) == 0)
            SetPickList(row, items, false);
    }
}

void TframeProjProp::RowLeft(int row)
{
    // busy stops a second run while this one's message box or dialog is up, because taking focus
    // from the grid fires FocusChanged for the same row.
    if (busy || row < 0 || row >= RowCount())
        return;
    const QString name = RowName(row);
    const QString value = RowValue(row);
    // A text the list file cannot hold as an item is not offered.
    if (value.isEmpty() || !CustomDropDownList::IsValidItem(value))
        return;
    const bool pickStyle = HasPickList(row);
    // A styled row whose value is already in its list is not asked about. The matching rule is
    // Contains's own.
    if (pickStyle && CustomDropDownList::Contains(PickList(row), value))
        return;
    busy = true;
    // The guard clears busy on every return below, refusals and errors included.
    const auto done = qScopeGuard([this] { busy = false; });
    if (ShowMessageBox(QStringLiteral("加入列表？"),
                       QStringLiteral("是否将\"") + value + QStringLiteral("\"加入列表？"),
                       MessageKind::Confirmation,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    CustomDropDownList lists;
    QString list;
    // A row without the style has no list of its own, so the user picks or creates one. A styled
    // row's list comes from its property definition.
    if (!pickStyle) {
        TformSelectDropDownList dialog(this);
        if (Prompt::current().exec(dialog) != QDialog::Accepted)
            return;
        list = dialog.SelectedList();
    } else {
        list = PropertyDefinitions::ListNameOf(name);
    }
    // A list name that IsValidListName refuses ends the step without a message.
    if (!CustomDropDownList::IsValidListName(list))
        return;
    // The value is written into the list file first. The grid changes only after that succeeds, so
    // a failed write leaves every row as it was.
    if (!lists.Learn(list, value)) {
        ShowMessageBox(QStringLiteral("错误"), lists.ErrorString(), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    QStringList items;
    // A row newly tied to a list reloads that list's full items from the file. If the property has
    // a global definition, the definition is pointed at that list as well. A styled row just
    // appends the value to the items it already shows.
    if (!pickStyle) {
        items = lists.Items(list);
        SetPickList(row, items, true);
        if (PropertyDefinitions::IsDefined(name))
            PropertyDefinitions::Define(name, list);
    } else {
        items = PickList(row) << value;
    }
    // Rows sharing the list get the items without a style change. This row is then set again with
    // the flag, so from now on it edits through the drop-down.
    RefreshListRows(list, items);
    SetPickList(row, items, true);
}

void TframeProjProp::FocusChanged(QWidget* old, QWidget* now)
{
    // This runs on every focus change in the application, so it first checks whether the grid lost
    // focus.
    const auto inGrid = [this](QWidget* widget) {
        return widget && (widget == vlstedtProjectProp || vlstedtProjectProp->isAncestorOf(widget));
    };
    // The pick list's popup is part of the editor.
    if (busy || !inGrid(old) || inGrid(now) || !now || now->window()->windowType() == Qt::Popup)
        return;
    // It acts only when focus moves from inside the grid to a widget outside it. A null target,
    // meaning focus left the application, is ignored, and so is the open combo's popup, which is
    // not a child of the grid.
    RowLeft(vlstedtProjectProp->currentRow());
}

void TframeProjProp::NextRow()
{
    const int row = vlstedtProjectProp->currentRow();
    // The cursor moves to the value column of the next row, and on the last row it stays put. The
    // move fires currentCellChanged, which runs RowLeft for the row just edited.
    if (row >= 0 && row + 1 < RowCount())
        vlstedtProjectProp->setCurrentCell(row + 1, 1);
}

void TframeProjProp::actionAddExecute()
{
    QStringList rows;
    for (int row = 0; row < RowCount(); ++row)
        rows << RowName(row);
    // The dialog is given every current row name.
    TformAddProjectProperty dialog(this, rows);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.PropertyName();
    const QString list = dialog.ListName();
    // A property meant for every project is defined globally first. If that fails, no row is
    // added.
    if (!dialog.OnlyCurrentProject()) {
        QString error;
        if (!PropertyDefinitions::Define(name, list, &error)) {
            ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
            return;
        }
    }
    const int row = AddRow(name, QString());
    if (!list.isEmpty())
        SetPickList(row, CustomDropDownList().Items(list), true);
    // The cursor goes to the new value cell, ready for typing.
    vlstedtProjectProp->setCurrentCell(row, 1);
}

void TframeProjProp::actionDeleteExecute()
{
    const int row = vlstedtProjectProp->currentRow();
    if (row < 0 || row >= RowCount())
        return;
    const QString name = RowName(row);
    // A nameless row is removed without asking.
    if (!name.isEmpty() &&
        ShowMessageBox(QStringLiteral("确认删除"),
                       QStringLiteral("确实删除属性") + name + QStringLiteral("？"),
                       MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    {
        // The row goes without being "left".
        busy = true;
        // Removing the current row moves the current cell and reports the removed row as the one
        // left. busy stops RowLeft from offering its value.
        vlstedtProjectProp->removeRow(row);
        busy = false;
    }
    // A globally defined property can also be dropped from the definitions after a second
    // confirmation. The grid row is already gone either way.
    if (!name.isEmpty() && PropertyDefinitions::IsDefined(name) &&
        ShowMessageBox(QStringLiteral("确认"), QStringLiteral("其他工程也不再使用这个属性？"),
                       MessageKind::Confirmation,
                       MessageButton::Yes | MessageButton::No) == MessageResult::Yes) {
        QString error;
        if (!PropertyDefinitions::Remove(name, &error))
            ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
    }
}

void TframeProjProp::actionModifyExecute()
{
    const int row = vlstedtProjectProp->currentRow();
    if (row < 0 || row >= RowCount())
        return;
    QString name = RowName(row);
    if (!PropertyNameQuery::Ask(QStringLiteral("属性名称"), QStringLiteral("请输入新的属性名称："),
                                name))
        return;
    // The row itself is excluded from the search, so keeping the same name or only changing its
    // case is accepted. A name that matches another row ignoring case is refused.
    if (FindRow(name, row) >= 0) {
        ShowMessageBox(QStringLiteral("错误"), PropertyDefinitions::ExistsText(name),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    // Only the row's text changes here.
    vlstedtProjectProp->item(row, 0)->setText(name);
}

void TframeProjProp::ExportProperties()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("选择导出的文件名");
    request.filter = prpFilter;
    request.defaultSuffix = QStringLiteral("prp");
    QString path = Prompt::current().saveFileName(request);
    if (path.isEmpty())
        return;
    // A path chosen without a suffix gets ".prp", so "props" becomes "props.prp".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".prp");
    QString error;
    // One file holds both the global definitions and this grid's name=value lines.
    if (!PropertyExchangeFile::Write(path, {PropertyDefinitions::Lines(), Lines()}, error)) {
        ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
        return;
    }
    ShowMessageBox(QStringLiteral("信息"), QStringLiteral("成功导出属性定义和属性值。"),
                   MessageKind::Information, MessageButton::OK);
}

void TframeProjProp::ImportProperties()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("选择导入的文件");
    request.filter = prpFilter;
    const QString path = Prompt::current().openFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<PropertyExchange> exchange = PropertyExchangeFile::Read(path, error);
    if (!exchange) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("导入文件失败:") + error,
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    // The imported definitions replace the global ones before any value is applied. If that fails,
    // the grid is left untouched.
    if (!PropertyDefinitions::Redefine(exchange->definitions, &error)) {
        ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
        return;
    }
    // Values go only into rows already in the grid, matched by name. Imported properties that have
    // no row are not added, and rows missing from the file keep their values.
    const NameValueList values(exchange->properties);
    for (int row = 0; row < RowCount(); ++row) {
        const QString name = RowName(row);
        if (!name.isEmpty() && values.contains(name))
            SetRowValue(row, values.value(name));
    }
}
