#pragma once

#include <QDialog>

class QButtonGroup;
class QPlainTextEdit;

// "评语" for the specific-remarks command: one remark text and its verdict for the selected
// cells.
class TformMultiCellRemark : public QDialog
{
    Q_OBJECT

public:
    explicit TformMultiCellRemark(QWidget* owner = nullptr);

    // "合格", "不合格" or "/".
    QString Verdict() const;

    QPlainTextEdit* mmo1 = nullptr;
    QButtonGroup* rg1 = nullptr;
};
