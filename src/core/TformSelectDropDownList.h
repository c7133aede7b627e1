#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// "选择下拉列表类型": picks the drop-down list a typed property value is added to; a new
// empty list can be made on the spot.
class TformSelectDropDownList : public QDialog
{
    Q_OBJECT

public:
    explicit TformSelectDropDownList(QWidget* parent = nullptr);

    // The chosen list; empty when there is none.
    QString SelectedList() const;

    // Asks for the name of a new list, creates it empty in the list file at once and adds
    // it to combo, selected. A name that exists, or cannot name a list, is refused.
    static void NewDropDownList(QComboBox* combo);
    // Every list name of the list file, in file order, the first selected.
    static void FillLists(QComboBox* combo);

    QLabel* lblList = nullptr;
    QComboBox* cbbDropDownList = nullptr;
    QToolButton* btnNewDropDownList = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
