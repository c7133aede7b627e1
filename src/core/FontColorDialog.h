#pragma once

#include "core/Prompt.h"

#include <QDialog>

class QCheckBox;
class QFontDialog;
class QPushButton;

// The font dialog with the text colour beside the font, as the cell font command needs.
class FontColorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontColorDialog(const FontChoice& initial, QWidget* parent = nullptr);

    FontChoice choice() const;
    // Shows the dialog through prompt; the choice, or nothing when cancelled.
    static std::optional<FontChoice> ask(const FontChoice& initial, QWidget* parent,
                                         const QString& title, Prompt& prompt);

    QFontDialog* fontPicker;
    // Bold also for a font without a bold face, which the picker's style list cannot offer.
    QCheckBox* chkBold;
    QPushButton* btnColor;

private:
    void btnColorClick();
    void showColor();
    void pickerFontChanged(const QFont& font);

    QColor m_color;
    FontChoice m_initial;
    // What the picker showed for the initial font: a family or size it cannot show (one
    // not installed, a size such as 10.5) stays as it was unless the user picks another.
    QString m_shownFamily;
    qreal m_shownSize = 0;
};
