/*
 * Asks for one remark text and a verdict for it. The constructor adds one radio button per entry
 * of RemarkLibrary::verdicts, giving each button its list index as its id, and checks the first.
 * Verdict maps the checked id back to its text.
 */
#include "worksheet/TformMultiCellRemark.h"

#include "core/DialogButtons.h"
#include "worksheet/RemarkLibrary.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

} // namespace

TformMultiCellRemark::TformMultiCellRemark(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("评语"));
    auto* layout = new QVBoxLayout(this);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmo1);

    auto* verdictBox = new QGroupBox(QStringLiteral("评语结论"), this);
    auto* verdictLayout = new QHBoxLayout(verdictBox);
    rg1 = new QButtonGroup(this);
    for (int i = 0; i < RemarkLibrary::verdicts().size(); ++i) {
        auto* button = new QRadioButton(RemarkLibrary::verdicts()[i], verdictBox);
        // The button id is the index into verdicts, which Verdict relies on for its lookup.
        rg1->addButton(button, i);
        verdictLayout->addWidget(button);
    }
    rg1->button(0)->setChecked(true);
    layout->addWidget(verdictBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
}

QString TformMultiCellRemark::Verdict() const
{
    // checkedId is -1 when no button is checked, and value then falls back to "/".
    return RemarkLibrary::verdicts().value(rg1->checkedId(), QStringLiteral("/"));
}
