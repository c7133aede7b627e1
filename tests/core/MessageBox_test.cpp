/*
 * Tests ShowMessageBox and its dialog TFormShowMessage through ScriptedPrompt, which passes each
 * dialog shown to the test's callback and uses the callback's return as the dialog's result. The
 * Suppression table drives the RegisterShowInformationAction tests. With the registered action
 * unchecked, some boxes are not shown and return an automatic answer. With the action checked, or
 * with none registered, every box is shown. The remaining tests pin button captions, positions and
 * order, the icon and caption, the folding detail memo, and the answer given when a box is left by
 * Esc or closed.
 */
#include "core/MessageBox.h"
#include "core/TFormShowMessage.h"
#include "support/ScriptedPrompt.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <utility>

namespace {

using B = MessageButton;

struct Suppression
{
    const char* name;
    MessageKind kind;
    MessageButtons buttons;
    MessageUse use;
    bool shown;
    MessageResult answer; // without a window: the automatic answer
};

// With the action unchecked, information boxes with OK or OK Cancel answer OK, and confirmations
// with Yes No, with or without Cancel, answer Yes. Data-destroying questions, other button sets,
// warnings and errors are still shown.
const Suppression suppressionTable[] = {
    {"information OK", MessageKind::Information, B::OK, MessageUse::Normal, false,
     MessageResult::OK},
    {"information OK Cancel", MessageKind::Information, B::OK | B::Cancel, MessageUse::Normal,
     false, MessageResult::OK},
    {"question Yes No", MessageKind::Confirmation, B::Yes | B::No, MessageUse::Normal, false,
     MessageResult::Yes},
    {"question Yes No Cancel", MessageKind::Confirmation, B::Yes | B::No | B::Cancel,
     MessageUse::Normal, false, MessageResult::Yes},
    {"destroying question", MessageKind::Confirmation, B::Yes | B::No, MessageUse::DestroysData,
     true, MessageResult::None},
    {"question Cancel Ignore", MessageKind::Confirmation, B::Cancel | B::Ignore, MessageUse::Normal,
     true, MessageResult::None},
    {"question Yes Cancel", MessageKind::Confirmation, B::Yes | B::Cancel, MessageUse::Normal, true,
     MessageResult::None},
    {"warning OK", MessageKind::Warning, B::OK, MessageUse::Normal, true, MessageResult::None},
    {"error OK", MessageKind::Error, B::OK, MessageUse::Normal, true, MessageResult::None},
    {"information Yes No", MessageKind::Information, B::Yes | B::No, MessageUse::Normal, true,
     MessageResult::None},
};

// Runs one row; a shown box is answered with its first button.
void runRow(const Suppression& row, bool expectShown)
{
    SCOPED_TRACE(row.name);
    // A fresh prompt per row keeps dialogsShown counting only this row's boxes.
    ScriptedPrompt prompt;
    int pressed = -1;
    if (expectShown) {
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TFormShowMessage&>(dialog);
            // The first answer button is clicked, and its result code is kept to compare with
            // ShowMessageBox's return.
            pressed = ScriptedPrompt::click(form, form.answerButtons().first()->text());
            return pressed;
        });
    }
    const MessageResult result =
        ShowMessageBox(QString(), QStringLiteral("text"), row.kind, row.buttons, {}, row.use);
    EXPECT_EQ(prompt.dialogsShown, expectShown ? 1 : 0);
    if (expectShown)
        EXPECT_EQ(static_cast<int>(result), pressed);
    else
        EXPECT_EQ(result, row.answer);
}

TEST(ShowMessageBox, SwitchedOffSkipsInformationAndAnswersSimpleQuestions)
{
    QAction showInformation;
    showInformation.setCheckable(true);
    showInformation.setChecked(false);
    RegisterShowInformationAction(&showInformation);
    for (const Suppression& row : suppressionTable)
        runRow(row, row.shown);
    // The registration is cleared before the local action goes out of scope, so later tests start
    // with none registered.
    RegisterShowInformationAction(nullptr);
}

TEST(ShowMessageBox, SwitchedOnOrWithoutMainWindowShowsEveryBox)
{
    {
        QAction showInformation;
        showInformation.setCheckable(true);
        showInformation.setChecked(true);
        RegisterShowInformationAction(&showInformation);
        for (const Suppression& row : suppressionTable)
            runRow(row, true);
    }
    // The action died with its window: as before the main window exists.
    for (const Suppression& row : suppressionTable)
        runRow(row, true);
}

