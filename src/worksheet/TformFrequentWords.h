#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "常用词语": picks one of the frequent phrases.
class TformFrequentWords : public QDialog
{
    Q_OBJECT

public:
    explicit TformFrequentWords(QWidget* owner = nullptr);

    // The chosen phrase; empty when none is selected.
    QString Selected() const;
    // Closes with OK when a phrase is selected; otherwise says so and stays open.
    void btnOKClick();

    QListWidget* lstWords = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
