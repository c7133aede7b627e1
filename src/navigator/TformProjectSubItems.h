#pragma once

#include <QDialog>

class DisciplineBoxes;
class QGroupBox;
class QPushButton;

// The first step of a new project: the disciplines it covers ("选择专业"). Starts from the
// last new project's choice; the caller reads the boxes after the dialog closed with 1.
class TformProjectSubItems : public QDialog
{
    Q_OBJECT

public:
    explicit TformProjectSubItems(QWidget* parent = nullptr);

    int mask() const;
    void btnNextStepClick();
    void grpChkListDblClick();

    QGroupBox* grpChkList = nullptr;
    DisciplineBoxes* boxes = nullptr;
    QPushButton* btnNextStep = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