// Expected captions and left x positions for one button set.
struct Layout
{
    MessageButtons buttons;
    QStringList captions;
    QList<int> lefts;
};

TEST(ShowMessageBox, ButtonsStandInTableOrderAndSpacing)
{
    // One button sits at x 115; two are 123 apart, three are 92 apart and four are 74 apart. The
    // four-button set appears in a fixed order rather than the order its flags are written, ending
    // with NoToAll.
    const Layout layouts[] = {
        {B::OK, {QStringLiteral("确定(&O)")}, {115}},
        {B::Yes | B::No, {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}, {53, 176}},
        {B::Yes | B::No | B::Cancel,
         {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消(&C)")},
         {22, 114, 206}},
        {B::NoToAll | B::YesToAll | B::All | B::Retry,
         {QStringLiteral("重试(&R)"), QStringLiteral("全部(&A)"), QStringLiteral("全部都是(&S)"),
          QStringLiteral("全部都不(&T)")},
         {4, 78, 152, 226}},
    };
    for (const Layout& layout : layouts) {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TFormShowMessage&>(dialog);
            QStringList captions;
            QList<int> lefts;
            for (QPushButton* button : form.answerButtons()) {
                captions << button->text();
                lefts << button->x();
                // Every answer button shares y 97 and width 70.
                EXPECT_EQ(button->y(), 97);
                EXPECT_EQ(button->width(), 70);
                EXPECT_TRUE(button->isVisible());
            }
            EXPECT_EQ(captions, layout.captions);
            EXPECT_EQ(lefts, layout.lefts);
            // The last button is pressed, so the result must be the last caption's answer.
            return ScriptedPrompt::click(form, captions.last());
        });
        const MessageResult result = ShowMessageBox(QStringLiteral("确认"), QStringLiteral("?"),
                                                    MessageKind::Confirmation, layout.buttons);
        const MessageResult lastResult[] = {MessageResult::OK, MessageResult::No,
                                            MessageResult::Cancel, MessageResult::NoToAll};
        // The pointer difference gives the layout's index, which picks its expected result from
        // lastResult.
        EXPECT_EQ(result, lastResult[&layout - layouts]);
    }
}

TEST(ShowMessageBox, FiveOrMoreButtonsDoNotOverlap)
{
    TFormShowMessage form;
    form.SetButtons(B::Yes | B::No | B::OK | B::Cancel | B::Abort | B::Retry);
    const QList<QPushButton*> buttons = form.answerButtons();
    ASSERT_EQ(buttons.size(), 6);
    for (qsizetype i = 1; i < buttons.size(); ++i)
        EXPECT_GT(buttons[i]->x(), buttons[i - 1]->geometry().right());
    EXPECT_GT(form.btnShowDetail->x(), buttons.last()->geometry().right());
    EXPECT_LE(form.btnShowDetail->geometry().right(), form.width());
}

TEST(ShowMessageBox, CaptionTextAndPicture)
{
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TFormShowMessage&>(dialog);
        // A null caption yields the default title shown, leading space included.
        EXPECT_EQ(form.windowTitle(), QStringLiteral(" 消息"));
        // "\r\n" reaches the label as "\n", and plain-text format shows the bold tags literally.
        EXPECT_EQ(form.Label1->text(), QStringLiteral("第一行\n第二行 <b>x</b>"));
        EXPECT_EQ(form.Label1->textFormat(), Qt::PlainText);
        EXPECT_TRUE(form.imgError->isVisible());
        EXPECT_FALSE(form.imgWarning->isVisible());
        EXPECT_FALSE(form.imgInformation->isVisible());
        EXPECT_FALSE(form.imgConfirm->isVisible());
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    EXPECT_EQ(ShowMessageBox(QString(), QStringLiteral("第一行\r\n第二行 <b>x</b>"),
                             MessageKind::Error, B::OK),
              MessageResult::OK);

    TFormShowMessage form;
    form.SetCaption(QStringLiteral("警告"));
    // A value that is none of the kinds used above leaves every picture hidden.
    form.SetIcon(static_cast<MessageKind>(7));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("警告"));
    for (const QLabel* picture :
         {form.imgWarning, form.imgError, form.imgInformation, form.imgConfirm})
        EXPECT_TRUE(picture->isHidden());
}

