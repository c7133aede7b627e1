/*
 * Implements the dialog behind OfferRemark. OfferRemark does nothing for a remark the library
 * already knows. Otherwise it asks with the text in quotes, and on OK adds the remark as Choice
 * and Verdict say. The button IDs in rg1 are the choice numbers 0 to 2; those in rg2 index
 * RemarkLibrary::verdicts().
 */
#include "worksheet/TformAddRemarkConfirm.h"

#include "core/DialogButtons.h"
#include "core/Prompt.h"
#include "worksheet/RemarkLibrary.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

} // namespace

TformAddRemarkConfirm::TformAddRemarkConfirm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("加入到评语库"));
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(this);
    lblPrompt->setWordWrap(true);
    layout->addWidget(lblPrompt);

    auto* options = new QGroupBox(QStringLiteral("选项"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    rg1 = new QButtonGroup(this);
    const QStringList choices = {QStringLiteral("将此评语加入到通用评语库，所有单元格都可使用。"),
                                 QStringLiteral("将此评语加入到专属评语库，仅本单元格可使用。"),
                                 QStringLiteral("不加入到评语库。")};
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], options);
        // IDs equal the list positions, so checkedId is the Choice value directly.
        rg1->addButton(button, i);
        optionsLayout->addWidget(button);
    }
    // Adding to the general library is preselected.
    rg1->button(0)->setChecked(true);
    layout->addWidget(options);

    auto* verdictBox = new QGroupBox(QStringLiteral("评语结论"), this);
    auto* verdictLayout = new QGridLayout(verdictBox);
    rg2 = new QButtonGroup(this);
    for (int i = 0; i < RemarkLibrary::verdicts().size(); ++i) {
        auto* button = new QRadioButton(RemarkLibrary::verdicts()[i], verdictBox);
        rg2->addButton(button, i);
        verdictLayout->addWidget(button, 0, i);
    }
    // The third verdict starts checked.
    rg2->button(2)->setChecked(true);
    layout->addWidget(verdictBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
}

int TformAddRemarkConfirm::Choice() const
{
    return rg1->checkedId();
}

QString TformAddRemarkConfirm::Verdict() const
{
    // "/" is the fallback when no verdict is checked or the ID falls outside the list.
    return RemarkLibrary::verdicts().value(rg2->checkedId(), QStringLiteral("/"));
}

void TformAddRemarkConfirm::OfferRemark(QWidget* owner, RemarkLibrary& library, double templatePt,
                                        int col, int row, const QString& text)
{
    if (library.IsKnown(text, templatePt, col, row))
        return;
    TformAddRemarkConfirm dialog(owner);
    const QChar quote = QLatin1Char('"');
    dialog.lblPrompt->setText(QStringLiteral("是否将当前评语") + quote + text + quote +
                              QStringLiteral("加入到评语库中？"));
    // Cancel or closing leaves the library unchanged.
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // A general remark is stored trimmed and without a cell. A remark for this cell keeps the text
    // as typed with its template and cell. Choice 2 adds nothing.
    if (dialog.Choice() == 0)
        library.AddGeneral(dialog.Verdict(), text.trimmed());
    else if (dialog.Choice() == 1)
        library.AddSpecific(dialog.Verdict(), text, templatePt, col, row);
}
