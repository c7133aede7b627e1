/*
 * Shows the program's message boxes. The information switch is consulted first; then the box is
 * parented over the asking window and run through the current Prompt, whose result is cast to the
 * caller's result type. The registered action is held in a QPointer, so once the action is deleted
 * the switch reads as on and every box shows.
 */
#include "core/MessageBox.h"

#include "core/Prompt.h"
#include "core/TFormShowMessage.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {

QPointer<QAction>& showInformationAction()
{
    static QPointer<QAction> action;
    return action;
}

bool informationSwitchedOff()
{
    const QAction* action = showInformationAction();
    // The switch is off only while a registered action still exists and is unchecked.
    return action && !action->isChecked();
}

QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

} // namespace

void PlaceOverCaller(QDialog& box)
{
    // A box that already has a parent keeps it.
    if (box.parentWidget())
        return;
    QWidget* caller = QApplication::activeModalWidget();
    if (!caller)
        caller = QApplication::activeWindow();
    // Right after one question closes no window is active yet: the next one belongs to the
    // main window, or it may come late and behind it while the keys typed meanwhile answer it.
    if (!caller || !caller->isVisible())
        caller = mainWindow();
    if (!caller || caller == &box)
        return;
    Qt::WindowFlags flags = box.windowFlags();
    // The box copies the caller's stays-on-top flag; without it, the box could open behind a
    // window that stays on top.
    if (caller->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        flags |= Qt::WindowStaysOnTopHint;
    box.setParent(caller, flags);
}

void RegisterShowInformationAction(QAction* action)
{
    showInformationAction() = action;
}

MessageResult ShowMessageBox(const QString& caption, const QString& text, MessageKind kind,
                             MessageButtons buttons, const QString& detail, MessageUse use,
                             std::optional<MessageButton> defaultButton)
{
    if (informationSwitchedOff()) {
        // A box is answered silently only when it offers the button returned; a confirmation needs
        // both Yes and No and must not be marked DestroysData.
        if (kind == MessageKind::Information && buttons.testFlag(MessageButton::OK))
            return MessageResult::OK;
        if (kind == MessageKind::Confirmation && buttons.testFlag(MessageButton::Yes) &&
            buttons.testFlag(MessageButton::No) && use != MessageUse::DestroysData)
            return MessageResult::Yes;
    }
    TFormShowMessage form;
    PlaceOverCaller(form);
    form.SetCaption(caption);
    form.SetText(text);
    form.SetIcon(kind);
    form.SetDetail(detail);
    form.SetButtons(buttons);
    if (defaultButton)
        form.SetDefaultButton(*defaultButton);
    // The exec result is taken directly as a MessageResult value.
    return static_cast<MessageResult>(Prompt::current().exec(form));
}

QMessageBox::StandardButton ShowSystemMessageBox(const QString& text, const QString& caption,
                                                 QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons);
    box.setTextFormat(Qt::PlainText);
    PlaceOverCaller(box);
    return static_cast<QMessageBox::StandardButton>(Prompt::current().exec(box));
}
