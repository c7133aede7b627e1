#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class RemarkLibrary;

// "加入到评语库": offers to add a remark typed into a remark cell to the library, as a
// general remark, as one of this cell only, or not at all, with its verdict.
class TformAddRemarkConfirm : public QDialog
{
    Q_OBJECT

public:
    explicit TformAddRemarkConfirm(QWidget* owner = nullptr);

    // 0 general, 1 this cell only, 2 not added.
    int Choice() const;
    // "合格", "不合格" or "/".
    QString Verdict() const;

    // The edit step for a text typed into a remark cell: asks when the library holds it
    // neither as a general remark nor as one of this template cell, and adds it as chosen.
    static void OfferRemark(QWidget* owner, RemarkLibrary& library, double templatePt, int col,
                            int row, const QString& text);

    QLabel* lblPrompt = nullptr;
    QButtonGroup* rg1 = nullptr;
    QButtonGroup* rg2 = nullptr;
};
