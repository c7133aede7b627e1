#pragma once

#include "worksheet/CellSampleEditor.h"

#include <QDialog>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

// "单元格示范": the sample texts of one template cell as numbered tabs, to add, take from
// the library, edit, save and remove them, and to put the shown text into the cell.
class TformCellSample : public QDialog
{
    Q_OBJECT

public:
    TformCellSample(CellSampleStore& store, const SampleCell& cell, QWidget* owner = nullptr);

    CellSampleEditor& Editor() { return editor; }
    // The text shown, for the cell after "选用并退出".
    QString MemoText() const;

    QTabBar* tbc1 = nullptr;
    QPlainTextEdit* mmo1 = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnAppendFromLib = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSelectExit = nullptr;
    QPushButton* btn1 = nullptr;
    // Pops up on a right click in the tab row.
    QMenu* pm1 = nullptr;
    QAction* mnuAppend = nullptr;
    QAction* mnuImportFromLib = nullptr;
    QAction* mnuRemove = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mnuAppendClick();
    void mnuImportFromLibClick();
    void mnuRemoveClick();
    void tbc1Change(int index);
    // Shows the editor's state in the widgets.
    void sync();

    CellSampleStore& store;
    SampleCell cell;
    CellSampleEditor editor;
    bool syncing = false;
};
