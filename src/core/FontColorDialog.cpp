/*
 * Builds a modal font dialog from a FontChoice and turns its widgets back into one. The
 * constructor fills the family, style, size and underline controls from the initial font. It wires
 * every change to showSample, which rebuilds the choice through choice() and paints the sample
 * label in it. choice() starts from the initial font, so attributes the dialog does not show
 * survive, and it replaces the size only when the edited text names a different one. ask() runs
 * the dialog through a Prompt and returns the choice only when the dialog is accepted.
 */
#include "core/FontColorDialog.h"

#include "platform/picture/FontNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct ChineseSize
{
    const char16_t* name;
    double points;
};

// The type sizes of Chinese printing, largest first.
constexpr ChineseSize chineseSizes[] = {
    {u"初号", 42},  {u"小初", 36},  {u"一号", 26},  {u"小一", 24}, {u"二号", 22},   {u"小二", 18},
    {u"三号", 16},  {u"小三", 15},  {u"四号", 14},  {u"小四", 12}, {u"五号", 10.5}, {u"小五", 9},
    {u"六号", 7.5}, {u"小六", 6.5}, {u"七号", 5.5}, {u"八号", 5},
};

// Plain point sizes, listed after the Chinese sizes in the size box, smallest first.
constexpr double pointSizes[] = {5,  5.5, 6.5, 7.5, 8,  9,  10, 10.5, 11, 12, 14,
                                 16, 18,  20,  22,  24, 26, 28, 36,   48, 72};

QString sizeText(double points)
{
    // Gives up to six significant digits without trailing zeros: 10.5 gives "10.5" and 12.0 gives
    // "12". choice() compares sizes through this text.
    return QString::number(points, 'g', 6);
}

QListWidget* makeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    return list;
}

} // namespace

FontColorDialog::FontColorDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_color(initial.color.isValid() ? initial.color : QColor(Qt::black)),
      m_initial(initial)
{
    setObjectName(QStringLiteral("FontColorDialog"));

    // A name the boxes do not offer (an older worksheet's font) stays first and chosen.
    QStringList families = FontNames::boxNames();
    const QString family = initial.font.family().trimmed();
    if (!family.isEmpty() && !families.contains(family))
        families.prepend(family);
    lstFamily = makeList(this, "lstFamily", families);
    // An empty family is not in the list, so indexOf returns -1 and max selects the first row.
    lstFamily->setCurrentRow(std::max<int>(0, int(families.indexOf(family))));

    lstStyle = makeList(this, "lstStyle",
                        {QStringLiteral("常规"), QStringLiteral("倾斜"), QStringLiteral("粗体"),
                         QStringLiteral("粗偏斜")});
    // Italic adds 1 and bold adds 2, so a bold italic font selects row 3, 粗偏斜.
    lstStyle->setCurrentRow((initial.font.italic() ? 1 : 0) + (initial.font.bold() ? 2 : 0));

    cbbSize = new QComboBox(this);
    cbbSize->setObjectName(QStringLiteral("cbbSize"));
    cbbSize->setEditable(true);
    // Typed sizes are not added to the list; sizeOf reads them straight from the edit text.
    cbbSize->setInsertPolicy(QComboBox::NoInsert);
    for (const ChineseSize& size : chineseSizes)
        cbbSize->addItem(QString::fromUtf16(size.name));
    for (const double points : pointSizes)
        cbbSize->addItem(sizeText(points));
    const double points = initial.font.pointSizeF();
    // A font without a point size, such as a pixel-sized one reporting -1, shows 9.
    cbbSize->setEditText(points > 0 ? sizeText(points) : QStringLiteral("9"));

    chkUnderline = new QCheckBox(QStringLiteral("下划线(&U)"), this);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    chkUnderline->setChecked(initial.font.underline());

    btnColor = new QPushButton(QStringLiteral("颜色(&C)..."), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    // It is not an auto-default button, so Enter does not press it while it has focus.
    btnColor->setAutoDefault(false);
    connect(btnColor, &QPushButton::clicked, this, &FontColorDialog::btnColorClick);

    auto* sampleBox = new QGroupBox(QStringLiteral("示例"), this);
    lblSample = new QLabel(QStringLiteral("中文字体样例 AaBb 123"), sampleBox);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumHeight(60);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(lblSample);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption(QStringLiteral("字体(&F)："), lstFamily), 0, 0);
    grid->addWidget(caption(QStringLiteral("字形(&Y)："), lstStyle), 0, 1);
    grid->addWidget(caption(QStringLiteral("大小(&S)："), cbbSize), 0, 2);
    grid->addWidget(lstFamily, 1, 0, 2, 1);
    grid->addWidget(lstStyle, 1, 1, 2, 1);
    grid->addWidget(cbbSize, 1, 2);
    auto* effects = new QHBoxLayout;
    effects->addWidget(chkUnderline);
    effects->addWidget(new QLabel(QStringLiteral("颜色："), this));
    effects->addWidget(btnColor);
    effects->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons);

    // These are connected only after every control holds its initial value, so filling the
    // controls paints no sample; the explicit calls below paint the swatch and the first sample.
    connect(lstFamily, &QListWidget::currentRowChanged, this, &FontColorDialog::showSample);
    connect(lstStyle, &QListWidget::currentRowChanged, this, &FontColorDialog::showSample);
    connect(cbbSize, &QComboBox::currentTextChanged, this, &FontColorDialog::showSample);
    connect(chkUnderline, &QCheckBox::toggled, this, &FontColorDialog::showSample);
    showColor();
    showSample();
}

