/*
 * Builds a fixed-layout message dialog whose parts are set after construction. The form starts
 * folded to the height without the details memo. SetText grows it for long text and moves
 * everything below the label. SetButtons lays out a row beside the details button and widens the
 * form for five or more. Each answer button ends the dialog with its MessageResult, and Esc or
 * closing gives LeaveAnswer.
 */
#include "core/TFormShowMessage.h"

#include "core/InterfaceFont.h"
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Ties each button flag to its caption, its dialog result and the object name that
// SetDefaultButton looks it up by.
struct ButtonSpec
{
    MessageButton bit;
    const char* caption;
    MessageResult result;
    const char* name;
};

// Creation order is also the order from left to right: 全部都是 comes before 全部都不
// although its bit is higher.
const ButtonSpec buttonOrder[] = {
    {MessageButton::Yes, "是(&Y)", MessageResult::Yes, "btnYes"},
    {MessageButton::No, "否(&N)", MessageResult::No, "btnNo"},
    {MessageButton::OK, "确定(&O)", MessageResult::OK, "btnOK"},
    {MessageButton::Cancel, "取消(&C)", MessageResult::Cancel, "btnCancel"},
    {MessageButton::Abort, "退出(&B)", MessageResult::Abort, "btnAbort"},
    {MessageButton::Retry, "重试(&R)", MessageResult::Retry, "btnRetry"},
    {MessageButton::Ignore, "忽略(&I)", MessageResult::Ignore, "btnIgnore"},
    {MessageButton::All, "全部(&A)", MessageResult::All, "btnAll"},
    {MessageButton::YesToAll, "全部都是(&S)", MessageResult::YesToAll, "btnYesToAll"},
    {MessageButton::NoToAll, "全部都不(&T)", MessageResult::NoToAll, "btnNoToAll"},
};

constexpr int formWidth = 403;
// This is the height with the details memo shown; the folded form is 224 - 89 = 135 pixels high.
constexpr int formHeight = 224;
constexpr int buttonWidth = 70;
constexpr int labelHeight = 65;

QString withLineFeeds(QString text)
{
    // CRLF is replaced first so that it becomes one line feed rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TFormShowMessage::TFormShowMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormShowMessage"));
    setFont(InterfaceFont::font(9));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 16, 320, labelHeight);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    imgWarning = makePicture("imgWarning", QStyle::SP_MessageBoxWarning);
    imgInformation = makePicture("imgInformation", QStyle::SP_MessageBoxInformation);
    imgConfirm = makePicture("imgConfirm", QStyle::SP_MessageBoxQuestion);
    imgError = makePicture("imgError", QStyle::SP_MessageBoxCritical);

    btnShowDetail = new QPushButton(QStringLiteral("详细信息>>(&D)"), this);
    btnShowDetail->setObjectName(QStringLiteral("btnShowDetail"));
    btnShowDetail->setGeometry(300, 97, 93, 25);
    btnShowDetail->setAutoDefault(false);
    connect(btnShowDetail, &QPushButton::clicked, this, &TFormShowMessage::btnShowDetailClick);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(5, 128, 393, 89);
    Memo1->setReadOnly(true);

    // The form opens with the details folded in.
    Memo1->hide();
    setFixedSize(formWidth, formHeight - Memo1->height());
}

QLabel* TFormShowMessage::makePicture(const char* name, int standardIcon)
{
    auto* picture = new QLabel(this);
    picture->setObjectName(QString::fromLatin1(name));
    // All four pictures share one place and start hidden; SetIcon shows the one for the kind.
    picture->setGeometry(17, 17, 41, 41);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)).pixmap(32, 32));
    picture->hide();
    return picture;
}

void TFormShowMessage::SetCaption(const QString& caption)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral(" 消息") : caption);
}

void TFormShowMessage::SetText(const QString& text)
{
    const QString shown = withLineFeeds(text);
    Label1->setText(shown);
    // A text longer than the label's four lines pushes the rest of the form down rather
    // than being cut off.
    const QRect needed = QFontMetrics(Label1->font())
                             .boundingRect(QRect(0, 0, Label1->width(), 100000),
                                           Qt::TextWordWrap | Qt::AlignLeft, shown);
    // Example: a text needing 95 pixels in the 65-pixel label gives extra = 30, so the label, the
    // details button, the memo, the buttons already made and the form all grow or move by 30.
    const int extra = needed.height() - Label1->height();
    if (extra <= 0)
        return;
    Label1->resize(Label1->width(), Label1->height() + extra);
    btnShowDetail->move(btnShowDetail->x(), btnShowDetail->y() + extra);
    Memo1->move(Memo1->x(), Memo1->y() + extra);
    for (QPushButton* button : std::as_const(m_buttons))
        button->move(button->x(), button->y() + extra);
    setFixedHeight(height() + extra);
}

