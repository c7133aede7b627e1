#pragma once

#include <QPlainTextEdit>

// The in-cell editor. Opened by typing (entry: the arrow keys finish the edit and move, as in
// other spreadsheets) or by F2 and double click (edit: the arrow keys move the caret).
// Alt+Enter and Ctrl+Enter start a new line inside the cell.
class CellEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    // Where the current cell goes after the edit is finished by a key.
    enum class Move { None, Enter, BackEnter, Tab, BackTab, Left, Right, Up, Down };

    explicit CellEditor(QWidget* parent);

    void start(const QString& text, bool entry);
    // The text with line breaks as CR LF, the form cells keep them in.
    QString cellText() const;
    bool isEntry() const { return entry; }

signals:
    void commitRequested(CellEditor::Move move);
    void cancelRequested();
    // Focus went elsewhere than a popup (a click into another widget).
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool entry = false;
};
