/*
 * Provides a dialog that picks a drop-down list by name, plus two static helpers that work on any
 * combo box. FillLists loads every list name from CustomDropDownList. NewDropDownList asks for a
 * name, creates the list and selects it in the given combo. TformAddProjectProperty uses the same
 * helpers on its own combo.
 */
#include "core/TformSelectDropDownList.h"

#include "core/CustomDropDownList.h"
#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TformSelectDropDownList::TformSelectDropDownList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formSelectDropDownList"));
    setWindowTitle(QStringLiteral("选择下拉列表类型"));
    lblList = new QLabel(QStringLiteral("列表选择："), this);
    cbbDropDownList = new QComboBox(this);
    cbbDropDownList->setObjectName(QStringLiteral("cbbDropDownList"));
    cbbDropDownList->setMinimumWidth(180);
    btnNewDropDownList = new QToolButton(this);
    btnNewDropDownList->setObjectName(QStringLiteral("btnNewDropDownList"));
    btnNewDropDownList->setText(QStringLiteral("..."));
    btnNewDropDownList->setToolTip(QStringLiteral("创建新的列表类型"));
    FillLists(cbbDropDownList);
    connect(btnNewDropDownList, &QToolButton::clicked, this,
            [this] { NewDropDownList(cbbDropDownList); });

    auto* row = new QHBoxLayout;
    row->addWidget(lblList);
    row->addWidget(cbbDropDownList, 1);
    row->addWidget(btnNewDropDownList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const DialogButtons::OkCancel okCancel = DialogButtons::addOkCancel(this, buttons);
    btnOK = okCancel.ok;
    btnCancel = okCancel.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

QString TformSelectDropDownList::SelectedList() const
{
    // Empty when the combo holds no entries.
    return cbbDropDownList->currentIndex() < 0 ? QString() : cbbDropDownList->currentText();
}

void TformSelectDropDownList::FillLists(QComboBox* combo)
{
    // Cleared first, so calling it again reloads the names instead of adding duplicates.
    combo->clear();
    combo->addItems(CustomDropDownList().ListNames());
    // The first entry is selected, or index -1 when there are no lists, which makes SelectedList
    // return empty.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void TformSelectDropDownList::NewDropDownList(QComboBox* combo)
{
    QString name;
    // Cancelling the input box returns without any change.
    if (!InputQueryBox(QStringLiteral("下拉列表名称"), QStringLiteral("请输入新的下拉列表名称："),
                       name))
        return;
    // Trimmed before the checks, so " a " is tested and created as "a".
    name = name.trimmed();
    CustomDropDownList lists;
    // Checks run in order: existing name, invalid name, failed creation. Each failure shows its
    // error and leaves the combo unchanged.
    if (lists.HasList(name)) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("下拉列表\"") + name + QStringLiteral("\"已经存在。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    if (!CustomDropDownList::IsValidListName(name)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("下拉列表的名称不正确。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    if (!lists.CreateList(name)) {
        ShowMessageBox(QStringLiteral("错误"), lists.ErrorString(), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    // The new list is appended at the end of the combo and selected there.
    combo->addItem(name);
    combo->setCurrentIndex(combo->count() - 1);
}
