#pragma once

#include <QDialog>

class QComboBox;

// "设置对齐方式": horizontal and vertical alignment, text layout and direction.
class TFormCellAlign : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCellAlign(QWidget* owner = nullptr);

    // The control's alignment value of the two alignment lists.
    int Alignment() const;
    int TextStyle() const;
    int TextOrientation() const;

    QComboBox* comboHorizontalAlign = nullptr;
    QComboBox* comboVerticalAlign = nullptr;
    QComboBox* comboWordWrap = nullptr;
    QComboBox* comboWordDirection = nullptr;
};
