#pragma once

#include <QDialog>

class QComboBox;

// "设置对齐方式": horizontal and vertical alignment, text layout and direction.
class TFormCellAlign : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCellAlign(QWidget* owner = nullptr);

    // Shows a cell's settings; lists the user leaves as shown are not applied.
    void ShowCell(int alignment, int textStyle, int textOrientation);
    // The control's alignment value of the two alignment lists.
    int Alignment() const;
    // A cell's alignment with the parts changed in the dialog put in.
    int AlignmentFor(int alignment) const;
    int TextStyle() const;
    int TextOrientation() const;
    // Which lists differ from what ShowCell showed (every list without ShowCell).
    bool AlignmentChanged() const;
    bool TextStyleChanged() const;
    bool TextOrientationChanged() const;

    QComboBox* comboHorizontalAlign = nullptr;
    QComboBox* comboVerticalAlign = nullptr;
    QComboBox* comboWordWrap = nullptr;
    QComboBox* comboWordDirection = nullptr;

private:
    static bool changed(const QComboBox* box, int shown);

    int m_shown[4] = {-1, -1, -1, -1};
};
