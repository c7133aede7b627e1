/*
 * Builds a modal line dialog with a colour button and four width radio buttons for 1 to 4 pixels,
 * each beside a sample stroke. The chosen colour is held in lineColor and shown through the
 * button's palette; the width is held only by which radio button is checked. Callers set both
 * before running the dialog and read LineColor and LineWidth once it is accepted.
 */
#include "drawing/TFormGraphProperty.h"

#include "core/DialogButtons.h"
#include "core/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A short horizontal stroke of the given width, shown beside its radio button.
QPixmap WidthSample(int width)
{
    QPixmap sample(40, 12);
    sample.fill(Qt::white);
    QPainter painter(&sample);
    // Drawn at the width itself, so each sample matches its radio button.
    painter.setPen(QPen(Qt::black, width));
    painter.drawLine(4, 6, 36, 6);
    return sample;
}

} // namespace

TFormGraphProperty::TFormGraphProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGraphProperty"));
    setWindowTitle(QStringLiteral("图形属性"));
    auto* layout = new QVBoxLayout(this);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("线颜色："), this));
    pnlLineColor = new QPushButton(QStringLiteral("点击修改颜色"), this);
    pnlLineColor->setObjectName(QStringLiteral("pnlLineColor"));
    pnlLineColor->setFlat(true);
    // Auto-fill lets the flat button paint the Button palette colour that SetLineColor sets.
    pnlLineColor->setAutoFillBackground(true);
    colorRow->addWidget(pnlLineColor, 1);
    layout->addLayout(colorRow);
    connect(pnlLineColor, &QPushButton::clicked, this, &TFormGraphProperty::pnlLineColorClick);

    auto* widths = new QGroupBox(QStringLiteral("线宽"), this);
    auto* widthRows = new QVBoxLayout(widths);
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        // Radio buttons under the same group box exclude each other, so one width stays checked.
        rbWidth[i] = new QRadioButton(QStringLiteral("%1像素").arg(i + 1), widths);
        auto* sample = new QLabel(widths);
        sample->setPixmap(WidthSample(i + 1));
        row->addWidget(rbWidth[i]);
        row->addWidget(sample);
        row->addStretch();
        widthRows->addLayout(row);
    }
    rbWidth[0]->setChecked(true);
    layout->addWidget(widths);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
    // Puts the starting black onto the button's palette.
    SetLineColor(lineColor);
}

void TFormGraphProperty::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres on the available area of the screen showing the owner's window, or on the dialog's
    // own screen when it has no parent.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    QRect frame = frameGeometry();
    frame.moveCenter(owner->screen()->availableGeometry().center());
    move(frame.topLeft());
}

void TFormGraphProperty::SetLineColor(const QColor& color)
{
    lineColor = color;
    // The caption in the complement colour stays readable on any panel colour.
    const QColor caption(255 - color.red(), 255 - color.green(), 255 - color.blue());
    QPalette palette = pnlLineColor->palette();
    palette.setColor(QPalette::Button, color);
    palette.setColor(QPalette::ButtonText, caption);
    pnlLineColor->setPalette(palette);
}

int TFormGraphProperty::LineWidth() const
{
    for (int i = 0; i < 4; ++i) {
        if (rbWidth[i]->isChecked())
            return i + 1;
    }
    // With no radio button checked, width 1 is reported.
    return 1;
}

void TFormGraphProperty::SetLineWidth(int width)
{
    // Out-of-range widths are clamped first: 0 selects 1 pixel and 7 selects 4.
    rbWidth[qBound(1, width, 4) - 1]->setChecked(true);
}

void TFormGraphProperty::pnlLineColorClick()
{
    if (const std::optional<QColor> chosen =
            Prompt::current().color(lineColor, this, QStringLiteral("颜色")))
        SetLineColor(*chosen);
}
