#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTreeView;

// "设置单元格图片": a picture file chosen from a folder tree and a filtered file list, with a
// preview, its size and its place in the cell.
class TFormCellBgGraphic : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCellBgGraphic(QWidget* owner = nullptr);

    // Shows the folder's picture files in the list.
    void SetFolder(const QString& folder);
    QString Folder() const { return folder; }
    // The chosen file: the folder and the selected item; empty when none is selected.
    QString SelectedPath() const;
    // Sum of 1 automatic size, 2 keep the aspect ratio, 4 tile.
    int Style() const;
    int Horizontal() const;
    int Vertical() const;

    void PTShellList1SelectItem();
    void cbAutoSizeClick();
    // Closes with OK only when the selected file exists.
    void OKBtnClick();

    QTreeView* PTShellTree1 = nullptr;
    QListWidget* PTShellList1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* cbAutoSize = nullptr;
    QCheckBox* cbConstrainPorp = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* rbPlaced = nullptr;
    QRadioButton* rbTiled = nullptr;
    QComboBox* horizontalPosition = nullptr;
    QComboBox* verticalPosition = nullptr;

private:
    QFileSystemModel* folders = nullptr;
    QString folder;
};
