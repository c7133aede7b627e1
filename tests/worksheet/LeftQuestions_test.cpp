// A question left without an answer (Esc, the title bar's ×) never goes ahead: a 是/否
// question takes it as 否, one that offers 取消 as 取消.
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetMainFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/TFormShowMessage.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <functional>
#include <optional>

namespace {

enum class Answer { Yes, No, Escape, CloseButton };

struct Question
{
    const char* what;
    QString text;
    // Asks the question in the open window.
    std::function<void(TformDocument&)> ask;
    // What the window holds after the answer, and what it holds when the command went ahead
    // (是), when it did not (否), and when the command was left (取消; none where 取消 is
    // not offered, so leaving is 否).
    std::function<QString(TformDocument*)> state;
    QString ahead;
    QString refused;
    std::optional<QString> left;
};

class LeftQuestions : public WorksheetMainFixture
{
public:
    LeftQuestions() : WorksheetMainFixture(QSize(1400, 800)) {}

    void TearDown() override
    {
        if (window) {
            window->SetModified(false);
            window->CloseWindow();
        }
        WorksheetMainFixture::TearDown();
    }

    static int answer(QDialog& dialog, Answer way)
    {
        switch (way) {
        case Answer::Yes:
            return ScriptedPrompt::click(dialog, ButtonText::yes);
        case Answer::No:
            return ScriptedPrompt::click(dialog, ButtonText::no);
        case Answer::Escape: {
            QWidget* focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
            break;
        }
        case Answer::CloseButton:
            dialog.close();
            break;
        }
        return dialog.result();
    }

    // E5 (maximum 10) holding 9, entered, and the window marked unsaved.
    void prepare()
    {
        if (!window) {
            ASSERT_TRUE(open());
        }
        QApplication::setActiveWindow(main.get());
        TCell* cell = window->docCell;
        cell->MoveToCell(4, 4);
        cell->setFocus();
        QTest::keyClicks(cell, QStringLiteral("9"));
        QTest::keyClick(cell, Qt::Key_Return);
        cell->MoveToCell(4, 4);
        ASSERT_EQ(window->docCell->document()->GetCellString(4, 4, 0), QStringLiteral("9"));
        ASSERT_TRUE(window->IsModified());
    }
};

QString e5(TformDocument* window)
{
    return window ? window->docCell->document()->GetCellString(4, 4, 0) : QStringLiteral("closed");
}

} // namespace

TEST_F(LeftQuestions, OnlyYesGoesAhead)
{
    const Question questions[] = {
        {"a value 1.5 times over its maximum",
         QStringLiteral("你输入的数字15超过最大值10 1.5倍，是否确定录入？"),
         [](TformDocument& w) {
             QTest::keyClicks(w.docCell, QStringLiteral("15"));
             QTest::keyClick(w.docCell, Qt::Key_Return);
         },
         e5,
         QStringLiteral("15"),
         QStringLiteral("9"),
         {}},
        {"清除单元格内容",
         QStringLiteral("将要清除所选择单元格的所有内容，是否继续？"),
         [this](TformDocument&) { main->toolbtnClear->trigger(); },
         e5,
         QString(),
         QStringLiteral("9"),
         {}},
        {"closing the modified worksheet", QStringLiteral("工作表已经被修改，是否需要保存？"),
         [](TformDocument& w) { w.docCloseAction->trigger(); },
         [this](TformDocument* w) {
             // Closed, with the file as it was saved or as the window held it.
             if (w)
                 return QStringLiteral("open ") + e5(w);
             CellDocument saved;
             saved.OpenFile(worksheetFile(), QString());
             return saved.GetCellString(4, 4, 0);
         },
         QStringLiteral("9"), QString(), QStringLiteral("open 9")},
    };
    QFile file(worksheetFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray asSaved = file.readAll();
    file.close();
    const Answer answers[] = {Answer::Yes, Answer::No, Answer::Escape, Answer::CloseButton};
    const char* const answerNames[] = {"是", "否", "Esc", "×"};
    for (const Question& q : questions) {
        for (const Answer a : answers) {
            SCOPED_TRACE(std::string(q.what) + ", " + answerNames[int(a)]);
            ASSERT_NO_FATAL_FAILURE(prepare());
            {
                ScriptedPrompt prompt;
                prompt.onDialog([&](QDialog& dialog) {
                    auto* box = qobject_cast<TFormShowMessage*>(&dialog);
                    EXPECT_TRUE(box && box->Label1->text() == q.text)
                        << (box ? box->Label1->text().toStdString() : "no message box");
                    return answer(dialog, a);
                });
                q.ask(*window);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            const QString left = q.left.value_or(q.refused);
            const QString expected = a == Answer::Yes  ? q.ahead
                                     : a == Answer::No ? q.refused
                                                       : left;
            EXPECT_EQ(q.state(window), expected);
            if (window) {
                window->docCell->cancelEdit();
            } else {
                // The next row opens the worksheet as it was first saved.
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(asSaved);
                file.close();
            }
        }
    }
}
