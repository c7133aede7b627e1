#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The default project folder and whether the project dialogs start in the last one used.
class TformOption : public QDialog
{
    Q_OBJECT

public:
    explicit TformOption(QWidget* parent = nullptr);

    // Writes both settings; the folder text as it stands.
    bool SaveSettings() const;

    QLabel* lblPath;
    QLineEdit* edtDefaultProjectPath;
    QPushButton* btnBrowser;
    QCheckBox* chkRememberLastPath;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnBrowserClick();
};
