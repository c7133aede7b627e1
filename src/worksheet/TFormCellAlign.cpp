/*
 * Builds the alignment dialog's four lists and translates between the control's packed alignment
 * bits and list items. ShowCell maps a cell's settings to list items and records them in m_shown.
 * The Changed methods and AlignmentFor compare the lists against those recorded items, so ShowCell
 * must run first for "unchanged" to mean anything. Without it m_shown stays -1 and every list
 * counts as changed. Alignment packs the two alignment lists into one value, one bit from each
 * part, while text style and orientation are plain list indices.
 */
#include "worksheet/TFormCellAlign.h"

#include "core/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

TFormCellAlign::TFormCellAlign(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCellAlign"));
    setWindowTitle(QStringLiteral("设置对齐方式"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each list starts on item 0, its 缺省 entry.
    auto combo = [this, form](const char* name, const QString& label, const QStringList& items) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        box->setCurrentIndex(0);
        form->addRow(label, box);
        return box;
    };
    comboHorizontalAlign = combo("comboHorizontalAlign", QStringLiteral("水平对齐："),
                                 {QStringLiteral("缺省（居左）"), QStringLiteral("居左"),
                                  QStringLiteral("居中"), QStringLiteral("居右")});
    comboVerticalAlign = combo("comboVerticalAlign", QStringLiteral("垂直对其："),
                               {QStringLiteral("缺省（居下）"), QStringLiteral("居上"),
                                QStringLiteral("居中"), QStringLiteral("居下")});
    comboWordWrap = combo("comboWordWrap", QStringLiteral("正文显示选项："),
                          {QStringLiteral("缺省（单行显示）"), QStringLiteral("单行显示"),
                           QStringLiteral("自动折行"), QStringLiteral("地方不够显示...")});
    comboWordDirection = combo("comboWordDirection", QStringLiteral("文字方向："),
                               {QStringLiteral("缺省（水平方向）"), QStringLiteral("水平方向"),
                                QStringLiteral("垂直向上"), QStringLiteral("垂直向下")});
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
}

namespace {

// Horizontal parts use bits 1, 2 and 4, vertical parts 8, 16 and 32. The tables give the bit of
// each list item; item 0 shares its bit with the list's default, 1 with 居左 and 16 with 居下.
constexpr int horizontalMask = 1 | 2 | 4;
constexpr int verticalMask = 8 | 16 | 32;
constexpr int horizontal[] = {1, 1, 4, 2};
constexpr int vertical[] = {16, 8, 32, 16};

// The list item of an alignment part; 0 (缺省) for a part the list does not name.
int itemOf(int part, const int (&values)[4])
{
    // The search starts at item 1, so a part equal to the default's bit shows the named item:
    // horizontal part 1 gives item 1 (居左), not 0. A part of 0, or with two bits set, matches
    // nothing and gives 0.
    for (int i = 1; i < 4; ++i)
        if (values[i] == part)
            return i;
    return 0;
}

} // namespace

void TFormCellAlign::ShowCell(int alignment, int textStyle, int textOrientation)
{
    // Example: alignment 1|32 shows horizontal item 1 (居左) and vertical item 2 (居中).
    m_shown[0] = itemOf(alignment & horizontalMask, horizontal);
    m_shown[1] = itemOf(alignment & verticalMask, vertical);
    // A style or orientation outside 0..3 shows as item 0.
    m_shown[2] = textStyle >= 0 && textStyle < 4 ? textStyle : 0;
    m_shown[3] = textOrientation >= 0 && textOrientation < 4 ? textOrientation : 0;
    comboHorizontalAlign->setCurrentIndex(m_shown[0]);
    comboVerticalAlign->setCurrentIndex(m_shown[1]);
    comboWordWrap->setCurrentIndex(m_shown[2]);
    comboWordDirection->setCurrentIndex(m_shown[3]);
}

int TFormCellAlign::Alignment() const
{
    // The clamp keeps an index of -1 (no current item) inside the tables. Items 2 and 1 give 4 + 8
    // = 12.
    return horizontal[std::clamp(comboHorizontalAlign->currentIndex(), 0, 3)] +
           vertical[std::clamp(comboVerticalAlign->currentIndex(), 0, 3)];
}

int TFormCellAlign::AlignmentFor(int alignment) const
{
    // A part changed here, or one the cell lacks, comes from the lists; the cell keeps the rest.
    const int chosen = Alignment();
    // Example: cell alignment 64|2 with only the vertical list changed to 居上. Horizontal keeps its
    // own 2, vertical takes 8 from the lists, and bit 64 passes through, giving 74.
    auto part = [&](const QComboBox* box, int shown, int mask) {
        const int own = alignment & mask;
        return changed(box, shown) || own == 0 ? chosen & mask : own;
    };
    return (alignment & ~(horizontalMask | verticalMask)) |
           part(comboHorizontalAlign, m_shown[0], horizontalMask) |
           part(comboVerticalAlign, m_shown[1], verticalMask);
}

bool TFormCellAlign::AlignmentChanged() const
{
    return changed(comboHorizontalAlign, m_shown[0]) || changed(comboVerticalAlign, m_shown[1]);
}

bool TFormCellAlign::TextStyleChanged() const
{
    return changed(comboWordWrap, m_shown[2]);
}

bool TFormCellAlign::TextOrientationChanged() const
{
    return changed(comboWordDirection, m_shown[3]);
}

bool TFormCellAlign::changed(const QComboBox* box, int shown)
{
    // A negative shown value means ShowCell never ran.
    return shown < 0 || box->currentIndex() != shown;
}

int TFormCellAlign::TextStyle() const
{
    return comboWordWrap->currentIndex();
}

int TFormCellAlign::TextOrientation() const
{
    return comboWordDirection->currentIndex();
}
