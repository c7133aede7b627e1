#pragma once

#include "core/TFormShowMessage.h"
#include "core/TformInputQuery.h"
#include "core/TolvaneApplication.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

// The next dialog is a message box (the program's own or the system one): its text goes to
// text and its first button is pressed.
inline void answerMessage(ScriptedPrompt& prompt, QString& text)
{
    prompt.onDialog([&text](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog)) {
            text = form->Label1->text();
            return ScriptedPrompt::click(*form, form->answerButtons().first()->text());
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            text = box->text();
            box->buttons().first()->click();
            return dialog.result();
        }
        ADD_FAILURE() << "not a message box: " << dialog.metaObject()->className();
        return 0;
    });
}

// The next dialog is the program's message box: its text and detail are kept and its first
// button pressed.
inline void answerMessage(ScriptedPrompt& prompt, QString& text, QString& detail)
{
    prompt.onDialog([&text, &detail](QDialog& dialog) {
        auto* box = qobject_cast<TFormShowMessage*>(&dialog);
        if (!box) {
            ADD_FAILURE() << "not a message box: " << dialog.metaObject()->className();
            return 0;
        }
        text = box->Label1->text();
        detail = box->Memo1->toPlainText();
        return ScriptedPrompt::click(dialog, box->answerButtons().first()->text());
    });
}

// The next dialog is the system box with this error text and the program's title; OK.
inline void answerSystemError(ScriptedPrompt& prompt, const QString& text)
{
    prompt.onDialog([text](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) {
            ADD_FAILURE() << "not the system box: " << dialog.metaObject()->className();
            return 0;
        }
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowTitle(), TolvaneApplication::title());
        return int(QMessageBox::Ok);
    });
}

// The next dialog is the input box: types text and presses OK.
inline void answerInput(ScriptedPrompt& prompt, const QString& text)
{
    prompt.onDialog([text](QDialog& dialog) {
        dynamic_cast<TformInputQuery&>(dialog).edtInputString->setText(text);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
}
