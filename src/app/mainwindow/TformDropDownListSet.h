#pragma once

#include "core/CustomDropDownList.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// "自定义下拉列表": the editor of the drop-down list file. Items and added lists reach the
// file on OK; deleting a list and importing a file change it at once.
class TformDropDownListSet : public QDialog
{
    Q_OBJECT

public:
    // fileName: the list file, created with its default content when missing.
    explicit TformDropDownListSet(QWidget* parent = nullptr,
                                  const QString& fileName = CustomDropDownList::defaultFileName());

    // Reads every list of the file into the form.
    void LoadLists();
    // Writes every list of the form to the file in one write; false after telling the user.
    bool SaveLists();
    const DropDownLists& Lists() const { return lists; }

    void btnAddClick();
    void btnReplaceClick();
    void btnRemoveClick();
    void btnAddDropDownListClick();
    void btnDeleteListClick();
    void btnExportClick();
    void btnImportClick();

    QListWidget* lstDropListName = nullptr;
    QPushButton* btnAddDropDownList = nullptr;
    QPushButton* btnDeleteList = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnImport = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnRemove = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button1 = nullptr;

private:
    void lstDropListNameClick();
    void ListBox1Click();
    void OKBtnClick();
    // The selected list, or null.
    DropDownListEntry* Selected();
    void ShowItems();
    void SystemBox(const QString& text, bool warning = false);

    CustomDropDownList file;
    DropDownLists lists;
};
