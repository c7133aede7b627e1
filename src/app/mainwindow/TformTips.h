#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QPushButton;
class TipsTable;

// The tip of the day: the current tip of the tips table, buttons to step through it and
// the two switches of the tips.
class TformTips : public QDialog
{
    Q_OBJECT

public:
    TformTips(TipsTable& tips, QWidget* parent = nullptr);
    // Shows the tip modeless above the other windows; it closes when a modal dialog opens,
    // which would otherwise lie under it and keep it from being closed.
    void ShowOnTopUntilADialogOpens();

    QLabel* imgTip;
    QLabel* txtTipTitle;
    QPlainTextEdit* mmo1;
    QCheckBox* chkStartShow;
    QCheckBox* chkAutoTipGoes;
    QToolButton* btnPrevious;
    QToolButton* btnNext;
    QPushButton* btnOK;

private:
    void showCurrent();
    void btnNextClick();
    void btnPreviousClick();
    void btnOKClick();

    TipsTable& m_tips;
};
