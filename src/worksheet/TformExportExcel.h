#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Asks for the file a worksheet is exported to ("导出为Excel").
class TformExportExcel : public QDialog
{
    Q_OBJECT

public:
    explicit TformExportExcel(QWidget* owner = nullptr);

    void SetDocumentName(const QString& name) { documentName = name; }
    // The folder of exports ([SysProperty] "默认Excel路径").
    static QString DefaultFolder();
    // The chosen file; valid after the dialog closed with OK.
    QString TargetFile() const { return target; }

    QLabel* lblTargetFile = nullptr;
    QLineEdit* lbledtTargetFile = nullptr;
    QToolButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnBrowseClick();
    void btnOKClick();

    QString documentName;
    QString target;
    // The file the save dialog already asked to replace.
    QString confirmed;
};
