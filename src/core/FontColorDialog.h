#pragma once

#include "core/Prompt.h"

#include <QDialog>

class QFontDialog;
class QPushButton;

// The font dialog with the text colour beside the font, as the cell font command needs.
class FontColorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontColorDialog(const FontChoice& initial, QWidget* parent = nullptr);

    FontChoice choice() const;

    QFontDialog* fontPicker;
    QPushButton* btnColor;

private:
    void btnColorClick();
    void showColor();

    QColor m_color;
};
