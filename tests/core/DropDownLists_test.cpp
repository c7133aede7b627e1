// The drop-down list file, its export form and the list editor, through its real widgets.
#include "PromptAnswers.h"
#include "app/mainwindow/TformDropDownListSet.h"
#include "app/mainwindow/TformMain.h"
#include "core/CustomDropDownList.h"
#include "core/DropDownListFile.h"
#include "core/TformInputQuery.h"
#include "core/Utility.h"
#include "platform/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Item texts in row order, for comparing whole lists at once.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Each test gets its own temporary folder and a CustomDropDownList.ini path in it; the file does
// not exist until a test or the form writes it.
class ListEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("CustomDropDownList.ini"));
    }

    // Opens the editor on the file; the form is shown as the modal loop would show it.
    std::unique_ptr<TformDropDownListSet> open()
    {
        // The form is shown but not executed, so the test drives it with simulated clicks and it
        // stays open after OK or Cancel for later checks.
        auto form = std::make_unique<TformDropDownListSet>(nullptr, file);
        form->show();
        return form;
    }
    void select(TformDropDownListSet& form, int list, int item = -1)
    {
        // Clicks the centre of a list's row, then an item's row if one is given. The clicks go
        // through the form's own selection handling, which also copies the clicked item into
        // Edit1.
        QTest::mouseClick(
            form.lstDropListName->viewport(), Qt::LeftButton, {},
            form.lstDropListName->visualItemRect(form.lstDropListName->item(list)).center());
        if (item >= 0)
            QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                              form.ListBox1->visualItemRect(form.ListBox1->item(item)).center());
    }
    // Types text into the item field and presses button; returns the box text, if any.
    QString press(TformDropDownListSet& form, QPushButton* button, const QString& text,
                  bool expectBox)
    {
        form.Edit1->setText(text);
        // The prompt answers any dialog the click raises. When a box is expected, its text is
        // captured into shown; otherwise shown stays empty.
        ScriptedPrompt prompt;
        QString shown;
        if (expectBox)
            answerMessage(prompt, shown);
        QTest::mouseClick(button, Qt::LeftButton);
        return shown;
    }
    DropDownLists saved() const
    {
        // Reads the file back through CustomDropDownList, independently of what the form holds.
        DropDownLists lists;
        EXPECT_TRUE(CustomDropDownList(file).ReadAll(lists));
        return lists;
    }

    QTemporaryDir dir;
    QString file;
};

