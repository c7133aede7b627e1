#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QMenu;
class QTableWidget;
class QToolButton;

// "工作表参照内容": the reference contents as name and value rows.
class TformCellRefFields : public QDialog
{
    Q_OBJECT

public:
    TformCellRefFields(const QStringList& lines, QWidget* owner = nullptr);

    // The rows as name=value lines, empty ones included.
    QStringList Lines() const;
    bool HasRows() const;
    void mnuInsertRowClick();
    void mnuAppendRowClick();
    void mnuDeleteRowClick();
    void mnuClearAllClick();
    // OK: names must be unique and storable in the settings file.
    void done(int result) override;

    // The main window's command: edits list and on OK replaces it and writes the switch.
    static void mnuCellRefFieldsClick(QWidget* parent, QStringList& list);

    QTableWidget* vleCellRefFields = nullptr;
    QCheckBox* chkSaveWhenExit = nullptr;
    QToolButton* btnInsertRow = nullptr;
    QToolButton* btnAppendRow = nullptr;
    QToolButton* btnDeleteRow = nullptr;
    QToolButton* btnClearRow = nullptr;
    QMenu* pm1 = nullptr;

private:
    QString name(int row) const;
};
