#include "app/mainwindow/NavigatorDock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {

// How near the panel's edge a drop still counts, in pixels.
constexpr int siteMargin = 10;

} // namespace

NavigatorDock::NavigatorDock(QMainWindow* main) : QDockWidget(main), main(main)
{
    setObjectName(QStringLiteral("panelLeft"));
    // The title of the floating window, where the desktop names it.
    setWindowTitle(QStringLiteral("导航窗口"));
    setAllowedAreas(Qt::LeftDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("navigatorTitleBar"));
    titleBar->setCursor(Qt::SizeAllCursor);
    titleBar->setAutoFillBackground(true);
    titleBar->setBackgroundRole(QPalette::Highlight);
    auto* layout = new QHBoxLayout(titleBar);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);
    titleCaption = new QLabel(QStringLiteral("导航窗口"), titleBar);
    titleCaption->setForegroundRole(QPalette::HighlightedText);
    titleCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(titleCaption, 1);
    btnClose = new QToolButton(titleBar);
    btnClose->setObjectName(QStringLiteral("btnCloseNavigator"));
    btnClose->setAutoRaise(true);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClose->setFixedSize(16, 16);
    btnClose->setCursor(Qt::ArrowCursor);
    layout->addWidget(btnClose);
    setTitleBarWidget(titleBar);
    titleBar->installEventFilter(this);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    dropPreview = new QRubberBand(QRubberBand::Rectangle, main);
    dropPreview->setObjectName(QStringLiteral("navigatorDropPreview"));
    dropPreview->hide();
    connect(this, &QDockWidget::topLevelChanged, this, &NavigatorDock::floatingChanged);
}

QRect NavigatorDock::DropPreviewRect() const
{
    // From the panel's left and top, a quarter of the client width, as high as the panel.
    const QWidget* central = main->centralWidget();
    const int top = central ? central->geometry().top() : 0;
    const int height = central ? central->height() : main->height();
    return {0, top, main->width() / 4, height};
}

bool NavigatorDock::OverDockSite(const QPoint& global) const
{
    const QPoint at = main->mapFromGlobal(global);
    // The collapsed panel is where its preview would show: a window drawn anywhere over
    // that strip docks, not only within a few pixels of the edge.
    const bool collapsed = isFloating() || !isVisible();
    const QRect preview = DropPreviewRect();
    const QRect site(0, preview.top(), collapsed ? preview.width() : width(), preview.height());
    return site.adjusted(-siteMargin, -siteMargin, siteMargin, siteMargin).contains(at);
}

QRect NavigatorDock::OnScreen(const QRect& frame) const
{
    const QScreen* screen = main->screen();
    if (!screen)
        return frame;
    const QRect room = screen->availableGeometry();
    QRect fitted(frame.topLeft(), frame.size().boundedTo(room.size()));
    // The title bar stays reachable: the whole window is kept on the screen.
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() - fitted.height() + 1));
    return fitted;
}

bool NavigatorDock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != titleBar)
        return QDockWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        pressed = true;
        dragging = false;
        pressGlobal = mouse->globalPosition().toPoint();
        pressPoint = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed)
            break;
        const QPoint global = mouse->globalPosition().toPoint();
        if (!dragging &&
            (global - pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return true;
        dragTo(global);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed || mouse->button() != Qt::LeftButton)
            break;
        pressed = false;
        if (dragging)
            drop(mouse->globalPosition().toPoint());
        dragging = false;
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // No float toggle of the dock widget's own.
        return true;
    default:
        break;
    }
    return QDockWidget::eventFilter(watched, event);
}

void NavigatorDock::dragTo(const QPoint& global)
{
    if (!dragging) {
        dragging = true;
        if (!isFloating()) {
            // Floating, it keeps its width and takes two thirds of the panel's height.
            const QSize size(width(), std::max(height() * 2 / 3, minimumSizeHint().height()));
            setFloating(true);
            resize(size);
        }
    }
    // The grip point of the title bar stays under the pointer, as far as the screen allows.
    setGeometry(OnScreen(QRect(global - titleBar->mapTo(this, pressPoint), size())));
    if (OverDockSite(global)) {
        dropPreview->setGeometry(DropPreviewRect());
        dropPreview->show();
        dropPreview->raise();
    } else {
        dropPreview->hide();
    }
}

void NavigatorDock::drop(const QPoint& global)
{
    const bool onSite = dropPreview->isVisible() || OverDockSite(global);
    dropPreview->hide();
    if (!onSite)
        return;
    setFloating(false);
    emit docked();
}

void NavigatorDock::floatingChanged(bool floating)
{
    if (!floating)
        return;
    // A floating navigator stays above the main window.
    const QRect frame = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setGeometry(frame);
    show();
}

void NavigatorDock::closeEvent(QCloseEvent* event)
{
    dropPreview->hide();
    pressed = dragging = false;
    emit closeRequested();
    event->accept();
}