// The program folder's file is the shipped lists; the clerk's own go to the configuration
// folder, also when the program folder cannot be written.
TEST(CustomLists, ClerksListsAreKeptBesideTheShippedOnes)
{
    // The default configuration file is removed first, so the shipped file in the program folder
    // is the only source of lists.
    const QString shipped = GetAppDir() + QStringLiteral("CustomDropDownList.ini");
    QFile::remove(CustomDropDownList::defaultFileName());
    {
        QFile file(shipped);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gbk(QStringLiteral("[常用人名]\r\n张三=\r\n[常用单位名称]\r\n")));
    }
    const QByteArray before = gbk(QStringLiteral("[常用人名]\r\n张三=\r\n[常用单位名称]\r\n"));
    // The clerk's own file lies in a folder under XDG_CONFIG_HOME.
    EXPECT_TRUE(CustomDropDownList::defaultFileName().startsWith(
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tolvane/")));
    EXPECT_EQ(CustomDropDownList().Items(QStringLiteral("常用人名")),
              QStringList{QStringLiteral("张三")});

    // The shipped file and the program folder are made read-only around Learn, so any write there
    // would fail. The permissions are restored before the assert, so a failure does not leave them
    // read-only.
    const QFileDevice::Permissions folder = QFile::permissions(GetAppDir());
    QFile::setPermissions(shipped, QFileDevice::ReadOwner);
    QFile::setPermissions(GetAppDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CustomDropDownList lists;
    const bool learned = lists.Learn(QStringLiteral("常用人名"), QStringLiteral("李四"));
    QFile::setPermissions(GetAppDir(), folder);
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(learned) << lists.ErrorString().toStdString();

    // Reading again merges the shipped items with the learned one. Each list name appears once, in
    // the shipped order.
    EXPECT_EQ(CustomDropDownList().Items(QStringLiteral("常用人名")),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(CustomDropDownList().ListNames(),
              (QStringList{QStringLiteral("常用人名"), QStringLiteral("常用单位名称")}));
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The shipped file keeps its exact bytes.
    EXPECT_EQ(file.readAll(), before);
    QFile::remove(CustomDropDownList::defaultFileName());
    QFile::remove(shipped);
}

TEST_F(ListEditor, ItemBoxTakesAUnitNameWhole)
{
    auto form = open();
    QCoreApplication::processEvents();
    // Edit1 is at least as wide as a ten-character unit name needs in its own font, and ListBox1
    // is at least as wide as Edit1.
    EXPECT_GE(form->Edit1->width(),
              form->Edit1->fontMetrics().horizontalAdvance(QStringLiteral("第一建筑工程有限公司")));
    EXPECT_GE(form->ListBox1->width(), form->Edit1->width());
}

TEST_F(ListEditor, MissingFileIsCreatedWithTheTwoEmptyLists)
{
    auto form = open();
    // Opening on a missing file writes it at once as the bytes gbk() gives for two empty sections,
    // with the first selected.
    EXPECT_EQ(ReadAll(file), gbk(QStringLiteral("[常用人名]\r\n[常用单位名称]\r\n")));
    EXPECT_EQ(texts(form->lstDropListName),
              QStringList({QStringLiteral("常用人名"), QStringLiteral("常用单位名称")}));
    EXPECT_EQ(form->lstDropListName->currentRow(), 0);
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("自定义下拉列表"));
}

TEST_F(ListEditor, ItemEditsAreCheckedAndReachTheFileOnOk)
{
    ASSERT_TRUE(
        WriteAll(file, gbk(QStringLiteral("[人名]\r\n张三=\r\n李四=\r\n[单位]\r\n一建=\r\n"))));
    auto form = open();
    EXPECT_EQ(texts(form->ListBox1), QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
    struct Case
    {
        QString text;
        const char* box; // empty: added
    };
    // An add is refused for text that is blank after trimming, a duplicate, text containing '=',
    // or text starting with '[' or ';'. Each refusal shows its box and adds nothing; "0" is
    // accepted.
    const Case cases[] = {
        {QStringLiteral("0"), ""},
        {QStringLiteral("   "), "列表值不能为空，请重新填写列表值。"},
        {QStringLiteral("张三"), "列表值已经存在，不需要添加。"},
        {QStringLiteral("a=b"), "列表值不能含有\"=\"，也不能以\"[\"或\";\"开头。"},
        {QStringLiteral(";x"), "列表值不能含有\"=\"，也不能以\"[\"或\";\"开头。"},
        {QStringLiteral("王五"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A box is expected exactly when the case's text is non-empty.
        EXPECT_EQ(press(*form, form->btnAdd, c.text, *c.box != 0), QString::fromUtf8(c.box));
    }
    EXPECT_EQ(texts(form->ListBox1), QStringList({QStringLiteral("张三"), QStringLiteral("李四"),
                                                  QStringLiteral("0"), QStringLiteral("王五")}));

    // Replace: nothing selected, blank, a duplicate of another item, then a good text.
    EXPECT_EQ(press(*form, form->btnReplace, QStringLiteral("x"), true),
              QStringLiteral("没有替换目标项。"));
    // Selects the second item of the first list, which puts its text into Edit1.
    select(*form, 0, 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("李四"));
    EXPECT_EQ(press(*form, form->btnReplace, QStringLiteral(" "), true),
              QStringLiteral("空名称不能加入！"));
    EXPECT_EQ(press(*form, form->btnReplace, QStringLiteral("张三"), true),
              QStringLiteral("列表值已经存在，不需要添加。"));
    // A good text replaces the selected item in place. The first item is then removed, so the list
    // now starts with the replaced text.
    EXPECT_EQ(press(*form, form->btnReplace, QStringLiteral("李四四"), false), QString());
    select(*form, 0, 0);
    QTest::mouseClick(form->btnRemove, Qt::LeftButton);

    // An empty list is added; nothing is written before OK.
    {
        // The prompts are answered in order. A blank name gets a message, the existing list name
        // gets a message, and the third name is added. Each of the three clicks uses one input,
        // and each refusal also uses one message.
        ScriptedPrompt prompt;
        QString shown;
        answerInput(prompt, QStringLiteral("  "));
        answerMessage(prompt, shown);
        answerInput(prompt, QStringLiteral("单位"));
        QString exists;
        answerMessage(prompt, exists);
        answerInput(prompt, QStringLiteral("材料"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(form->btnAddDropDownList, Qt::LeftButton);
        EXPECT_EQ(shown, QStringLiteral("列表名称不能为空，请填写列表名称。"));
        EXPECT_EQ(exists, QStringLiteral("列表名称已经存在。"));
    }
    EXPECT_EQ(form->lstDropListName->currentItem()->text(), QStringLiteral("材料"));
    // Up to this point the file still holds only its two original lists, because edits stay in the
    // form until OK.
    EXPECT_EQ(saved().size(), 2);
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    const DropDownLists expected = {
        {QStringLiteral("人名"),
         {QStringLiteral("李四四"), QStringLiteral("0"), QStringLiteral("王五")}},
        {QStringLiteral("单位"), {QStringLiteral("一建")}},
        {QStringLiteral("材料"), {}},
    };
    EXPECT_EQ(saved(), expected);
}

TEST_F(ListEditor, DeletingAListErasesItAtOnceAndLeavesNothingSelected)
{
    ASSERT_TRUE(WriteAll(file, gbk(QStringLiteral("[a]\r\n1=\r\n[b]\r\n2=\r\n[c]\r\n3=\r\n"))));
    auto form = open();
    select(*form, 1);
    {
        ScriptedPrompt prompt;
        // The first confirmation is answered No and keeps the list; the second is answered Yes.
        // Both show the list's name in the question.
        for (const QString& answer : {QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}) {
            prompt.onDialog([answer](QDialog& dialog) {
                auto& box = dynamic_cast<TFormShowMessage&>(dialog);
                EXPECT_EQ(box.Label1->text(), QStringLiteral("确实要删除b?"));
                return ScriptedPrompt::click(dialog, answer);
            });
        }
        QTest::mouseClick(form->btnDeleteList, Qt::LeftButton);
        EXPECT_EQ(form->Lists().size(), 3);
        QTest::mouseClick(form->btnDeleteList, Qt::LeftButton);
    }
    EXPECT_EQ(texts(form->lstDropListName),
              QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // The deletion reaches the file at once, before OK or Cancel.
    EXPECT_EQ(CustomDropDownList(file).ListNames(),
              QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // With no list selected the item and list commands change nothing.
    EXPECT_EQ(press(*form, form->btnAdd, QStringLiteral("9"), true),
              QStringLiteral("请先选择一个列表。"));
    {
        ScriptedPrompt prompt;
        QString shown;
        answerMessage(prompt, shown);
        QTest::mouseClick(form->btnDeleteList, Qt::LeftButton);
        EXPECT_EQ(shown, QStringLiteral("请先选择一个列表。"));
    }
    // Cancel keeps the deletion; the other lists keep their own items.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Button1 cancels. The file still lacks list b, and a and c keep their items.
    const DropDownLists expected = {{QStringLiteral("a"), {QStringLiteral("1")}},
                                    {QStringLiteral("c"), {QStringLiteral("3")}}};
    EXPECT_EQ(saved(), expected);
}

TEST_F(ListEditor, ExportAndImportWithChineseFileNames)
{
    ASSERT_TRUE(WriteAll(file, gbk(QStringLiteral("[常用人名]\r\n张三=\r\n[空表]\r\n"))));
    auto form = open();
    // The item added here is never saved, but export writes the form's current lists, so it
    // appears in the exported file.
    select(*form, 0);
    press(*form, form->btnAdd, QStringLiteral("未保存"), false);
    const QString target = dir.filePath(QStringLiteral("岱衡列表"));
    // A file that exists keeps the sections the form does not hold.
    ASSERT_TRUE(WriteAll(target + QStringLiteral(".dpd"),
                         gbk(QStringLiteral("[其他]\r\n甲=\r\n[常用人名]\r\n旧=\r\n"))));
    {
        // The file answer has no extension; export adds ".dpd". In the result, the section only
        // the file had stays first, the form's list replaces the file's list of the same name, and
        // the form's empty list is added.
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        QString shown;
        answerMessage(prompt, shown);
        QTest::mouseClick(form->btnExport, Qt::LeftButton);
        EXPECT_EQ(shown, QStringLiteral("成功导出列表定义。"));
        EXPECT_EQ(prompt.fileRequests.value(0).title, QStringLiteral("请指定保存的文件名"));
        EXPECT_EQ(prompt.fileRequests.value(0).filter,
                  QStringLiteral("岱衡列表导出文件(*.dpd)|*.dpd|所有文件(*.*)|*.*"));
    }
    EXPECT_EQ(ReadAll(target + QStringLiteral(".dpd")),
              gbk(QStringLiteral("[其他]\r\n甲=\r\n[常用人名]\r\n张三=\r\n未保存=\r\n[空表]\r\n")));

    // Import replaces the file at once, also when Cancel follows.
    const QString source = dir.filePath(QStringLiteral("导入.dpd"));
    // The source has a duplicate item and a line with an empty name. Import keeps each item once
    // and drops the nameless line.
    ASSERT_TRUE(
        WriteAll(source, gbk(QStringLiteral("[单位]\r\n一建=\r\n二建=\r\n=空\r\n二建=\r\n"))));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(source);
        QTest::mouseClick(form->btnImport, Qt::LeftButton);
        EXPECT_EQ(prompt.fileRequests.value(0).title, QStringLiteral("请指定文件名"));
    }
    EXPECT_EQ(texts(form->lstDropListName), QStringList({QStringLiteral("单位")}));
    EXPECT_EQ(texts(form->ListBox1), QStringList({QStringLiteral("一建"), QStringLiteral("二建")}));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The imported lists are already in the file, so Cancel does not undo them.
    EXPECT_EQ(ReadAll(file), gbk(QStringLiteral("[单位]\r\n一建=\r\n二建=\r\n")));
}

TEST_F(ListEditor, FailedImportKeepsTheFileAndTheForm)
{
    const QByteArray before = gbk(QStringLiteral("[人名]\r\n张三=\r\n"));
    ASSERT_TRUE(WriteAll(file, before));
    const QString noLists = dir.filePath(QStringLiteral("无列表.dpd"));
    ASSERT_TRUE(WriteAll(noLists, "just text\r\nno=sections\r\n"));
    const QString tooLarge = dir.filePath(QStringLiteral("大.dpd"));
    {
        QFile big(tooLarge);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // The file is one byte larger than IniFile::maxFileSize allows.
        ASSERT_TRUE(big.resize(IniFile::maxFileSize + 1));
    }
    const QString missing = dir.filePath(QStringLiteral("没有.dpd"));
    auto form = open();
    // Three failing sources: no sections, too large, and missing. Each shows the failure prefix
    // followed by a reason, and leaves both the file and the form's lists as they were.
    for (const QString& path : {noLists, tooLarge, missing}) {
        SCOPED_TRACE(path.toStdString());
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        QString shown;
        answerMessage(prompt, shown);
        QTest::mouseClick(form->btnImport, Qt::LeftButton);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("导入文件失败:"))) << shown.toStdString();
        EXPECT_GT(shown.size(), QStringLiteral("导入文件失败:").size());
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_EQ(texts(form->lstDropListName), QStringList({QStringLiteral("人名")}));
    }
}

TEST_F(ListEditor, FailedSaveKeepsTheDialogOpenWithItsEdits)
{
    auto form = open();
    press(*form, form->btnAdd, QStringLiteral("张三"), false);
    // The file's folder becomes a file: nothing can be written there.
    QFile::remove(file);
    // The file's own path is now a folder, so writing the file must fail.
    ASSERT_TRUE(QDir().mkpath(file));
    ScriptedPrompt prompt;
    QString shown;
    answerMessage(prompt, shown);
    // When saving fails, OK shows the message, keeps the dialog visible and keeps its unsaved item
    // in Lists().
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("保存下拉列表失败。"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Lists().value(0).items, QStringList({QStringLiteral("张三")}));
}

TEST_F(ListEditor, ReaderChecksNamesAndWriterKeepsOtherSections)
{
    struct Case
    {
        QByteArray bytes;
        int lists; // -1: refused
    };
    // Two sections give two lists. An empty section name or an empty file is refused. A " = " line
    // and a ";c=" line under [a] still leave one list.
    const Case cases[] = {
        {"[a]\r\n[b]\r\nx=\r\n", 2},
        {"[]\r\nx=\r\n", -1},
        {"", -1},
        {"[a]\r\n = \r\n;c=\r\n", 1},
    };
    const QString path = dir.filePath(QStringLiteral("t.dpd"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        ASSERT_TRUE(WriteAll(path, c.bytes));
        QString error;
        const auto lists = DropDownListFile::Read(path, error);
        EXPECT_EQ(lists ? int(lists->size()) : -1, c.lists);
        // An error text is set exactly when the file is refused.
        EXPECT_EQ(error.isEmpty(), c.lists >= 0);
    }
    QString error;
    // A list name containing ']' cannot be written, and the refusal sets an error text.
    EXPECT_FALSE(DropDownListFile::Write(path, {{QStringLiteral("a]"), {}}}, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ListEditor, MainWindowItemOpensTheEditor)
{
    QFile::remove(CustomDropDownList::defaultFileName());
    // The menu item opens the editor on the default file. The dialog handler adds an item and
    // presses OK, and a fresh CustomDropDownList then reads the item from that file.
    TformMain main;
    ASSERT_TRUE(main.mnuSetUnitName->isEnabled());
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformDropDownListSet&>(dialog);
        form.Edit1->setText(QStringLiteral("张三"));
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        return dialog.result();
    });
    main.mnuSetUnitName->trigger();
    EXPECT_EQ(CustomDropDownList().Items(QStringLiteral("常用人名")),
              QStringList({QStringLiteral("张三")}));
}

} // namespace
