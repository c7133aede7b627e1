#include "core/MessageBox.h"

#include "core/Prompt.h"
#include "core/TFormShowMessage.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {

// The window a box belongs to: the dialog or window the user works in, else the main
// window. A box with an owner is placed over it and takes the focus at once; one without
// may come late or behind it, and the keys typed meanwhile answer it unseen. Right after
// one question closes no window is active yet, so the next one goes to the main window.
QWidget* messageOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

// Shows a box owned by messageOwner() and frees it, also when its owner went first.
template <typename Box, typename Setup>
int execOwned(Setup&& setup)
{
    QPointer<Box> box = new Box(messageOwner());
    setup(*box);
    const int result = Prompt::current().exec(*box);
    delete box.data();
    return result;
}

QPointer<QAction>& showInformationAction()
{
    static QPointer<QAction> action;
    return action;
}

bool informationSwitchedOff()
{
    const QAction* action = showInformationAction();
    return action && !action->isChecked();
}

} // namespace

void RegisterShowInformationAction(QAction* action)
{
    showInformationAction() = action;
}

MessageResult ShowMessageBox(const QString& caption, const QString& text, MessageKind kind,
                             MessageButtons buttons, const QString& detail, MessageUse use)
{
    if (informationSwitchedOff()) {
        if (kind == MessageKind::Information && buttons.testFlag(MessageButton::OK))
            return MessageResult::OK;
        if (kind == MessageKind::Confirmation && buttons.testFlag(MessageButton::Yes) &&
            buttons.testFlag(MessageButton::No) && use != MessageUse::DestroysData)
            return MessageResult::Yes;
    }
    return static_cast<MessageResult>(execOwned<TFormShowMessage>([&](TFormShowMessage& form) {
        form.SetCaption(caption);
        form.SetText(text);
        form.SetIcon(kind);
        form.SetDetail(detail);
        form.SetButtons(buttons);
    }));
}

QMessageBox::StandardButton ShowSystemMessageBox(const QString& text, const QString& caption,
                                                 QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons)
{
    return static_cast<QMessageBox::StandardButton>(execOwned<QMessageBox>([&](QMessageBox& box) {
        box.setIcon(icon);
        box.setWindowTitle(caption);
        box.setText(text);
        box.setStandardButtons(buttons);
        box.setTextFormat(Qt::PlainText);
    }));
}
