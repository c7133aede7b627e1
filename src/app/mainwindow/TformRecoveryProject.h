#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QPushButton;
class QTableWidget;

// "待恢复的工程": the projects that an earlier run left open, with the buttons to restore one
// from its working copy or to drop entries. Filled once, when it is made at start-up.
class TformRecoveryProject : public QDialog
{
    Q_OBJECT

public:
    explicit TformRecoveryProject(QWidget* owner = nullptr);

    // Opens a restored project as the navigator does; true when it opened.
    std::function<bool(const QString& fileName)> openProject;

    void btnRemoveFromListClick();
    void OKBtnClick();
    void CancelBtnClick();

    QGroupBox* grpPrjectList = nullptr;
    QTableWidget* strgridProjects = nullptr;
    QPushButton* btnRemoveFromList = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    // Takes out the rows whose backups were restored or dropped meanwhile; false (and the
    // window finished) when none is left.
    bool dropSettledRows();
    QList<int> selectedRows() const;
    void fill();
};
