#pragma once

#include "worksheet/CellSampleStore.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the sample editor of one cell shows and does, without its widgets: one tab per sample
// text of the cell (captioned 1, 2, ...) and at most one unsaved "新建" tab after them, the
// memo of the current tab and the state of its save and edit buttons. Questions go through
// ShowMessageBox. The editor always has a tab and never reads past its lists.
class CellSampleEditor
{
public:
    static const QString newTabCaption;

    CellSampleEditor(CellSampleStore& store, const SampleCell& cell);

    void LoadCellSamples();

    const QStringList& Tabs() const { return tabs; }
    int CurrentTab() const { return current; }
    const QString& Memo() const { return memo; }
    bool MemoReadOnly() const { return memoReadOnly; }
    bool SaveEnabled() const { return saveEnabled; }
    bool EditEnabled() const { return editEnabled; }
    const QList<qint64>& SampleIds() const { return sampleIds; }
    const QList<qint64>& LoadedIds() const { return loadedIds; }

    // Makes tab index current after the leaving check; false when the user kept the tab.
    bool ChangeTab(int index);
    // The memo's text changed (by the user or by the program).
    void SetMemo(const QString& text);
    void BeginEdit();
    void AppendBlank();
    // A text picked from the library: replaces the current sample or is added as new.
    void TakeFromLibrary(qint64 id, const QString& text);
    void Save();
    void Remove();
    // Leaving with "选用并退出" (select) or "直接退出": false when the user cancelled.
    bool Leave(bool select);

private:
    bool hasUnsavedTab() const { return sampleIds.size() < tabs.size(); }
    bool leavingCheck();
    void showTab();
    void addNewTab();
    // Leaves the shown sample for a new blank tab; false when there is an unsaved tab or the
    // shown sample keeps the user.
    bool leaveForNewTab();
    void saveNew();
    void saveShared(qint64 id);

    CellSampleStore& store;
    SampleCell cell;
    QList<qint64> sampleIds;
    QStringList sampleTexts;
    QList<qint64> loadedIds;
    QStringList tabs;
    int current = 0;
    QString memo;
    bool memoReadOnly = true;
    bool saveEnabled = false;
    bool editEnabled = false;
};
