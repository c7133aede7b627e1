#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The product name, the program's version and the maker's addresses.
class TformAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TformAboutBox(QWidget* owner = nullptr);

    QLabel* lblVersion = nullptr;
    QLabel* lblURL = nullptr;
    QLabel* lblWriteEmail = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void lblURLClick();
    void lblWriteEmailClick();
};
