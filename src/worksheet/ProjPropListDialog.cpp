/*
 * Dialog for picking a project property name. The combo box lists the defined names with none
 * selected, and OK accepts only once a name is chosen. Add asks for a new name, selects it, and
 * registers it in the definitions, the custom drop-down lists and the project. After acceptance,
 * SelectedName gives the choice.
 */
#include "worksheet/ProjPropListDialog.h"

#include "core/CustomDropDownList.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/PropertyDefinitions.h"
#include "core/PropertyNameQuery.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ProjPropListDialog::ProjPropListDialog(QWidget* parent, ProjectFile* project)
    : QDialog(parent), project(project)
{
    setObjectName(QStringLiteral("formProjPropList"));
    setWindowTitle(QStringLiteral("工程属性列表"));
    cbbProjPropList = new QComboBox(this);
    cbbProjPropList->setObjectName(QStringLiteral("cbbProjPropList"));
    cbbProjPropList->addItems(PropertyDefinitions::Names());
    // Starting at index -1 makes OK refuse until the user picks or adds a name.
    cbbProjPropList->setCurrentIndex(-1);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnAdd = new QPushButton(QStringLiteral("增加(&A)..."), this);
    connect(btnOK, &QPushButton::clicked, this, &ProjPropListDialog::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &ProjPropListDialog::AddClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbbProjPropList);
    layout->addLayout(buttons);
}

QString ProjPropListDialog::SelectedName() const
{
    // Index -1 yields an empty name, which OkClick treats as no choice.
    return cbbProjPropList->currentIndex() < 0 ? QString() : cbbProjPropList->currentText();
}

void ProjPropListDialog::OkClick()
{
    if (SelectedName().isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("请选择一个工程属性。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    accept();
}

void ProjPropListDialog::AddClick()
{
    QString name;
    if (!PropertyNameQuery::Ask(QStringLiteral("新的工程属性"),
                                QStringLiteral("请输入新的工程属性的名称："), name))
        return;
    // Qt's fixed-string match ignores case, so a name that differs only in case selects the
    // existing item instead of adding a second one.
    if (cbbProjPropList->findText(name, Qt::MatchFixedString) < 0)
        cbbProjPropList->addItem(name);
    cbbProjPropList->setCurrentIndex(cbbProjPropList->findText(name, Qt::MatchFixedString));
    // An existing definition keeps its list.
    if (!PropertyDefinitions::IsDefined(name))
        PropertyDefinitions::Define(name, QString());
    // The drop-down list is created, and the name appended to the project, even when the name was
    // already present. With no project, only the settings change.
    CustomDropDownList().CreateList(name);
    if (project)
        project->AppendProperty(name);
}
