/*
 * Turns a Qt page size into the label shown in paper-size boxes. A fixed table names some sizes in
 * Chinese. Ranges of Qt's page-size ids give ISO, JIS and Chinese envelope codes. Any other size
 * falls back to its rounded millimetre measures. relabel walks a combo box and rewrites each
 * entry's text from the QPageSize stored as that entry's data.
 */
#include "platform/cellprint/PaperNames.h"

#include <QComboBox>
#include <QPageSize>
#include <cmath>

namespace {

// One row of the name table: a Qt page-size id and its UTF-8 label.
struct Named
{
    QPageSize::PageSizeId id;
    const char* name;
};

// name() searches this table linearly before it applies any range rule, so an id listed here keeps
// this label even if it also falls in one of the ranges.
const Named named[] = {
    {QPageSize::Letter, "信纸"},
    {QPageSize::LetterExtra, "信纸加大"},
    {QPageSize::LetterPlus, "信纸超大"},
    {QPageSize::LetterSmall, "信纸小号"},
    {QPageSize::Legal, "法律专用纸"},
    {QPageSize::LegalExtra, "法律专用纸加大"},
    {QPageSize::Executive, "行政公文纸"},
    {QPageSize::ExecutiveStandard, "行政公文纸 (7.5 × 10 英寸)"},
    {QPageSize::Tabloid, "小报纸"},
    {QPageSize::TabloidExtra, "小报纸加大"},
    {QPageSize::Ledger, "账簿纸"},
    {QPageSize::Folio, "对开纸"},
    {QPageSize::Quarto, "四开纸"},
    {QPageSize::Statement, "报表纸"},
    {QPageSize::Note, "便笺纸"},
    {QPageSize::Postcard, "明信片"},
    {QPageSize::DoublePostcard, "往返明信片"},
    {QPageSize::A3Extra, "A3 加大"},
    {QPageSize::A4Extra, "A4 加大"},
    {QPageSize::A4Plus, "A4 超大"},
    {QPageSize::A4Small, "A4 小号"},
    {QPageSize::A5Extra, "A5 加大"},
    {QPageSize::B5Extra, "B5 加大"},
    {QPageSize::Prc16K, "16 开"},
    {QPageSize::Prc32K, "32 开"},
    {QPageSize::Prc32KBig, "大 32 开"},
    {QPageSize::FanFoldUS, "美国标准复写纸"},
    {QPageSize::FanFoldGerman, "德国标准复写纸"},
    {QPageSize::FanFoldGermanLegal, "德国法律复写纸"},
    {QPageSize::EnvelopeB4, "信封 B4"},
    {QPageSize::EnvelopeB5, "信封 B5"},
    {QPageSize::EnvelopeB6, "信封 B6"},
    {QPageSize::EnvelopeC0, "信封 C0"},
    {QPageSize::EnvelopeC1, "信封 C1"},
    {QPageSize::EnvelopeC2, "信封 C2"},
    {QPageSize::EnvelopeC3, "信封 C3"},
    {QPageSize::EnvelopeC4, "信封 C4"},
    {QPageSize::EnvelopeC5, "信封 C5"},
    {QPageSize::EnvelopeC6, "信封 C6"},
    {QPageSize::EnvelopeC65, "信封 C65"},
    {QPageSize::EnvelopeC7, "信封 C7"},
    {QPageSize::EnvelopeDL, "信封 DL"},
    {QPageSize::Envelope9, "信封 #9"},
    {QPageSize::Envelope10, "信封 #10"},
    {QPageSize::Envelope11, "信封 #11"},
    {QPageSize::Envelope12, "信封 #12"},
    {QPageSize::Envelope14, "信封 #14"},
    {QPageSize::EnvelopeMonarch, "信封 Monarch"},
    {QPageSize::EnvelopePersonal, "信封 6 3/4"},
    {QPageSize::EnvelopeInvite, "邀请函信封"},
    {QPageSize::EnvelopeItalian, "意大利信封"},
    {QPageSize::EnvelopeChou3, "日式长形信封 3 号"},
    {QPageSize::EnvelopeChou4, "日式长形信封 4 号"},
    {QPageSize::EnvelopeKaku2, "日式角形信封 2 号"},
    {QPageSize::EnvelopeKaku3, "日式角形信封 3 号"},
    {QPageSize::EnvelopeYou4, "日式洋形信封 4 号"},
};

// Each side is rounded to whole millimetres on its own, so a size of 215.9 × 279.4 mm reads "216 ×
// 279 毫米".
QString measures(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("%1 × %2 毫米")
        .arg(std::lround(mm.width()))
        .arg(std::lround(mm.height()));
}

} // namespace

QString PaperNames::name(const QPageSize& size)
{
    // The table comes first, so its entries take precedence over the range rules that follow.
    const QPageSize::PageSizeId id = size.id();
    for (const Named& n : named) {
        if (n.id == id)
            return QString::fromUtf8(n.name);
    }
    // This is an inclusive test on enum values; each range below prints the id's distance from the
    // range's first id.
    const auto within = [id](QPageSize::PageSizeId first, QPageSize::PageSizeId last) {
        return id >= first && id <= last;
    };
    if (within(QPageSize::A0, QPageSize::A10))
        return QStringLiteral("A%1").arg(id - QPageSize::A0);
    if (within(QPageSize::B0, QPageSize::B10))
        return QStringLiteral("B%1").arg(id - QPageSize::B0);
    if (within(QPageSize::JisB0, QPageSize::JisB10))
        return QStringLiteral("B%1 (JIS)").arg(id - QPageSize::JisB0);
    // Chinese envelope numbers count from 1 rather than 0, hence the + 1.
    if (within(QPageSize::EnvelopePrc1, QPageSize::EnvelopePrc10))
        return QStringLiteral("中式信封 %1 号").arg(id - QPageSize::EnvelopePrc1 + 1);
    if (id == QPageSize::Custom)
        return QStringLiteral("自定义 (%1)").arg(measures(size));
    // Any id that matched nothing above is labelled by its measures alone.
    return measures(size);
}

// Only the item texts change, and each item's data is left as it was.
void PaperNames::relabel(QComboBox& box)
{
    for (int i = 0; i < box.count(); ++i) {
        const QVariant data = box.itemData(i);
        // An entry whose data is not a valid QPageSize, including one with no data at all, gets
        // the fixed custom label.
        if (data.canConvert<QPageSize>() && data.value<QPageSize>().isValid())
            box.setItemText(i, name(data.value<QPageSize>()));
        else
            box.setItemText(i, QStringLiteral("自定义"));
    }
}
