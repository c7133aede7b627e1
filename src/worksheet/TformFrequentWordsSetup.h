#pragma once

#include <QDialog>
#include <QStringList>

class QTableWidget;
class QToolButton;

// "常用词语设置": the frequent phrases in a one-column grid, rows added and removed.
class TformFrequentWordsSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformFrequentWordsSetup(QWidget* owner = nullptr);

    // The grid's rows as typed.
    QStringList Rows() const;
    void btnAddClick();
    // Asks before it removes the selected row.
    void btnRemoveClick();

    // The main window's command: shows the dialog and on OK writes the phrases.
    static void mnuFrequentWodsSetupClick(QWidget* parent);

    QTableWidget* strgridWords = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnRemove = nullptr;
};
