/*
 * Holds the editing state of one cell's samples in parallel lists indexed by tab: sampleIds and
 * sampleTexts for samples with an id, tabs for captions, and loadedIds as the ids found at load.
 * Each step that leaves the shown sample goes through leavingCheck, which offers to save unsaved
 * memo text. Saving writes through CellSampleStore: new text is inserted and linked, and text that
 * other cells also link asks whether to copy it. showTab resets the memo and button flags from
 * current.
 */
#include "worksheet/CellSampleEditor.h"

#include "core/MessageBox.h"

const QString CellSampleEditor::newTabCaption = QStringLiteral("新建");

namespace {

const QString confirm = QStringLiteral("确认");

// Normal use by default. Remove passes DestroysData for the question whose answer deletes text for
// other cells.
MessageResult askYesNoCancel(const QString& text, MessageUse use = MessageUse::Normal)
{
    return ShowMessageBox(confirm, text, MessageKind::Confirmation,
                          MessageButton::Yes | MessageButton::No | MessageButton::Cancel, {}, use);
}

bool askYesCancel(const QString& text)
{
    return ShowMessageBox(confirm, text, MessageKind::Confirmation,
                          MessageButton::Yes | MessageButton::Cancel) == MessageResult::Yes;
}

void unsavedTabError()
{
    ShowMessageBox(QStringLiteral("错误"),
                   QStringLiteral("当前有新增加的示范内容还没有保存，请保存后再增加新的示范内容。"),
                   MessageKind::Error, MessageButton::OK);
}

} // namespace

CellSampleEditor::CellSampleEditor(CellSampleStore& store, const SampleCell& cell)
    : store(store), cell(cell)
{
}

void CellSampleEditor::LoadCellSamples()
{
    sampleIds.clear();
    sampleTexts.clear();
    tabs.clear();
    // Tabs are numbered in the order the store returns the links. For example, two linked samples
    // give tabs "1", "2", "新建", with tab 0 current and read-only.
    for (const CellSampleStore::Sample& sample : store.Linked(cell)) {
        sampleIds << sample.id;
        sampleTexts << sample.content;
        tabs << QString::number(tabs.size() + 1);
    }
    // This snapshot lets Save tell whether a tab still holds the sample it was loaded with.
    loadedIds = sampleIds;
    tabs << newTabCaption;
    // With no samples, tab 0 is the new tab, so the editor opens ready for writing.
    current = 0;
    showTab();
}

void CellSampleEditor::showTab()
{
    // value() gives "" for the new tab, whose index lies past sampleTexts.
    memo = sampleTexts.value(current);
    // The last tab, where new samples are written, is open for writing.
    const bool last = current == tabs.size() - 1;
    memoReadOnly = !last;
    editEnabled = !last;
    // The shown text matches what is stored, so there is nothing to save yet.
    saveEnabled = false;
}

bool CellSampleEditor::leavingCheck()
{
    if (!saveEnabled)
        return true;
    // Yes saves and then leaves, No leaves without saving, and any other answer keeps the user on
    // the tab.
    switch (askYesNoCancel(QStringLiteral("是否保存所作的修改？"))) {
    case MessageResult::Yes:
        Save();
        return true;
    case MessageResult::No:
        return true;
    default:
        return false;
    }
}

bool CellSampleEditor::ChangeTab(int index)
{
    // An index out of range changes nothing and gives false. The current index also changes
    // nothing but gives true.
    if (index < 0 || index >= tabs.size() || index == current)
        return index == current;
    if (!leavingCheck())
        return false;
    current = index;
    showTab();
    return true;
}

void CellSampleEditor::SetMemo(const QString& text)
{
    memo = text;
    saveEnabled = true;
}

void CellSampleEditor::BeginEdit()
{
    editEnabled = false;
    // Save stays off until SetMemo reports a change.
    memoReadOnly = false;
}

void CellSampleEditor::addNewTab()
{
    // sampleIds is not extended, so the new tab counts as unsaved until saveNew.
    tabs << newTabCaption;
    current = int(tabs.size()) - 1;
    memo.clear();
}

bool CellSampleEditor::leaveForNewTab()
{
    // Only one unsaved tab may exist. It blocks before the save question is asked.
    if (hasUnsavedTab()) {
        unsavedTabError();
        return false;
    }
    if (!leavingCheck())
        return false;
    // Resets the flags of the tab being left before the new tab replaces it, with an empty memo.
    showTab();
    addNewTab();
    return true;
}

void CellSampleEditor::AppendBlank()
{
    if (!leaveForNewTab())
        return;
    saveEnabled = false;
    editEnabled = true;
    memoReadOnly = false;
}

