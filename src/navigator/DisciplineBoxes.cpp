/*
 * Builds a grid of check boxes from a fixed table and maps them to an int bit mask, box k carrying
 * bit k. The constructor creates and wires the boxes in table order. mask, setMask and invert read
 * or rewrite the checked states. boxClicked reports only clicks, since setChecked never emits
 * clicked.
 */
#include "navigator/DisciplineBoxes.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {

struct Discipline
{
    const char* name;
    const char* caption;
    // Either empty or "tool tip|status tip"; an empty hint splits into one part, so its box gets
    // no tips.
    const char* hint;
};

// In bit order; a hint holds the short and the long text.
constexpr Discipline disciplines[DisciplineBoxes::count] = {
    {"chkJsdw", "建设单位", ""},
    {"chkJl", "监理", ""},
    {"chkTj", "土建", "土建部分|显示土建部分文档模板"},
    {"chkZj", "桩基", ""},
    {"chkGjg", "钢结构", "钢结构|显示钢结构文档模板"},
    {"chkMq", "幕墙", "幕墙工程|显示幕墙工程文档模板"},
    {"chkJps", "给排水", "建筑给水排水及采暖工程|显示建筑给水排水及采暖工程文档模板"},
    {"chkDq", "电气", "电气工程|显示建筑电气工程文档模板"},
    {"chkZnh", "智能化", ""},
    {"chkKt", "空调", "通风与空调工程|显示通风与空调工程文档模板"},
    {"chkJn", "节能", ""},
    {"chkDt", "电梯", "电梯工程|显示电梯工程文档模板"},
    {"chkJg", "竣工", ""},
    {"chkFh", "分户", ""},
    {"chkDl", "道路", ""},
    {"chkGd", "管道", ""},
    {"chkQl", "桥梁", ""},
    {"chkAq", "安全", ""},
};

} // namespace

DisciplineBoxes::DisciplineBoxes(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    for (int k = 0; k < count; ++k) {
        const Discipline& d = disciplines[k];
        auto* box = new QCheckBox(QString::fromUtf8(d.caption), this);
        box->setObjectName(QString::fromUtf8(d.name));
        const QStringList hint = QString::fromUtf8(d.hint).split(QLatin1Char('|'));
        if (hint.size() == 2) {
            box->setToolTip(hint[0]);
            box->setStatusTip(hint[1]);
        }
        // Three per row in bit order: bit 7 lands in row 2, column 1.
        layout->addWidget(box, k / 3, k % 3);
        boxes[size_t(k)] = box;
        // k is captured by value so each box reports its own bit.
        connect(box, &QCheckBox::clicked, this, [this, k] { emit boxClicked(k); });
    }
}

QString DisciplineBoxes::caption(int bit)
{
    // Outside 0..count-1 the result is a null string.
    return bit >= 0 && bit < count ? QString::fromUtf8(disciplines[bit].caption) : QString();
}

int DisciplineBoxes::mask() const
{
    int value = 0;
    // Bit k is set when box k is ticked: boxes 0 and 2 ticked give 1 + 4 = 5.
    for (int k = 0; k < count; ++k) {
        if (boxes[size_t(k)]->isChecked())
            value |= 1 << k;
    }
    return value;
}

void DisciplineBoxes::setMask(int mask)
{
    for (int k = 0; k < count; ++k) {
        boxes[size_t(k)]->setEnabled(true);
        boxes[size_t(k)]->setChecked((mask & (1 << k)) != 0);
    }
}

void DisciplineBoxes::invert()
{
    for (QCheckBox* box : boxes)
        box->setChecked(!box->isChecked());
}
