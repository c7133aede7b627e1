#include "core/FontColorDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FontColorDialog::FontColorDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_color(initial.color.isValid() ? initial.color : QColor(Qt::black))
{
    setObjectName(QStringLiteral("FontColorDialog"));
    fontPicker = new QFontDialog(initial.font, this);
    fontPicker->setObjectName(QStringLiteral("fontPicker"));
    fontPicker->setWindowFlags(Qt::Widget);
    fontPicker->setOptions(QFontDialog::NoButtons);

    btnColor = new QPushButton(QStringLiteral("颜色(&C)..."), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    btnColor->setAutoDefault(false);
    connect(btnColor, &QPushButton::clicked, this, &FontColorDialog::btnColorClick);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("颜色："), this));
    colorRow->addWidget(btnColor);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fontPicker);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    showColor();
}

FontChoice FontColorDialog::choice() const
{
    return FontChoice{fontPicker->currentFont(), m_color};
}

void FontColorDialog::btnColorClick()
{
    const std::optional<QColor> chosen = Prompt::current().color(m_color, this, QString());
    if (!chosen)
        return;
    m_color = *chosen;
    showColor();
}

void FontColorDialog::showColor()
{
    QPixmap swatch(16, 16);
    swatch.fill(m_color);
    btnColor->setIcon(QIcon(swatch));
}
