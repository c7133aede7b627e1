#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// How filled and typed positive values are signed (section "自动填数字": "Signed",
// "SignNewLine").
class TformAutoFillNumSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformAutoFillNumSetup(QWidget* owner = nullptr);

    // Writes both check boxes back.
    bool SaveSettings() const;

    QCheckBox* chkAddSign = nullptr;
    QCheckBox* chkNumNewLine = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
