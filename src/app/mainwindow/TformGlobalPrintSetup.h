#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The binding margin that every printout leaves on the left: on or off, and its width in
// whole millimetres (stored in tenths).
class TformGlobalPrintSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformGlobalPrintSetup(QWidget* parent = nullptr);

    // Writes the switch, and the width when the text is a number.
    bool SaveSettings() const;

    QCheckBox* chk1;
    QLineEdit* edtWidth;
    QLabel* lblUnit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void OKBtnClick();
};
