/*
 * Builds a dialog's OK/Cancel pair, either added to a layout row or placed at fixed coordinates,
 * with one shared factory creating and wiring both buttons.
 */
#include "core/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

DialogButtons::OkCancel makeOkCancel(QDialog* dialog, const std::function<void()>& onOk)
{
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // When onOk is given, OK runs it instead of accepting, so closing the dialog is then up to
    // onOk.
    if (onOk)
        QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    else
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

} // namespace

DialogButtons::OkCancel DialogButtons::addOkCancel(QDialog* dialog, QHBoxLayout* row,
                                                   const std::function<void()>& onOk)
{
    const OkCancel buttons = makeOkCancel(dialog, onOk);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return buttons;
}

DialogButtons::OkCancel DialogButtons::placeOkCancel(QDialog* dialog, QPoint at,
                                                     const std::function<void()>& onOk)
{
    const OkCancel buttons = makeOkCancel(dialog, onOk);
    buttons.ok->setGeometry(at.x(), at.y(), 75, 25);
    // Cancel starts 88 pixels right of OK, leaving a 13-pixel gap after OK's 75-pixel width. It is
    // kept from becoming the auto default so that Enter stays with OK.
    buttons.cancel->setGeometry(at.x() + 88, at.y(), 75, 25);
    buttons.cancel->setAutoDefault(false);
    return buttons;
}
