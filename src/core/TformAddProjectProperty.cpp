/*
 * Builds the dialog that asks for a new property: its name, whether its value is picked from a
 * drop-down list and which one, and whether it applies only to the current project. The list combo
 * is filled and extended through TformSelectDropDownList's static helpers. OK runs btnOKClick,
 * which accepts only a name that is non-empty, valid and not already in use. After acceptance the
 * caller reads the result through PropertyName, ListName and OnlyCurrentProject.
 */
#include "core/TformAddProjectProperty.h"

#include "core/CustomDropDownList.h"
#include "core/MessageBox.h"
#include "core/PropertyDefinitions.h"
#include "core/TformSelectDropDownList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>

TformAddProjectProperty::TformAddProjectProperty(QWidget* parent, QStringList rows)
    : QDialog(parent), rows(std::move(rows))
{
    setObjectName(QStringLiteral("formAddProjectProperty"));
    setWindowTitle(QStringLiteral("增加属性名称"));
    lblPropertyName = new QLabel(QStringLiteral("属性名称："), this);
    lbledtPropertyName = new QLineEdit(this);
    lbledtPropertyName->setObjectName(QStringLiteral("lbledtPropertyName"));
    lblPropertyName->setBuddy(lbledtPropertyName);
    chkUseDropDown = new QCheckBox(QStringLiteral("使用下拉列表选择"), this);
    // Checked by default so the combo starts enabled; chkUseDropDownClick then keeps the combo's
    // enabled state in step with this box.
    chkUseDropDown->setChecked(true);
    lblList = new QLabel(QStringLiteral("列表选择："), this);
    cbbDropDownList = new QComboBox(this);
    cbbDropDownList->setObjectName(QStringLiteral("cbbDropDownList"));
    // Loaded with every list name, with the first selected, or with nothing selected when no lists
    // exist.
    TformSelectDropDownList::FillLists(cbbDropDownList);
    btnNewDropDownList = new QToolButton(this);
    btnNewDropDownList->setObjectName(QStringLiteral("btnNewDropDownList"));
    btnNewDropDownList->setText(QStringLiteral("..."));
    btnNewDropDownList->setToolTip(QStringLiteral("创建新的列表类型"));
    chkApplyOnlyCurrentProject = new QCheckBox(QStringLiteral("仅适用于当前工程"), this);
    chkApplyOnlyCurrentProject->setToolTip(
        QStringLiteral("如果该属性应用于所有工程，请不要选中此项"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblPropertyName, 0, 0);
    // The name field spans both remaining columns so it lines up with the combo in column 1 and
    // the "..." button in column 2.
    layout->addWidget(lbledtPropertyName, 0, 1, 1, 2);
    layout->addWidget(chkUseDropDown, 1, 0, 1, 3);
    layout->addWidget(lblList, 2, 0);
    layout->addWidget(cbbDropDownList, 2, 1);
    layout->addWidget(btnNewDropDownList, 2, 2);
    layout->addWidget(chkApplyOnlyCurrentProject, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 4, 0, 1, 3);

    // clicked is emitted only on user action and not by setChecked, so the combo's enabled state
    // at start relies on the box starting checked.
    connect(chkUseDropDown, &QCheckBox::clicked, this,
            &TformAddProjectProperty::chkUseDropDownClick);
    connect(btnNewDropDownList, &QToolButton::clicked, this,
            [this] { TformSelectDropDownList::NewDropDownList(cbbDropDownList); });
    connect(btnOK, &QPushButton::clicked, this, &TformAddProjectProperty::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TformAddProjectProperty::PropertyName() const
{
    // Leading and trailing spaces are dropped, so "  abc " is checked and returned as "abc".
    return lbledtPropertyName->text().trimmed();
}

QString TformAddProjectProperty::ListName() const
{
    // An unchecked box and an empty combo both mean free text, returned as an empty string.
    if (!chkUseDropDown->isChecked() || cbbDropDownList->currentIndex() < 0)
        return {};
    return cbbDropDownList->currentText();
}

bool TformAddProjectProperty::OnlyCurrentProject() const
{
    return chkApplyOnlyCurrentProject->isChecked();
}

void TformAddProjectProperty::chkUseDropDownClick()
{
    cbbDropDownList->setEnabled(chkUseDropDown->isChecked());
}

// Returns false so it can serve as a caller's result; focus goes back to the name field for
// another try.
bool TformAddProjectProperty::Refuse(const QString& text)
{
    ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error, MessageButton::OK);
    lbledtPropertyName->setFocus();
    return false;
}

void TformAddProjectProperty::btnOKClick()
{
    // Checks run in order: empty, invalid, already used. The first that fails shows its message
    // and leaves the dialog open.
    const QString name = PropertyName();
    if (name.isEmpty()) {
        Refuse(QStringLiteral("属性名称不能为空。"));
        return;
    }
    if (!PropertyDefinitions::IsValidName(name)) {
        Refuse(PropertyDefinitions::InvalidNameText());
        return;
    }
    // A name clashes if a property definition already has it or it is among the rows the caller
    // passed in.
    if (PropertyDefinitions::IsDefined(name) || CustomDropDownList::Contains(rows, name)) {
        Refuse(PropertyDefinitions::ExistsText(name));
        return;
    }
    accept();
}
