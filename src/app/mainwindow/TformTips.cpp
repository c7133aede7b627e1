/*
 * A fixed-size tip-of-the-day window over the TipsTable it is given. The constructor refreshes the
 * table and shows its current tip, the arrow buttons step through the tips, and OK writes the two
 * tip switches and accepts. It runs either as a modal dialog or, through
 * ShowOnTopUntilADialogOpens, as a modeless window kept on top with a ModalGiveWay of the Close
 * kind attached.
 */
#include "app/mainwindow/TformTips.h"

#include "core/InterfaceFont.h"
#include "core/ModalGiveWay.h"
#include "core/Settings.h"
#include "core/TipsTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TformTips::TformTips(TipsTable& tips, QWidget* parent) : QDialog(parent), m_tips(tips)
{
    setObjectName(QStringLiteral("formTips"));
    setWindowTitle(QStringLiteral("每日提示"));
    setFont(InterfaceFont::font(9));
    setFixedSize(393, 178);

    imgTip = new QLabel(this);
    imgTip->setGeometry(10, 10, 40, 40);
    // The current style's 32-pixel information icon stands in as the tip picture.
    imgTip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    txtTipTitle = new QLabel(this);
    txtTipTitle->setObjectName(QStringLiteral("txtTipTitle"));
    txtTipTitle->setGeometry(58, 10, 325, 18);
    // Plain text, so a tip title is never read as rich-text markup.
    txtTipTitle->setTextFormat(Qt::PlainText);
    QFont bold = txtTipTitle->font();
    bold.setBold(true);
    txtTipTitle->setFont(bold);

    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setGeometry(58, 32, 325, 92);
    mmo1->setReadOnly(true);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    chkStartShow = new QCheckBox(QStringLiteral("启动时显示提示信息"), this);
    chkStartShow->setObjectName(QStringLiteral("chkStartShow"));
    chkStartShow->setGeometry(10, 130, 160, 20);
    chkAutoTipGoes = new QCheckBox(QStringLiteral("状态栏滚动显示提示"), this);
    chkAutoTipGoes->setObjectName(QStringLiteral("chkAutoTipGoes"));
    chkAutoTipGoes->setGeometry(10, 152, 160, 20);

    btnPrevious = new QToolButton(this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnPrevious->setGeometry(220, 140, 28, 28);
    btnPrevious->setAutoRaise(true);
    btnPrevious->setArrowType(Qt::LeftArrow);
    btnPrevious->setToolTip(QStringLiteral("前一条提示"));
    connect(btnPrevious, &QToolButton::clicked, this, &TformTips::btnPreviousClick);

    btnNext = new QToolButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setGeometry(250, 140, 28, 28);
    btnNext->setAutoRaise(true);
    btnNext->setArrowType(Qt::RightArrow);
    btnNext->setToolTip(QStringLiteral("后一条提示"));
    connect(btnNext, &QToolButton::clicked, this, &TformTips::btnNextClick);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(308, 142, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TformTips::btnOKClick);

    // The switches start from the stored settings. Only btnOKClick writes them back, so closing
    // the window any other way leaves them unchanged.
    const Settings settings;
    chkStartShow->setChecked(settings.read(SettingKeys::ViewTipAtStart));
    chkAutoTipGoes->setChecked(settings.read(SettingKeys::ViewScrollTips));
    m_tips.refresh();
    // showCurrent copies the table's current title and content; it runs after every step so the
    // window always shows the table's current tip.
    showCurrent();
}

void TformTips::ShowOnTopUntilADialogOpens()
{
    // The flag is set before show, so the window appears on top from the start.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    new ModalGiveWay(this, ModalGiveWay::Way::Close);
    show();
}

void TformTips::showCurrent()
{
    txtTipTitle->setText(m_tips.title());
    mmo1->setPlainText(m_tips.content());
}

void TformTips::btnNextClick()
{
    m_tips.next();
    showCurrent();
}

void TformTips::btnPreviousClick()
{
    m_tips.previous();
    showCurrent();
}

void TformTips::btnOKClick()
{
    Settings settings;
    settings.write(SettingKeys::ViewTipAtStart, chkStartShow->isChecked());
    settings.write(SettingKeys::ViewScrollTips, chkAutoTipGoes->isChecked());
    // Closes the modal dialog with OK and hides the modeless start tip alike.
    accept();
}
