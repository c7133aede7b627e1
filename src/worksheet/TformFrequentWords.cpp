/*
 * Lets the user pick one stored frequent phrase from a list filled once from
 * FrequentPhrases::Read. Both the OK button and a double-click go through btnOKClick, which
 * accepts only while a phrase is selected; the caller then reads Selected.
 */
#include "worksheet/TformFrequentWords.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "worksheet/FrequentPhrases.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TformFrequentWords::TformFrequentWords(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFrequentWords"));
    setWindowTitle(QStringLiteral("常用词语"));
    auto* layout = new QVBoxLayout(this);
    lstWords = new QListWidget(this);
    lstWords->setObjectName(QStringLiteral("lstWords"));
    lstWords->addItems(FrequentPhrases::Read());
    layout->addWidget(lstWords);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const DialogButtons::OkCancel okCancel =
        DialogButtons::addOkCancel(this, buttons, [this] { btnOKClick(); });
    btnOK = okCancel.ok;
    btnCancel = okCancel.cancel;
    layout->addLayout(buttons);
    // A double-click runs the same check as OK instead of accepting outright.
    connect(lstWords, &QListWidget::itemDoubleClicked, this, &TformFrequentWords::btnOKClick);
    resize(320, 360);
}

QString TformFrequentWords::Selected() const
{
    const QListWidgetItem* item = lstWords->currentItem();
    // Both the current item and its selection are checked, because a list can have a current item
    // that is not selected.
    return item && item->isSelected() ? item->text() : QString();
}

void TformFrequentWords::btnOKClick()
{
    if (!lstWords->currentItem() || !lstWords->currentItem()->isSelected()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("请选择一条常用短语"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    accept();
}
