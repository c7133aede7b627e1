/*
 * Puts a yellow label on a preview window and lets the user drag it. The object is owned by the
 * window and filters the label's own mouse events: a press starts a drag, moves place the label,
 * and a release ends the drag. Show sets the text for the mode and raises the label. Center fits
 * the label to its text and then centres it.
 */
#include "worksheet/PreviewHint.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

PreviewHint::PreviewHint(QWidget* window) : QObject(window)
{
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("txt1"));
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background: yellow; color: red;"));
    label->setFont(QFont(QStringLiteral("宋体"), 11));
    label->setVisible(false);
    label->installEventFilter(this);
}

void PreviewHint::Center()
{
    const QWidget* window = label->parentWidget();
    label->adjustSize();
    label->move((window->width() - label->width()) / 2, (window->height() - label->height()) / 2);
}

void PreviewHint::Show(std::uint8_t mode)
{
    label->setText(
        mode == 2 ? QStringLiteral("正在预览模板表，增加工作表的方法是在左边的导航窗口中的模"
                                   "板名称上点击右键，执行“增加工作表”菜单。")
                  : QStringLiteral("正在预览工作表，在左边导航窗口中双击工作表名称进入编辑状态。"));
    label->adjustSize();
    label->show();
    label->raise();
}

bool PreviewHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != label)
        return QObject::eventFilter(watched, event);
    // Events that are not mouse events, and mouse events of other types, go to the base filter.
    // The three handled types are consumed, so the label itself never receives them.
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        MouseDown(label->mapToParent(mouse->position().toPoint()));
        return true;
    case QEvent::MouseMove:
        MouseMove(label->mapToParent(mouse->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        dragging = false;
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void PreviewHint::MouseDown(QPoint pos)
{
    dragging = true;
    dragStart = pos;
    dragStartPos = label->pos();
    dragLast = pos;
    // A press records the pointer position and the label's position. Later moves place the label
    // at that start position plus the pointer's travel since the press.
    label->parentWidget()->update();
}

void PreviewHint::MouseMove(QPoint pos)
{
    // Positions are the window's: the label's own would move with it while it is dragged.
    const QPoint step = pos - dragLast;
    // A move counts only when the step since the last event has a squared length above 4. For
    // example, a step of (2,1) gives 5 and moves the label, while (1,1) gives 2 and does not. The
    // label then goes to its full offset from the press, not by the step.
    if (dragging && step.x() * step.x() + step.y() * step.y() > 4)
        label->move(pos + dragStartPos - dragStart);
    dragLast = pos;
    label->parentWidget()->update();
}
