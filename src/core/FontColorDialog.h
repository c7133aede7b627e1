#pragma once

#include "core/Prompt.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The font dialog of the cell font command and the drawing editor: the font names the
// worksheets use (宋体, 黑体, 楷体, 仿宋), the styles, Chinese and point sizes, underline,
// and the text colour beside the font.
class FontColorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontColorDialog(const FontChoice& initial, QWidget* parent = nullptr);

    FontChoice choice() const;
    // Shows the dialog through prompt; the choice, or nothing when cancelled.
    static std::optional<FontChoice> ask(const FontChoice& initial, QWidget* parent,
                                         const QString& title, Prompt& prompt);
    // The point size of a size text: a Chinese size ("五号") or a number; 0 when neither.
    static double sizeOf(const QString& text);

    QListWidget* lstFamily;
    // 常规, 倾斜, 粗体, 粗偏斜: italic is bit 0 of the row, bold bit 1.
    QListWidget* lstStyle;
    QComboBox* cbbSize;
    QCheckBox* chkUnderline;
    QLabel* lblSample;
    QPushButton* btnColor;

private:
    void btnColorClick();
    void showColor();
    void showSample();

    QColor m_color;
    FontChoice m_initial;
};
