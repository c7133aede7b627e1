#pragma once

#include "core/MessageBox.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The form behind ShowMessageBox: a picture for the kind, the text, a row of buttons and
// a details text that folds out below.
class TFormShowMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TFormShowMessage(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    void SetText(const QString& text);
    void SetIcon(MessageKind kind);
    void SetDetail(const QString& detail);
    void SetButtons(MessageButtons buttons);
    // The button that Enter presses and the keyboard starts on, in place of the first.
    void SetDefaultButton(MessageButton button);
    // The buttons made by SetButtons, left to right.
    QList<QPushButton*> answerButtons() const { return m_buttons; }

    // The answer of a box left without a button (Esc, the title bar's ×): 否 where 否 is
    // offered without 取消, as the desktop's own boxes do; otherwise 取消.
    MessageResult LeaveAnswer() const;
    void reject() override;

    QLabel* Label1;
    QLabel* imgWarning;
    QLabel* imgInformation;
    QLabel* imgConfirm;
    QLabel* imgError;
    QPushButton* btnShowDetail;
    QPlainTextEdit* Memo1;

private:
    void btnShowDetailClick();
    QLabel* makePicture(const char* name, int standardIcon);

    QList<QPushButton*> m_buttons;
    MessageButtons m_offered;
};