void CellSampleEditor::TakeFromLibrary(qint64 id, const QString& text)
{
    const MessageResult answer = askYesNoCancel(
        QStringLiteral("是否替换当前的示范？\r\n选择“是”替换当前内容，选择否则增加新的示范。"));
    // Yes puts the library text into the current tab, appending it when this is the unsaved tab,
    // and leaves it to be saved. Cancel changes nothing, and No opens a new tab holding the text.
    if (answer == MessageResult::Yes) {
        SetMemo(text);
        if (current >= sampleIds.size()) {
            sampleIds << id;
            sampleTexts << text;
        } else {
            sampleIds[current] = id;
            sampleTexts[current] = text;
        }
        return;
    }
    if (answer != MessageResult::No || !leaveForNewTab())
        return;
    memoReadOnly = editEnabled;
    SetMemo(text);
}

void CellSampleEditor::saveNew()
{
    // The new id is appended, so its index in sampleIds matches this tab. The "新建" caption becomes
    // the tab number, current + 1.
    const qint64 id = store.Insert(memo);
    store.Link(cell, id);
    sampleIds << id;
    sampleTexts << memo;
    if (tabs[current] == newTabCaption)
        tabs[current] = QString::number(current + 1);
    saveEnabled = false;
}

void CellSampleEditor::Save()
{
    // A tab past sampleIds has no id yet.
    if (current >= sampleIds.size()) {
        saveNew();
        return;
    }
    const qint64 id = sampleIds[current];
    const int links = store.LinkCount(id);
    // The cell may only change the text in place if it is the sole linker and the tab still holds
    // its loaded id. If a library text replaced id 7 by 12 on this tab, 12 != 7, so the text is
    // not alone.
    const bool alone =
        links == 1 && loadedIds.size() == sampleIds.size() && id == loadedIds.value(current, -1);
    if (links == 0 || alone) {
        store.Update(id, memo);
        // The id this tab had at load loses its link from this cell, and the saved id gains one,
        // so a replacing library text takes the old one's place.
        if (current < loadedIds.size())
            store.Unlink(cell, loadedIds[current]);
        store.Link(cell, id);
        sampleTexts[current] = memo;
        saveEnabled = false;
        return;
    }
    saveShared(id);
}

void CellSampleEditor::saveShared(qint64 id)
{
    const MessageResult answer = askYesNoCancel(
        QStringLiteral("其他单元格也使用了本示范文字的内容，是否需要对本单元格创建副本保存？"));
    // Yes gives this cell its own copy and leaves the other cells on the old text. No changes the
    // text for every cell, first linking this cell if it only took the text from the library.
    // Cancel keeps save enabled.
    if (answer == MessageResult::Yes) {
        const qint64 copy = store.Insert(memo);
        store.Unlink(cell, id);
        store.Link(cell, copy);
        sampleIds[current] = copy;
    } else if (answer == MessageResult::No) {
        store.Update(id, memo);
        if (!store.IsLinked(cell, id))
            store.Link(cell, id);
    } else {
        return;
    }
    sampleTexts[current] = memo;
    saveEnabled = false;
}

void CellSampleEditor::Remove()
{
    // With no sample at all, only the memo is cleared after the question, and the tab stays.
    if (sampleIds.isEmpty() || sampleTexts.isEmpty()) {
        if (askYesCancel(QStringLiteral("当前内容还没有保存，是否删除内容？")))
            SetMemo(QString());
        return;
    }
    if (!askYesCancel(QStringLiteral("是否删除当前的示范内容？")))
        return;
    if (current < sampleIds.size()) {
        const qint64 id = sampleIds[current];
        const bool mine = store.IsLinked(cell, id);
        // This cell's own link is left out of the count, so others counts only the other cells.
        const int others = store.LinkCount(id) - (mine ? 1 : 0);
        if (others == 0 && mine) {
            store.Delete(id);
            store.UnlinkAll(id);
        } else if (others > 0 && mine) {
            // Deleting the text for every cell cannot be undone: asked even while the
            // information boxes are switched off.
            const MessageResult answer =
                askYesNoCancel(QStringLiteral("此示范文字还被其他单元格所使用，选择“是”删除所有示范"
                                              "文字，选择“否”，保留其他单元格使用。"),
                               MessageUse::DestroysData);
            if (answer == MessageResult::Yes) {
                store.UnlinkAll(id);
                store.Delete(id);
            } else if (answer == MessageResult::No) {
                store.Unlink(cell, id);
            } else {
                return;
            }
        }
        // A text this cell does not link (taken from the library, not saved) stays for
        // the cells that use it.
        sampleIds.removeAt(current);
        sampleTexts.removeAt(current);
    }
    // Later tabs keep their captions. At least one tab always remains, and the last one becomes
    // current.
    tabs.removeAt(current);
    if (tabs.isEmpty())
        tabs << newTabCaption;
    current = int(tabs.size()) - 1;
    showTab();
    // The sample now shown is only read until 编辑 is pressed.
    if (current < sampleIds.size()) {
        memoReadOnly = true;
        editEnabled = true;
    }
}

bool CellSampleEditor::Leave(bool select)
{
    // True only when the check passed and the user chose to select, so a plain exit gives false.
    return leavingCheck() && select;
}
