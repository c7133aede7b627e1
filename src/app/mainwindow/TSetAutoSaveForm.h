#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The auto-save dialog: on or off, which projects, and the interval in minutes. It shows
// what the auto-save timer uses, defaults included.
class TSetAutoSaveForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSetAutoSaveForm(QWidget* parent = nullptr);

    // 0 all open projects, 1 the active project, 2 the active worksheet.
    int mode() const;
    // Writes section "AutoSave" from the controls; the interval only when it is a number.
    bool SaveSettings() const;

    QCheckBox* checkUserAutoSave;
    QGroupBox* RadioGroup1;
    QButtonGroup* radioItems;
    QLineEdit* LabeledEdit1;
    QLabel* lblInterval;
    QLabel* lblMinutes;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void checkUserAutoSaveClick();
    void OKBtnClick();
    void enableControls();
};