double FontColorDialog::sizeOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Chinese names are matched first, on the trimmed text: "五号" gives 10.5.
    for (const ChineseSize& size : chineseSizes)
        if (trimmed == QString::fromUtf16(size.name))
            return size.points;
    bool ok = false;
    const double points = trimmed.toDouble(&ok);
    // Zero, negative or non-numeric text gives 0, which choice() treats as no size chosen.
    return ok && points > 0 ? points : 0;
}

FontChoice FontColorDialog::choice() const
{
    QFont font = m_initial.font;
    if (const QListWidgetItem* item = lstFamily->currentItem())
        font.setFamily(item->text());
    // No selected row (-1) is read as 常规.
    const int style = std::max(0, lstStyle->currentRow());
    font.setItalic(style & 1);
    font.setBold(style & 2);
    font.setUnderline(chkUnderline->isChecked());
    // The size as it came unless another is chosen, so that no rounding creeps in.
    const double points = sizeOf(cbbSize->currentText());
    // Sizes are compared by their text. An initial 10.5, shown as "10.5" and read back, leaves the
    // font's own size untouched, while choosing 12 replaces it.
    if (points > 0 && sizeText(points) != sizeText(m_initial.font.pointSizeF()))
        font.setPointSizeF(points);
    return FontChoice{font, m_color};
}

std::optional<FontChoice> FontColorDialog::ask(const FontChoice& initial, QWidget* parent,
                                               const QString& title, Prompt& prompt)
{
    FontColorDialog dialog(initial, parent);
    // An empty title falls back to 字体.
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("字体") : title);
    if (prompt.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

void FontColorDialog::btnColorClick()
{
    // The colour question goes through the current Prompt; cancelling it leaves the colour, the
    // swatch and the sample unchanged.
    const std::optional<QColor> chosen = Prompt::current().color(m_color, this, QString());
    if (!chosen)
        return;
    m_color = *chosen;
    showColor();
    showSample();
}

void FontColorDialog::showColor()
{
    // A 16 by 16 pixmap filled with the chosen colour serves as the button's icon.
    QPixmap swatch(16, 16);
    swatch.fill(m_color);
    btnColor->setIcon(QIcon(swatch));
}

void FontColorDialog::showSample()
{
    const FontChoice chosen = choice();
    QFont font = chosen.font;
    // Only the sample's family is resolved through FontNames::family; choice() keeps the name as
    // the list shows it.
    font.setFamily(FontNames::family(font.family()));
    lblSample->setFont(font);
    QPalette palette = lblSample->palette();
    palette.setColor(QPalette::WindowText, chosen.color);
    lblSample->setPalette(palette);
}
