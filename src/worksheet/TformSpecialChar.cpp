/*
 * Builds a special-character picker. Pages lists, per tab, a caption, the object name of its grid
 * and its characters; two pages append characters taken from the legacy code page through
 * legacyCodes. The constructor makes one fixed-size gridRows by gridCols table per page and fills
 * it row by row. A large label shows the current cell's character, and the dialog opens on the
 * second tab. grids is filled in tab order, so Selected and Grid can index it with a tab index.
 */
#include "worksheet/TformSpecialChar.h"

#include "platform/text/Gb18030.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Characters of the legacy code page's user-defined area, as the system's fonts show them.
QString legacyCodes(const std::initializer_list<std::pair<int, int>>& spans)
{
    // Each code of an inclusive span becomes two bytes, high byte first, which Gb18030::toUtf8
    // turns into UTF-8 for QString.
    std::string bytes;
    for (const auto& [first, last] : spans) {
        for (int code = first; code <= last; ++code) {
            bytes += char(code >> 8);
            bytes += char(code & 0xff);
        }
    }
    return QString::fromStdString(Gb18030::toUtf8(bytes));
}

} // namespace

QList<TformSpecialChar::Page> TformSpecialChar::Pages()
{
    // Each QChar of a page's characters fills one cell, in the order written.
    return {
        {QStringLiteral("标点符号"), QStringLiteral("strgridBiaodian"),
         QStringLiteral("　，、。．；：？！︰…‥′‵々～‖ˇˉ﹐﹑﹒·﹔﹕﹖﹗｜-︱-"
                        "︳︴﹏（）︵︶｛｝︷︸〔〕︹︺【】︻︼《》︽︾〈〉︿﹀「」﹁﹂『』﹃﹄﹙﹚"
                        "﹛﹜﹝﹞''〝〞ˋˊ")},
        {QStringLiteral("特殊符号"), QStringLiteral("strgridTeshu"),
         QStringLiteral(
             "＃＠＆＊※§〃№〓○●△▲◎☆★◇◆□■▽▼㊣℅ˉ￣＿﹉﹊﹍﹎﹋﹌﹟﹠﹡♀♂⊕⊙↑↓←→↖↗↙↘∥∣／＼∕﹨") +
             legacyCodes({{0xAAA1, 0xAAAF}, {0xAAB1, 0xAAB6}, {0xAAC1, 0xAACC}})},
        {QStringLiteral("数学符号"), QStringLiteral("strgridShuxue"),
         QStringLiteral("≈≡≠＝≤≥＜＞≮≯∷±＋－×÷／∫∮∝∞∧∨∑∏∪∩∵∴⊥∥∠⌒⊙≌∽√≦≧≒≡﹢﹣﹤﹥﹦～∟⊿㏒㏑")},
        {QStringLiteral("单位符号"), QStringLiteral("strgridDanwei"),
         QStringLiteral("°′″＄￥〒￠￡％＠℃℉﹩﹪‰﹫㏕㎜㎝㎞㏎㎡㎎㎏㏄°○¤")},
        {QStringLiteral("数字序号"), QStringLiteral("strgridShuzi"),
         QStringLiteral("ⅰⅱⅲⅳⅴⅵⅶⅷⅸⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛⑴⑵⑶⑷⑸⑺⑻⑼⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇①②③④⑤⑥⑦⑧⑨⑩㈠㈡"
                        "㈢㈣㈤㈥㈦㈧㈨㈩")},
        {QStringLiteral("拼音"), QStringLiteral("strgridPinyin"),
         QStringLiteral("āáǎàōóǒòēéěèīíǐìūúǔùǖǘǚǜüêɑ") + legacyCodes({{0xA8BC, 0xA8BC}}) +
             QStringLiteral("ńňǹɡ")},
    };
}

TformSpecialChar::TformSpecialChar(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSpecialChar"));
    setWindowTitle(QStringLiteral("特殊字符"));
    auto* layout = new QHBoxLayout(this);
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // All six tabs stay in sight.
    pgc1->setUsesScrollButtons(false);
    for (const Page& page : Pages()) {
        auto* grid = new QTableWidget(gridRows, gridCols, pgc1);
        grid->setObjectName(page.grid);
        grid->horizontalHeader()->setVisible(false);
        grid->verticalHeader()->setVisible(false);
        grid->horizontalHeader()->setDefaultSectionSize(20);
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->horizontalHeader()->setMinimumSectionSize(20);
        grid->verticalHeader()->setMinimumSectionSize(20);
        // Cells are read-only and at most one is selected at a time, which the label and Selected
        // rely on.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont font = grid->font();
        font.setFamily(QStringLiteral("宋体"));
        font.setPixelSize(15);
        grid->setFont(font);
        // With scroll bars off, the size fits every cell: 13 * 20 + 2 = 262 by 7 * 20 + 2 = 142
        // pixels.
        grid->setFixedSize(gridCols * 20 + 2, gridRows * 20 + 2);
        // Only the first 91 characters are placed; a shorter page leaves its last cells without an
        // item.
        for (int i = 0; i < page.characters.size() && i < gridCols * gridRows; ++i) {
            auto* item = new QTableWidgetItem(page.characters.at(i));
            item->setTextAlignment(Qt::AlignCenter);
            // Index i goes to row i / 13 and column i % 13, so i = 14 lands in row 1, column 1.
            grid->setItem(i / gridCols, i % gridCols, item);
        }
        // lbl is created further down; the lambda reads it only when the signal fires, after
        // construction has set it.
        connect(grid, &QTableWidget::currentCellChanged, this, [this, grid](int row, int col) {
            const QTableWidgetItem* item = grid->item(row, col);
            lbl->setText(item ? item->text() : QString());
        });
        // Only the special-symbol page closes with OK on a double-click; elsewhere a double-click
        // just selects.
        if (page.grid == QLatin1String("strgridTeshu"))
            connect(grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
        grids << grid;
        pgc1->addTab(grid, page.caption);
    }
    layout->addWidget(pgc1);
    auto* side = new QVBoxLayout;
    lbl = new QLabel(this);
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setFixedSize(80, 80);
    QFont big = lbl->font();
    big.setFamily(QStringLiteral("宋体"));
    big.setPixelSize(80);
    lbl->setFont(big);
    lbl->setAlignment(Qt::AlignCenter);
    side->addWidget(lbl);
    side->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK takes the Enter key.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    side->addWidget(btnOK);
    side->addWidget(btnCancel);
    layout->addLayout(side);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Index 1 opens the dialog on the second page of Pages.
    pgc1->setCurrentIndex(1);
}

QString TformSpecialChar::Selected() const
{
    // value yields nullptr for an index outside grids, for example -1 when no tab is current.
    const QTableWidget* grid = grids.value(pgc1->currentIndex());
    if (!grid)
        return {};
    // With no current cell the row and column are -1, item returns null and the result is empty.
    const QTableWidgetItem* item = grid->item(grid->currentRow(), grid->currentColumn());
    return item ? item->text() : QString();
}
