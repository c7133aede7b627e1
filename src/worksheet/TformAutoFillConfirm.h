#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the spread and the decimals of the sample values ("样本数据设置"); both are
// kept in the settings section "自动填数字" from one fill to the next.
class TformAutoFillConfirm : public QDialog
{
    Q_OBJECT

public:
    explicit TformAutoFillConfirm(QWidget* owner = nullptr);

    // The accepted entries; valid after the dialog closed with OK.
    double Range() const;
    int Precision() const;
    // Writes "Range" and "Precision" as typed.
    bool SaveSettings() const;

    QLabel* lblRange = nullptr;
    QLineEdit* lbledtRange = nullptr;
    QLabel* lblPrecision = nullptr;
    QLineEdit* lbledtPrecision = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
    void Refuse(const QString& text, QLineEdit* focus);
};
