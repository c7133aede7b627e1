/*
 * A plain text editor shown over a cell while it is edited, which turns keys into requests to its
 * owner instead of writing any cell itself. start loads a cell's text with its line breaks as LF
 * for editing, and cellText gives them back as CR LF. Enter, Tab, Escape and, in entry mode, the
 * plain arrow keys emit commitRequested or cancelRequested. focusOutEvent reports a loss of focus
 * through focusLost.
 */
#include "platform/cellview/CellEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextCursor>

CellEditor::CellEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // CellEditing::placeEditor counts this margin on both sides when sizing the editor.
    document()->setDocumentMargin(1);
    // Hidden until an edit starts; its visibility is what marks an edit as open.
    hide();
}

void CellEditor::start(const QString& text, bool entryMode)
{
    entry = entryMode;
    QString shown = text;
    // CR LF first, so its CR is not turned into a second line break by the next replace.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(shown);
    moveCursor(QTextCursor::End);
}

QString CellEditor::cellText() const
{
    QString text = toPlainText();
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

void CellEditor::keyPressEvent(QKeyEvent* event)
{
    // Keypad keys count as plain keys, so the keypad Enter and arrows act like the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        emit commitRequested((mods & Qt::ShiftModifier) ? Move::BackEnter : Move::Enter);
        return;
    case Qt::Key_Tab:
        emit commitRequested(Move::Tab);
        return;
    case Qt::Key_Backtab:
        emit commitRequested(Move::BackTab);
        return;
    case Qt::Key_Escape:
        emit cancelRequested();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (entry && mods == Qt::NoModifier) {
            static const Move moves[] = {Move::Left, Move::Up, Move::Right, Move::Down};
            // The table relies on Qt's key codes for Left, Up, Right and Down being consecutive in
            // that order.
            emit commitRequested(moves[event->key() - Qt::Key_Left]);
            return;
        }
        break;
    case Qt::Key_F2:
        // As in other spreadsheets F2 switches an entry to editing within the text.
        entry = false;
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CellEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A loss of focus to a popup keeps the edit open; a hidden editor reports nothing, so hiding
    // it before moving the focus does not finish the edit again.
    if (event->reason() != Qt::PopupFocusReason && !isHidden())
        emit focusLost();
}