void TFormShowMessage::SetIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        imgWarning->show();
        break;
    case MessageKind::Error:
        imgError->show();
        break;
    case MessageKind::Information:
        imgInformation->show();
        break;
    case MessageKind::Confirmation:
        imgConfirm->show();
        break;
    }
}

void TFormShowMessage::SetDetail(const QString& detail)
{
    // With no details the button is disabled, so the memo cannot be folded out empty.
    btnShowDetail->setEnabled(!detail.isEmpty());
    Memo1->setPlainText(withLineFeeds(detail));
}

void TFormShowMessage::SetButtons(MessageButtons buttons)
{
    // Calls add up: a second call appends its buttons to the first ones and lays out the whole row
    // again.
    m_offered |= buttons;
    for (const ButtonSpec& entry : buttonOrder) {
        if (!buttons.testFlag(entry.bit))
            continue;
        auto* button = new QPushButton(QString::fromUtf8(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        const int result = static_cast<int>(entry.result);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons << button;
    }
    const int n = static_cast<int>(m_buttons.size());
    const int left = btnShowDetail->x();
    const int top = btnShowDetail->y();
    // The row takes its top from the details button, so buttons made after SetText line up with
    // it, and buttons made before SetText are moved by SetText itself.
    const int height = btnShowDetail->height();
    if (n <= 4) {
        for (int i = 0; i < n; ++i) {
            // Equal gaps left of the details button: with n = 2 and left = 300, the gap is (300 -
            // 140) / 3 = 53, so the buttons start at 53 and 53 * 2 + 70 = 176.
            const int x = (left - buttonWidth * n) / (n + 1) * (i + 1) + buttonWidth * i;
            m_buttons[i]->setGeometry(x, top, buttonWidth, height);
        }
    } else {
        // Five or more do not fit left of the details button: they stand 4 apart and the
        // form widens to keep the details button to their right.
        constexpr int gap = 4;
        for (int i = 0; i < n; ++i)
            m_buttons[i]->setGeometry(gap + (buttonWidth + gap) * i, top, buttonWidth, height);
        const int detailLeft = gap + (buttonWidth + gap) * n;
        btnShowDetail->move(detailLeft, top);
        // The form keeps the 10-pixel margin right of the details button: with five buttons the
        // details button starts at 374, the form is 374 + 93 + 10 = 477 wide and the memo 467.
        const int width = detailLeft + btnShowDetail->width() + formWidth - 300 - 93;
        Memo1->resize(width - 2 * Memo1->x(), Memo1->height());
        setFixedWidth(width);
    }
    if (!m_buttons.isEmpty())
        m_buttons.first()->setDefault(true);
}

void TFormShowMessage::SetDefaultButton(MessageButton button)
{
    for (const ButtonSpec& entry : buttonOrder) {
        if (entry.bit != button)
            continue;
        for (QPushButton* made : std::as_const(m_buttons)) {
            // Buttons are found by object name, so a flag that SetButtons did not offer changes
            // nothing.
            if (made->objectName() == QLatin1String(entry.name)) {
                made->setDefault(true);
                // A button with the keyboard answers Enter: it must be this one.
                made->setFocus();
            }
        }
    }
}

void TFormShowMessage::btnShowDetailClick()
{
    if (Memo1->isVisible()) {
        Memo1->hide();
        // The height changes by the memo's height each way, so any growth from SetText is kept.
        setFixedHeight(height() - Memo1->height());
    } else {
        Memo1->show();
        setFixedHeight(height() + Memo1->height());
    }
}

MessageResult TFormShowMessage::LeaveAnswer() const
{
    // Yes|No gives 否, while Yes|No|Cancel and OK alone give 取消.
    if (m_offered.testFlag(MessageButton::No) && !m_offered.testFlag(MessageButton::Cancel))
        return MessageResult::No;
    return MessageResult::Cancel;
}

void TFormShowMessage::reject()
{
    // Esc and the title bar's close both come here, so they end with LeaveAnswer's result instead
    // of QDialog's rejected code.
    done(static_cast<int>(LeaveAnswer()));
}
