#include "worksheet/TFormCellAlign.h"

#include "core/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormCellAlign::TFormCellAlign(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCellAlign"));
    setWindowTitle(QStringLiteral("设置对齐方式"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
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

int TFormCellAlign::Alignment() const
{
    static constexpr int horizontal[] = {1, 1, 4, 2};
    static constexpr int vertical[] = {16, 8, 32, 16};
    return horizontal[std::clamp(comboHorizontalAlign->currentIndex(), 0, 3)] +
           vertical[std::clamp(comboVerticalAlign->currentIndex(), 0, 3)];
}

int TFormCellAlign::TextStyle() const
{
    return comboWordWrap->currentIndex();
}

int TFormCellAlign::TextOrientation() const
{
    return comboWordDirection->currentIndex();
}
