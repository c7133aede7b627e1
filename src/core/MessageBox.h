#pragma once

#include <QFlags>
#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <optional>

class QAction;
class QDialog;

// Which picture the message box shows; other values show none.
enum class MessageKind : std::uint8_t { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };

enum class MessageButton : std::uint16_t {
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// The modal result of the pressed button. A box closed without one (Esc, the title bar's ×)
// answers No when it offers No without Cancel, otherwise Cancel.
enum class MessageResult : int {
    None = 0,
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
};

// A question whose Yes destroys user data beyond recovery is asked even while the user has
// switched information boxes off.
enum class MessageUse { Normal, DestroysData };

// The program's one message box. While the switch "显示提示信息对话框" is off, an
// information box with OK answers OK and a Yes/No question answers Yes without showing
// anything (except questions marked DestroysData). Enter answers with defaultButton when
// given, else with the first button.
MessageResult ShowMessageBox(const QString& caption, const QString& text, MessageKind kind,
                             MessageButtons buttons, const QString& detail = {},
                             MessageUse use = MessageUse::Normal,
                             std::optional<MessageButton> defaultButton = std::nullopt);

// Makes a parentless box a child of the window that asks (the active modal dialog, else the
// active window), so that it opens on top of it, also over a window that stays on top.
void PlaceOverCaller(QDialog& box);

// The main window's checkable action behind "显示提示信息对话框"; while none is
// registered (before the main window exists, after it is gone) every box is shown.
void RegisterShowInformationAction(QAction* action);

// The plain system message box, for the commands that report through it.
QMessageBox::StandardButton
ShowSystemMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
                     QMessageBox::StandardButtons buttons = QMessageBox::Ok);
