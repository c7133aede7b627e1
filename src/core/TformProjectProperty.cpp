#include "core/TformProjectProperty.h"

#include "core/TframeProjProp.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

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
    fitRows();
}

void TformProjectProperty::fitRows()
{
    QTableWidget* grid = frmProjProp->vlstedtProjectProp;
    // Rows as compact as a value list: the text and a little room for the editor.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    int rows = grid->verticalHeader()->length() + 2 * grid->frameWidth();
    if (!grid->horizontalHeader()->isHidden())
        rows += grid->horizontalHeader()->sizeHint().height();
    // The rest of the dialog around the grid, as its layout asks for it.
    const int around = layout()->sizeHint().height() - grid->sizeHint().height();
    int wanted = around + rows;
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().height() * 9 / 10);
    resize(width(), std::max(height(), wanted));
}

QStringList TformProjectProperty::Lines() const
{
    return frmProjProp->Lines();
}
