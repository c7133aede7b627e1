/*
 * Builds the about dialog as a grid, with the icon and product name on the first row, then
 * version, web and mail rows, and an OK button that accepts. The version label takes the
 * application's version once, at construction. The web and mail labels are styled by linkLabel and
 * each gets a ClickFilter. Releasing the mouse on either label calls its handler, which opens the
 * label's own text with the desktop's default handler. The mail address gets a "mailto:" prefix
 * first.
 */
#include "app/mainwindow/TformAboutBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

// Only styles the label to look clickable: small font, blue text and a pointing-hand cursor. The
// click itself comes from a ClickFilter installed on the label.
QLabel* linkLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(8);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A label that reports clicks to a handler.
class ClickFilter : public QObject
{
public:
    // The filter's Qt parent is the watched label, so Qt deletes the filter together with that
    // label.
    ClickFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Reacts on release, not press, so the handler runs once per click.
        if (event->type() == QEvent::MouseButtonRelease)
            handler();
        // Returning false passes the event on, so the label still receives it.
        return false;
    }

private:
    std::function<void()> handler;
};

} // namespace

TformAboutBox::TformAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAboutBox"));
    setWindowTitle(QStringLiteral("关于岱衡施工资料管理"));
    resize(292, 246);
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    // Falls back to the style's computer icon when the application has no window icon, so the icon
    // cell is never blank.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32)
                        : QApplication::windowIcon().pixmap(32));
    layout->addWidget(icon, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("岱衡施工资料管理软件"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("版本："), this), 1, 0);
    lblVersion = new QLabel(QApplication::applicationVersion(), this);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("网站："), this), 2, 0);
    lblURL = linkLabel(QStringLiteral("https://tolvane.org"), this);
    layout->addWidget(lblURL, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("电子邮件："), this), 3, 0);
    lblWriteEmail = linkLabel(QStringLiteral("support@tolvane.org"), this);
    layout->addWidget(lblWriteEmail, 3, 1);
    OKButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKButton->setDefault(true);
    layout->addWidget(OKButton, 4, 1);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // The lambda captures this. The filter belongs to the label and the label to this dialog, so
    // the filter cannot outlive the dialog it calls into.
    lblURL->installEventFilter(new ClickFilter(lblURL, [this] { lblURLClick(); }));
    lblWriteEmail->installEventFilter(
        new ClickFilter(lblWriteEmail, [this] { lblWriteEmailClick(); }));
}

void TformAboutBox::lblURLClick()
{
    // The link target is the label's displayed text, so changing that text also changes where the
    // click leads.
    QDesktopServices::openUrl(QUrl(lblURL->text()));
}

void TformAboutBox::lblWriteEmailClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + lblWriteEmail->text()));
}
