#include "core/TformProjectProperty.h"

#include "core/TframeProjProp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformProjectProperty::TformProjectProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formProjectProperty"));
    setWindowTitle(QStringLiteral("工程属性"));
    resize(408, 309);
    frmProjProp = new TframeProjProp(this);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setDefault(true);
    btnPreviewSetup = new QPushButton(QStringLiteral("上一步(&P)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnOK, btnPreviewSetup, btnCancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmProjProp, 1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    // The dialog opens on its buttons; a click into the grid starts editing.
    btnOK->setFocus();
    connect(btnPreviewSetup, &QPushButton::clicked, this, [this] { done(3); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TformProjectProperty::LoadDefinitions()
{
    frmProjProp->LoadPropertyDefinitions();
}

QStringList TformProjectProperty::Lines() const
{
    return frmProjProp->Lines();
}
