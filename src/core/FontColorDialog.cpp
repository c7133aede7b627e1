#include "core/FontColorDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FontColorDialog::FontColorDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_color(initial.color.isValid() ? initial.color : QColor(Qt::black)),
      m_initial(initial)
{
    setObjectName(QStringLiteral("FontColorDialog"));
    fontPicker = new QFontDialog(initial.font, this);
    fontPicker->setObjectName(QStringLiteral("fontPicker"));
    fontPicker->setWindowFlags(Qt::Widget);
    fontPicker->setOptions(QFontDialog::NoButtons);
    m_shownFamily = fontPicker->currentFont().family();
    m_shownSize = fontPicker->currentFont().pointSizeF();

    chkBold = new QCheckBox(QStringLiteral("粗体(&B)"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkBold->setChecked(initial.font.bold());
    connect(fontPicker, &QFontDialog::currentFontChanged, this,
            &FontColorDialog::pickerFontChanged);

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
    colorRow->addWidget(chkBold);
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
    QFont font = fontPicker->currentFont();
    if (font.family() == m_shownFamily)
        font.setFamily(m_initial.font.family());
    if (qFuzzyCompare(font.pointSizeF(), m_shownSize) && m_initial.font.pointSizeF() > 0)
        font.setPointSizeF(m_initial.font.pointSizeF());
    font.setBold(chkBold->isChecked());
    return FontChoice{font, m_color};
}

void FontColorDialog::pickerFontChanged(const QFont& font)
{
    // A style picked in the list decides bold where the family has a bold face.
    const QString family = font.family();
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::bold(family, style)) {
            chkBold->setChecked(font.bold());
            return;
        }
    }
}

std::optional<FontChoice> FontColorDialog::ask(const FontChoice& initial, QWidget* parent,
                                               const QString& title, Prompt& prompt)
{
    FontColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("字体") : title);
    if (prompt.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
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
