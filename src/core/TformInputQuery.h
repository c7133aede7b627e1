#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line text input behind InputQueryBox; the caller sets caption, prompt and text.
class TformInputQuery : public QDialog
{
    Q_OBJECT

public:
    explicit TformInputQuery(QWidget* parent = nullptr);

    QLabel* lblprompt;
    QLineEdit* edtInputString;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
