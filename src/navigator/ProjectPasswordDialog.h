#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the password of a protected project before it opens.
class ProjectPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectPasswordDialog(QWidget* parent = nullptr);

    QString password() const;

    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
