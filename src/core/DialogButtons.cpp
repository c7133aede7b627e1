#include "core/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

void DialogButtons::addOkCancel(QDialog* dialog, QHBoxLayout* row)
{
    auto* btnOK = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    QObject::connect(btnOK, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