TEST(ShowMessageBox, DetailsFoldOutAndBack)
{
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TFormShowMessage&>(dialog);
        EXPECT_FALSE(form.btnShowDetail->isEnabled());
        EXPECT_FALSE(form.Memo1->isVisible());
        // With no detail text the detail button is disabled and the form stands 89 pixels shorter
        // than its full 224.
        EXPECT_EQ(form.height(), 224 - 89);
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    ShowMessageBox(QString(), QStringLiteral("a"), MessageKind::Warning, B::OK);

    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TFormShowMessage&>(dialog);
        EXPECT_TRUE(form.btnShowDetail->isEnabled());
        QTest::mouseClick(form.btnShowDetail, Qt::LeftButton);
        EXPECT_TRUE(form.Memo1->isVisible());
        EXPECT_EQ(form.height(), 224);
        // Each press of the detail button toggles the memo and the form height; the "\r\n" line
        // ends of the detail text arrive as "\n".
        EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("当前选中的工程包括：\n工程1\n"));
        QTest::mouseClick(form.btnShowDetail, Qt::LeftButton);
        EXPECT_FALSE(form.Memo1->isVisible());
        EXPECT_EQ(form.height(), 224 - 89);
        return ScriptedPrompt::click(form, QStringLiteral("否(&N)"));
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("警告"), QStringLiteral("确定删除？"),
                             MessageKind::Warning, B::Yes | B::No,
                             QStringLiteral("当前选中的工程包括：\r\n工程1\r\n")),
              MessageResult::No);
}

TEST(ShowMessageBox, WithoutButtonsOnlyClosingEndsItWithCancel)
{
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        EXPECT_TRUE(dynamic_cast<TFormShowMessage&>(dialog).answerButtons().isEmpty());
        // With no answer buttons, closing is the only way out, and it yields Cancel.
        dialog.close();
        return dialog.result();
    });
    EXPECT_EQ(ShowMessageBox(QString(), QStringLiteral("x"), MessageKind::Information, {}),
              MessageResult::Cancel);
}

// Esc or the title bar's × answers 否 where 否 is offered without 取消, else 取消.
TEST(ShowMessageBox, LeavingABoxAnswersNoWithoutCancelAndCancelWithIt)
{
    const std::pair<MessageButtons, MessageResult> rows[] = {
        {B::Yes | B::No, MessageResult::No},
        {B::Yes | B::No | B::Ignore, MessageResult::No},
        {B::Yes | B::No | B::Cancel, MessageResult::Cancel},
        {B::Yes | B::Cancel, MessageResult::Cancel},
        {B::Retry | B::Cancel, MessageResult::Cancel},
        {B::OK, MessageResult::Cancel},
    };
    for (const auto& [buttons, left] : rows) {
        for (const bool escape : {true, false}) {
            SCOPED_TRACE(QStringLiteral("buttons %1, %2")
                             .arg(int(buttons))
                             .arg(escape ? QStringLiteral("Esc") : QStringLiteral("×"))
                             .toStdString());
            ScriptedPrompt prompt;
            prompt.onDialog([escape](QDialog& dialog) {
                if (escape)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.close();
                // Either way of leaving must hide the dialog; its result code is then handed back
                // as the answer.
                EXPECT_FALSE(dialog.isVisible());
                return dialog.result();
            });
            EXPECT_EQ(ShowMessageBox(QStringLiteral("确认"), QStringLiteral("?"),
                                     MessageKind::Confirmation, buttons),
                      left);
        }
    }
}

TEST(ShowMessageBox, LongTextIsNotCutOff)
{
    TFormShowMessage form;
    // Forty dashes followed by seven short lines make the label grow past 65 pixels. The buttons
    // must then move below it, with the detail button kept on their row.
    form.SetText(QString(40, QChar(0x2014)).repeated(1) + QStringLiteral("\n1\n2\n3\n4\n5\n6\n7"));
    form.SetButtons(B::OK);
    EXPECT_GT(form.Label1->height(), 65);
    EXPECT_GT(form.answerButtons().first()->y(), form.Label1->geometry().bottom());
    EXPECT_EQ(form.btnShowDetail->y(), form.answerButtons().first()->y());
}

TEST(ShowSystemMessageBox, GoesThroughThePrompt)
{
    ScriptedPrompt prompt;
    // ShowSystemMessageBox is also routed through the prompt; the callback's QMessageBox::Ok comes
    // back as its return value.
    prompt.onDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("岱衡施工资料管理系统"));
        return static_cast<int>(QMessageBox::Ok);
    });
    EXPECT_EQ(ShowSystemMessageBox(QStringLiteral("请选择一个存在的文件。"),
                                   QStringLiteral("岱衡施工资料管理系统"), QMessageBox::Critical),
              QMessageBox::Ok);
}

} // namespace
