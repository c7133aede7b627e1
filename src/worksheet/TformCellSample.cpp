/*
 * Runs the cell-sample dialog as a thin view over a CellSampleEditor. Each button, menu item and
 * text change calls one editor method, and then sync() copies the editor's tabs, current tab, memo
 * text and button states back into the widgets. The tab-row popup menu and the side buttons share
 * the same handlers. The syncing flag covers the stretch in which sync() itself changes the
 * widgets, so the signals fired then are not fed back into the editor. The editor loads the cell's
 * samples only after every connection exists, and the first sync() then fills the view.
 */
#include "worksheet/TformCellSample.h"

#include "worksheet/TformCellSampleList.h"

#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

TformCellSample::TformCellSample(CellSampleStore& store, const SampleCell& cell, QWidget* owner)
    : QDialog(owner), store(store), cell(cell), editor(store, cell)
{
    setWindowTitle(QStringLiteral("单元格示范"));
    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    tbc1 = new QTabBar(this);
    tbc1->setDrawBase(false);
    mmo1 = new QPlainTextEdit(this);
    left->addWidget(tbc1);
    left->addWidget(mmo1);
    layout->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    // Each button is added to the right-hand column in call order, so the column reads top to
    // bottom as the calls below.
    auto button = [this, right](const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        right->addWidget(b);
        return b;
    };
    btnAppend = button("增加空白(&A)");
    btnAppendFromLib = button("从库增加(&L)");
    btnDelete = button("删除示范(&R)");
    btnEdit = button("编辑(&E)");
    btnSave = button("保存(&S)");
    right->addStretch();
    layout->addLayout(right, 0, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnSelectExit = new QPushButton(QStringLiteral("选用并退出(&O)"), this);
    btnSelectExit->setDefault(true);
    btn1 = new QPushButton(QStringLiteral("直接退出(&X)"), this);
    bottom->addWidget(btnSelectExit);
    bottom->addWidget(btn1);
    layout->addLayout(bottom, 1, 0, 1, 2);

    pm1 = new QMenu(this);
    mnuAppend = pm1->addAction(QStringLiteral("增加空白示范(&A)"));
    mnuImportFromLib = pm1->addAction(QStringLiteral("从库中增加...(&L)"));
    pm1->addSeparator();
    mnuRemove = pm1->addAction(QStringLiteral("删除(&D)"));
    tbc1->installEventFilter(this);

    connect(btnAppend, &QPushButton::clicked, this, &TformCellSample::mnuAppendClick);
    connect(mnuAppend, &QAction::triggered, this, &TformCellSample::mnuAppendClick);
    connect(btnAppendFromLib, &QPushButton::clicked, this, &TformCellSample::mnuImportFromLibClick);
    connect(mnuImportFromLib, &QAction::triggered, this, &TformCellSample::mnuImportFromLibClick);
    connect(btnDelete, &QPushButton::clicked, this, &TformCellSample::mnuRemoveClick);
    connect(mnuRemove, &QAction::triggered, this, &TformCellSample::mnuRemoveClick);
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        editor.BeginEdit();
        sync();
    });
    connect(btnSave, &QPushButton::clicked, this, [this] {
        editor.Save();
        sync();
    });
    connect(btnSelectExit, &QPushButton::clicked, this, [this] {
        // The dialog's result follows what Leave(true) reports: false closes it as Rejected, so
        // the caller does not take MemoText().
        const bool ok = editor.Leave(true);
        sync();
        done(ok ? Accepted : Rejected);
    });
    connect(btn1, &QPushButton::clicked, this, [this] {
        // Leave's result is ignored here: leaving without choosing always rejects.
        editor.Leave(false);
        reject();
    });
    connect(mmo1, &QPlainTextEdit::textChanged, this, [this] {
        // Set while sync() writes the memo; without this check the editor would get its own text
        // back as a fresh edit.
        if (syncing)
            return;
        // The widget separates lines with LF, but the editor receives CR LF, the reverse of the
        // conversion in sync(); for example "a\nb" is handed over as "a\r\nb".
        editor.SetMemo(mmo1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        // Only the save button follows a keystroke; the other states wait for the next sync().
        btnSave->setEnabled(editor.SaveEnabled());
    });
    connect(tbc1, &QTabBar::currentChanged, this, &TformCellSample::tbc1Change);

    // Loading comes after all connections, so the first sync() already shows the loaded tabs.
    editor.LoadCellSamples();
    sync();
}

QString TformCellSample::MemoText() const
{
    return editor.Memo();
}

void TformCellSample::tbc1Change(int index)
{
    // setCurrentIndex in sync() emits currentChanged with an index that already comes from the
    // editor, so it is not sent back.
    if (syncing)
        return;
    editor.ChangeTab(index);
    sync();
}

bool TformCellSample::eventFilter(QObject* watched, QEvent* event)
{
    // tbc1MouseUp: the right button released on the tab row.
    if (watched == tbc1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            pm1->popup(tbc1->mapToGlobal(mouse->position().toPoint()));
    }
    // This filter does not consume the release itself; the base class's filter decides what
    // happens to it next.
    return QDialog::eventFilter(watched, event);
}

void TformCellSample::mnuAppendClick()
{
    editor.AppendBlank();
    sync();
}

void TformCellSample::mnuRemoveClick()
{
    editor.Remove();
    sync();
}

void TformCellSample::mnuImportFromLibClick()
{
    TformCellSampleList list(this);
    // ShowForCell returns the list dialog's exec result; anything but Accepted, such as cancel or
    // closing, takes nothing.
    if (list.ShowForCell(store, cell) != QDialog::Accepted)
        return;
    // The list may offer nothing: then there is nothing to take.
    const std::optional<CellSampleStore::Sample> chosen = list.Selected();
    if (!chosen)
        return;
    // The editor gets both the library id and the text of the chosen sample.
    editor.TakeFromLibrary(chosen->id, chosen->content);
    sync();
}

void TformCellSample::sync()
{
    syncing = true;
    // Drops surplus tabs from the end, then renames the existing tabs and appends the missing
    // ones; for example, 3 editor tabs shown over 5 tabs removes tabs 3 and 4 and renames tabs 0
    // to 2 in place.
    while (tbc1->count() > editor.Tabs().size())
        tbc1->removeTab(tbc1->count() - 1);
    for (int i = 0; i < editor.Tabs().size(); ++i) {
        if (i < tbc1->count())
            tbc1->setTabText(i, editor.Tabs()[i]);
        else
            tbc1->addTab(editor.Tabs()[i]);
    }
    // Without the syncing flag, this would reach tbc1Change and ask the editor to switch to the
    // tab it already has.
    tbc1->setCurrentIndex(editor.CurrentTab());
    // The library keeps lines separated by CR LF.
    const QString shown =
        QString(editor.Memo()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Replacing the text only when it differs keeps the caret and the widget's undo history when
    // the text already matches, as it does after the user's own typing.
    if (mmo1->toPlainText() != shown)
        mmo1->setPlainText(shown);
    mmo1->setReadOnly(editor.MemoReadOnly());
    btnSave->setEnabled(editor.SaveEnabled());
    btnEdit->setEnabled(editor.EditEnabled());
    // Cleared last, after every widget change above has emitted its signals.
    syncing = false;
}
