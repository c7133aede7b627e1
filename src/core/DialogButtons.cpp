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

DialogButtons::OkCancel DialogButtons::placeOkCancel(QDialog* dialog, QPoint at,
                                                     const std::function<void()>& onOk)
{
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setGeometry(at.x(), at.y(), 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(at.x() + 88, at.y(), 75, 25);
    cancel->setAutoDefault(false);
    if (onOk)
        QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    else
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}
