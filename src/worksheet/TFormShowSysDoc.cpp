/*
 * A browser for stored documents. The constructor builds a text view and fills the tree through
 * LoadDocTree. Table2 is handed to BuildDbTree, and Table1 serves only the FindKey lookups made
 * when a node is clicked. A TableError while loading empties the tree, keeps loaded false and
 * keeps the message for ErrorText. A click shows the node's Content field in the read-only view.
 * OK stores the selected text, or the whole text, for TextToInsert and accepts.
 */
#include "worksheet/TFormShowSysDoc.h"

#include "core/DialogButtons.h"
#include "core/NodeTree.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormShowSysDoc::TFormShowSysDoc(QWidget* owner, const QString& folder, const QString& name)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormShowSysDoc"));
    setWindowTitle(QStringLiteral("常用文档资料"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    redt1 = new QTextEdit(split);
    redt1->setObjectName(QStringLiteral("redt1"));
    redt1->setReadOnly(true);
    redt1->setAcceptRichText(false);
    // A custom context menu policy lets pm1 replace the editor's default menu.
    redt1->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    pm1 = new QMenu(this);
    mnuCopy = pm1->addAction(QStringLiteral("&C复制"));
    mnuCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    pm1->addSeparator();
    mnuSelectAll = pm1->addAction(QStringLiteral("&S全选"));
    mnuSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    connect(mnuCopy, &QAction::triggered, this, [this] {
        // QTextCursor::selectedText separates paragraphs with U+2029, which is turned into
        // newlines before copying.
        QApplication::clipboard()->setText(redt1->textCursor().selectedText().replace(
            QChar::ParagraphSeparator, QLatin1Char('\n')));
    });
    connect(mnuSelectAll, &QAction::triggered, redt1, &QTextEdit::selectAll);
    connect(redt1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Refreshes whether Copy is enabled before the menu appears.
        pm1Popup();
        pm1->popup(redt1->mapToGlobal(at));
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(
        QStringLiteral("提示：如果只需要引用一部分资料，只需要选择一部分文字，然后点击确定。"),
        this));
    bottom->addStretch();
    const DialogButtons::OkCancel okCancel =
        DialogButtons::addOkCancel(this, bottom, [this] { OKBtnClick(); });
    OKBtn = okCancel.ok;
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = okCancel.cancel;
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addLayout(bottom);
    // Mouse events reach the tree's viewport, not the tree widget itself, so the filter is
    // installed there.
    TreeView1->viewport()->installEventFilter(this);
    resize(640, 440);

    // An empty folder or name falls back to the application folder plus templateLibDir and to
    // sysDocTableName.
    LoadDocTree(folder.isEmpty() ? GetAppDir() + templateLibDir : folder,
                name.isEmpty() ? sysDocTableName : name);
}

TFormShowSysDoc::~TFormShowSysDoc() = default;

void TFormShowSysDoc::LoadDocTree(const QString& folder, const QString& name)
{
    try {
        Table1 = std::make_unique<Table>(folder, name);
        Table2 = std::make_unique<Table>(folder, name);
        Table1->Open();
        Table2->Open();
        BuildDbTree(TreeView1, *Table2, QStringLiteral("title"), 0);
        loaded = true;
    } catch (const TableError& error) {
        TreeView1->clear();
        errorText = error.text();
    }
}

bool TFormShowSysDoc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport()) {
        // A press makes the item under the cursor current at once, so the release shows its
        // document. A click on empty space keeps the earlier item, which is shown again.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (QTreeWidgetItem* item = TreeView1->itemAt(mouse->position().toPoint()))
                TreeView1->setCurrentItem(item);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            ShowSelectedDocument();
        }
    }
    // The event is passed on, so the tree still handles its own clicks.
    return QDialog::eventFilter(watched, event);
}

void TFormShowSysDoc::ShowSelectedDocument()
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !loaded)
        return;
    try {
        // When FindKey finds nothing, the view keeps its previous text. The Content bytes are read
        // as UTF-8.
        if (Table1->FindKey(GetNodeRec(item).Pt))
            redt1->setPlainText(
                QString::fromUtf8(Table1->FieldByName(QStringLiteral("Content")).AsBytes()));
    } catch (const TableError& error) {
        // A read error is shown in the view in place of the document.
        redt1->setPlainText(error.text());
    }
}

void TFormShowSysDoc::pm1Popup()
{
    mnuCopy->setEnabled(redt1->textCursor().hasSelection());
}

void TFormShowSysDoc::OKBtnClick()
{
    const QTextCursor cursor = redt1->textCursor();
    // U+2029 paragraph separators are replaced for the same reason as in Copy.
    textToInsert = cursor.hasSelection() ? cursor.selectedText() : redt1->toPlainText();
    textToInsert.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    accept();
}
