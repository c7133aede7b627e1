#include "core/ModalGiveWay.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>

ModalGiveWay::ModalGiveWay(QWidget* window, Way way, std::function<bool()> mayReturn)
    : QObject(window), window(window), way(way), mayReturn(std::move(mayReturn))
{
    qApp->installEventFilter(this);
}

bool ModalGiveWay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* shown = static_cast<QWidget*>(watched);
        if (shown != window && shown->isWindow() && shown->isModal() && !owns(shown)) {
            if (type == QEvent::Show)
                giveWay(shown);
            else
                comeBackWhenIdle();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ModalGiveWay::owns(const QWidget* dialog) const
{
    for (const QWidget* widget = dialog; widget; widget = widget->parentWidget())
        if (widget == window)
            return true;
    return false;
}

void ModalGiveWay::giveWay(QWidget* dialog)
{
    if (way == Way::Close) {
        window->close();
        return;
    }
    if (!aside && !window->isVisible())
        return;
    // A dialog deleted while it shows may never say that it hid.
    connect(dialog, &QObject::destroyed, this, &ModalGiveWay::comeBackWhenIdle);
    if (aside)
        return;
    aside = true;
    window->hide();
}

void ModalGiveWay::comeBackWhenIdle()
{
    if (!aside || waiting)
        return;
    // Not before the code that asked has gone on with the answer (another dialog may follow
    // at once: a question, then its warning) and the program waits for the clerk again.
    waiting = true;
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &ModalGiveWay::comeBack, Qt::SingleShotConnection);
}

void ModalGiveWay::comeBack()
{
    waiting = false;
    if (!aside || QApplication::activeModalWidget())
        return;
    aside = false;
    if (mayReturn && !mayReturn())
        return;
    // Back where it was, over the windows, while the keys stay where the clerk works.
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}
