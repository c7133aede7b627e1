/*
 * Lists the library samples offered for a cell as one-line captions above a read-only preview of
 * the whole text. OK or a double click accepts the dialog. Selected() maps the current row back to
 * the sample at the same index in samples, which ShowForCell fills right before showing the
 * dialog.
 */
#include "worksheet/TformCellSampleList.h"

#include "core/Prompt.h"
#include "platform/text/Gb18030.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TformCellSampleList::TformCellSampleList(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("单元格示例列表"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    tv1 = new QTreeWidget(splitter);
    tv1->setHeaderHidden(true);
    tv1->setRootIsDecorated(false);
    mmo1 = new QPlainTextEdit(splitter);
    mmo1->setReadOnly(true);
    layout->addWidget(splitter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto* btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Rows and samples share indexes because ShowForCell adds one row per sample, in order; no
        // item, or an index out of range, shows an empty preview.
        const int i = item ? tv1->indexOfTopLevelItem(item) : -1;
        mmo1->setPlainText(i >= 0 && i < samples.size() ? samples[i].content : QString());
    });
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

namespace {

std::size_t legacyBytes(const QString& text)
{
    // Counts the bytes of the text in the legacy encoding, not its characters.
    return Gb18030::fromUtf8(text.toStdString()).size();
}

} // namespace

QString TformCellSampleList::Caption(const QString& text)
{
    // A text of 40 bytes or fewer is shown whole.
    if (legacyBytes(text) <= 40)
        return text;
    QString caption;
    for (const QChar c : text) {
        // Stops at the first character that would pass 37 bytes, leaving room for the three dots.
        // With two bytes per character, a 30-character text (60 bytes) keeps 18 characters (36
        // bytes) and ends at 39 bytes with the dots.
        if (legacyBytes(caption + c) > 37)
            break;
        caption += c;
    }
    return caption + QStringLiteral("...");
}

int TformCellSampleList::ShowForCell(const CellSampleStore& store, const SampleCell& cell)
{
    samples = store.Unlinked(cell);
    tv1->clear();
    for (const CellSampleStore::Sample& sample : samples)
        tv1->addTopLevelItem(new QTreeWidgetItem({Caption(sample.content)}));
    // Selecting the first row shows its text at once, and lets Selected() return it when the user
    // accepts without clicking.
    if (tv1->topLevelItemCount() > 0)
        tv1->setCurrentItem(tv1->topLevelItem(0));
    return Prompt::current().exec(*this);
}

std::optional<CellSampleStore::Sample> TformCellSampleList::Selected() const
{
    // No current item, as with an empty list, gives no sample.
    const int i = tv1->currentItem() ? tv1->indexOfTopLevelItem(tv1->currentItem()) : -1;
    if (i < 0 || i >= samples.size())
        return std::nullopt;
    return samples[i];
}
