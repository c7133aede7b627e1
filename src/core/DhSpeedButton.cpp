/*
 * A checkable tool button for one document window, captioned with the window's title and showing a
 * drawn page icon. Checking one button unchecks its sibling buttons under the same parent. A left
 * click brings the window forward through ShowDocument. A right click opens the main window's
 * document menu tagged with this button's Tag. A double click closes the window once the handler
 * has returned.
 */
#include "core/DhSpeedButton.h"

#include "core/MainWindowHost.h"
#include "core/TformWithButton.h"
#include "platform/text/Gb18030.h"

#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

DhSpeedButton::DhSpeedButton(QWidget* parent, bool isDocument, TformWithButton* window)
    : QToolButton(parent), isDocument(isDocument), window(window)
{
    setObjectName(QStringLiteral("DhSpeedButton"));
    setAutoRaise(true);
    setCheckable(true);
    setAutoExclusive(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QString caption = window ? window->windowTitle() : QString();
    setText(caption);
    setToolTip(caption);
    setIcon(DocGlyph());
    connect(this, &QToolButton::clicked, this, &DhSpeedButton::ButtonClick);
    // The buttons of the bar form one group: the one pressed releases the others. A pressed
    // button may still be released by itself, so no automatic exclusivity.
    connect(this, &QToolButton::toggled, this, [this](bool down) {
        if (!down || !parentWidget())
            return;
        for (auto* other : parentWidget()->findChildren<DhSpeedButton*>(Qt::FindDirectChildrenOnly))
            if (other != this)
                other->setChecked(false);
    });
}

QIcon DhSpeedButton::DocGlyph()
{
    // Draws on a transparent 16 by 16 pixmap: a white page with its top-right corner cut from
    // (10,1) to (13,4), the fold over it, then blue lines at y 6, 8, 10 and 12.
    QPixmap page(16, 16);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    const QPolygon outline(
        {QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline);
    painter.drawPolyline(QPolygon({QPoint(10, 1), QPoint(10, 4), QPoint(13, 4)}));
    painter.setPen(QColor(0, 0, 160));
    for (int y = 6; y <= 12; y += 2)
        painter.drawLine(5, y, 11, y);
    return QIcon(page);
}

QString DhSpeedButton::CutCaption(const QString& caption, int maxBytes)
{
    QString cut;
    int bytes = 0;
    for (int i = 0; i < caption.size();) {
        // A surrogate pair is measured and kept as one character, so the cut never splits it.
        const int length = caption.at(i).isHighSurrogate() && i + 1 < caption.size() ? 2 : 1;
        const QString character = caption.mid(i, length);
        // Example: "工程ab" with maxBytes 5: each Chinese character takes 2 bytes and a takes 1,
        // making 5; b would make 6, so the result is "工程a...". The "..." is always added and is
        // not counted.
        const int size = int(Gb18030::fromUtf8(character.toStdString()).size());
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        cut += character;
        i += length;
    }
    return cut + QStringLiteral("...");
}

void DhSpeedButton::ButtonClick()
{
    // The main window paints once, with the document in front.
    const QPointer<QWidget> frame = QToolButton::window();
    // frame is held in a QPointer so that re-enabling updates is skipped if showing the document
    // removed the top-level window.
    frame->setUpdatesEnabled(false);
    if (window)
        window->ShowDocument();
    setChecked(true);
    if (QMenu* menu = MainWindowHost::current().DocButtonMenu())
        menu->setProperty("Tag", Tag);
    if (frame)
        frame->setUpdatesEnabled(true);
}

void DhSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // A right press is accepted without reaching QToolButton, so the button neither goes down nor
    // toggles; the menu opens on release.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void DhSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (QMenu* menu = MainWindowHost::current().DocButtonMenu()) {
            menu->setProperty("Tag", Tag);
            menu->popup(mapToGlobal(event->position().toPoint()));
        }
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void DhSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The window's own close handling takes the button away: leave this handler first.
    if (window)
        QMetaObject::invokeMethod(window.data(), &TformWithButton::CloseWindow,
                                  Qt::QueuedConnection);
}
