#include "worksheet/ProjPropListDialog.h"

#include "core/MessageBox.h"
#include "core/NameValueList.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "platform/settings/IniFile.h"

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
    const Settings settings;
    cbbProjPropList->addItems(
        settings.ini().readSection(QString::fromUtf8(SettingKeys::PropertyTypes)));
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
    if (!InputQueryBox(QStringLiteral("新的工程属性"), QStringLiteral("请输入新的工程属性的名称："),
                       name))
        return;
    name = name.trimmed();
    if (name.isEmpty() || !IniFile::isValidKeyName(name) || !IniFile::isValidSectionName(name)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工程属性的名称不正确。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    if (cbbProjPropList->findText(name) < 0)
        cbbProjPropList->addItem(name);
    cbbProjPropList->setCurrentIndex(cbbProjPropList->findText(name));
    Settings settings;
    settings.ini().writeString(QString::fromUtf8(SettingKeys::PropertyTypes), name, QString());
    IniFile lists(GetAppDir() + QStringLiteral("CustomDropDownList.ini"));
    lists.ensureSections({name});
    if (project && !NameValueList(project->Properties()).contains(name))
        project->SetProperty(name, QString());
}
