#pragma once

#include "worksheet/RemarkLibrary.h"

#include <QDialog>
#include <QSet>

class QButtonGroup;
class QPushButton;
class QTabBar;
class QTableWidget;

// "评语": the remarks of one template cell ("专用") and the general ones ("通用") in a grid,
// to edit, add, delete and save them and to pick one for the cell.
class TformCellRemarks : public QDialog
{
    Q_OBJECT

public:
    TformCellRemarks(RemarkLibrary& library, double templateKey, int col, int row,
                     QWidget* owner = nullptr);

    // The sort choice: 0 latest use first, 1 most used first.
    int SortChoice() const { return sortChoice; }
    // The current row's remark and verdict.
    QString CurrentRemark() const;
    QString CurrentVerdict() const;
    // Writes the pending changes of the shown list.
    void btnSaveClick();

    QTabBar* tbc1 = nullptr;
    QTableWidget* dbgrdRemarks = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;

private:
    bool specificTab() const;
    void load();
    void tbc1Change(int index);
    void addRow(int at, const RemarkLibrary::Remark& remark);
    void markChanged();

    RemarkLibrary& library;
    double templateKey;
    int col;
    int row;
    int sortChoice = 0;
    bool changed = false;
    bool loading = false;
    int shownTab = 0;
    QSet<qint64> deleted;
    QSet<int> editedRows;
};
