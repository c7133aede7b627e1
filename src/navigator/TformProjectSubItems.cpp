/*
 * A dialog of discipline tick boxes that starts from the stored LastCheckStatus setting and lets
 * the caller read the choice through mask() once exec returns. Next closes with 1 only when at
 * least one box is ticked. Cancel closes with 2. Escape rejects the dialog as QDialog does and
 * gives 0, so a caller can tell three outcomes apart. A double click on the group box reaches
 * grpChkListDblClick through the event filter and calls the boxes' invert.
 */
#include "navigator/TformProjectSubItems.h"

#include "core/MessageBox.h"
#include "core/Settings.h"
#include "navigator/DisciplineBoxes.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformProjectSubItems::TformProjectSubItems(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formProjectSubItems"));
    setWindowTitle(QStringLiteral("选择专业"));
    auto* layout = new QVBoxLayout(this);
    grpChkList = new QGroupBox(QStringLiteral("专业"), this);
    grpChkList->setObjectName(QStringLiteral("grpChkList"));
    // The dialog filters the group box's events. Without this filter, double clicks on the box
    // never reach eventFilter and grpChkListDblClick is never called.
    grpChkList->installEventFilter(this);
    auto* groupLayout = new QVBoxLayout(grpChkList);
    boxes = new DisciplineBoxes(grpChkList);
    groupLayout->addWidget(boxes);
    layout->addWidget(grpChkList);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnNextStep = new QPushButton(QStringLiteral("下一步(&N)"), this);
    btnNextStep->setObjectName(QStringLiteral("btnNextStep"));
    btnNextStep->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnNextStep);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnNextStep, &QPushButton::clicked, this, &TformProjectSubItems::btnNextStepClick);
    // Cancel uses 2 rather than reject(), so a caller comparing with QDialog::Rejected (0) sees
    // only Escape or the window's close button.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

    boxes->setMask(Settings().read(SettingKeys::LastCheckStatus));
}

int TformProjectSubItems::mask() const
{
    return boxes->mask();
}

void TformProjectSubItems::btnNextStepClick()
{
    // A mask of 0 means no box is ticked. The dialog then stays open after the message.
    if (mask() == 0) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("请至少选择一个专业。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    done(1);
}

void TformProjectSubItems::grpChkListDblClick()
{
    boxes->invert();
}

bool TformProjectSubItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grpChkList && event->type() == QEvent::MouseButtonDblClick) {
        grpChkListDblClick();
        // Returning true consumes the double click, so the group box itself never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
