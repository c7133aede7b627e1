// The property editor and its dialogs on real projects, through their widgets.
#include "ProjectFixture.h"
#include "PromptAnswers.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "core/CustomDropDownList.h"
#include "core/PropertyDefinitions.h"
#include "core/Settings.h"
#include "core/TformAddProjectProperty.h"
#include "core/TformInputQuery.h"
#include "core/TformProjectProperty.h"
#include "core/TformSelectDropDownList.h"
#include "core/TframeProjProp.h"
#include "platform/text/Gb18030.h"
#include "support/ButtonTexts.h"
#include "support/FileBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace {

using ButtonText::no;
using ButtonText::ok;
using ButtonText::yes;

// The next dialog is a message box: its text is checked and button pressed.
void expectBox(ScriptedPrompt& prompt, const QString& text, const QString& button)
{
    // The dynamic_cast on a reference throws std::bad_cast if the next dialog is not a
    // TFormShowMessage, so a wrong kind of dialog fails the test instead of being clicked blindly.
    prompt.onDialog([text, button](QDialog& dialog) {
        auto& box = dynamic_cast<TFormShowMessage&>(dialog);
        EXPECT_EQ(box.Label1->text(), text);
        return ScriptedPrompt::click(dialog, button);
    });
}

// Fixture that resets the settings and drop-down lists before each test and defines three
// properties. One of these has no list, and two are bound to the lists "单位" and "人名".
class ProjectProperties : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Removing the settings file keeps definitions from earlier tests from leaking into this
        // one.
        QFile::remove(Settings::fileName());
        // The list file is written in GBK with CRLF lines. "单位" has two items and "人名" has none.
        ASSERT_TRUE(WriteAll(CustomDropDownList::defaultFileName(),
                             gbk(QStringLiteral("[单位]\r\n一建=\r\n二建=\r\n[人名]\r\n"))));
        PropertyDefinitions::Define(QStringLiteral("工程名称"), QString());
        PropertyDefinitions::Define(QStringLiteral("施工单位"), QStringLiteral("单位"));
        PropertyDefinitions::Define(QStringLiteral("监理"), QStringLiteral("人名"));
    }

    // Renders each row as name=value, followed by "|" and the comma-joined pick list only when the
    // row has one. For example, "施工单位=|一建,二建", while a row bound to an empty list gives "监理=|".
    static QStringList rows(const TframeProjProp& frame)
    {
        QStringList out;
        for (int row = 0; row < frame.RowCount(); ++row)
            out << frame.RowName(row) + QLatin1Char('=') + frame.RowValue(row) +
                       (frame.HasPickList(row)
                            ? QStringLiteral("|") + frame.PickList(row).join(QLatin1Char(','))
                            : QString());
        return out;
    }
};

// The installed settings define eighteen properties: the step opens showing them all.
TEST_F(ProjectProperties, WizardStepOpensTallEnoughForEveryRow)
{
    // Fifteen more definitions plus the three from SetUp give the eighteen rows the step must fit.
    for (int i = 0; i < 15; ++i)
        PropertyDefinitions::Define(QStringLiteral("属性%1").arg(i), QString());
    TformProjectProperty page;
    page.LoadDefinitions();
    page.show();
    QTableWidget* grid = page.frmProjProp->vlstedtProjectProp;
    ASSERT_EQ(grid->rowCount(), 18);
    const int last = grid->rowCount() - 1;
    // The last row's top is not above the viewport and its bottom is not below it, so every row is
    // visible without scrolling.
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height())
        << "dialog height " << page.height();
    EXPECT_GE(grid->rowViewportPosition(last), 0);
}

TEST_F(ProjectProperties, WizardStepOffersEveryDefinitionAndKeepsEmptyValues)
{
    TformProjectProperty page;
    page.LoadDefinitions();
    // Every definition becomes a row with an empty value. Only rows bound to a list show a pick
    // list, even an empty one.
    EXPECT_EQ(rows(*page.frmProjProp),
              QStringList({QStringLiteral("工程名称="), QStringLiteral("施工单位=|一建,二建"),
                           QStringLiteral("监理=|")}));
    page.frmProjProp->SetRowValue(0, QStringLiteral("滨江花园"));
    // Lines keeps rows whose values are empty, as name= entries.
    EXPECT_EQ(page.Lines(), QStringList({QStringLiteral("工程名称=滨江花园"),
                                         QStringLiteral("施工单位="), QStringLiteral("监理=")}));
    EXPECT_EQ(page.size(), QSize(408, 309));
}

TEST_F(ProjectProperties, OkStoresWritesRenamesTheTabAndCancelKeepsTheProject)
{
    // A name listed twice loads only from its first entry, so the row shows "旧名" and not "重复".
    ProjectFile* project = createProject(QStringLiteral("旧名"));
    ASSERT_TRUE(project);
    // A name listed twice loads once; a project-only property has no pick list.
    project->SetProperties({QStringLiteral("工程名称=旧名"), QStringLiteral("施工单位=一建"),
                            QStringLiteral("自定=x"), QStringLiteral("工程名称=重复")});
    // The navigator enables the project commands when it opens a project.
    main->ProjectPropertyAction->setEnabled(true);
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& set = dynamic_cast<TformProjectPropertySet&>(dialog);
            EXPECT_EQ(
                rows(*set.frmProjProp),
                QStringList({QStringLiteral("工程名称=旧名"),
                             QStringLiteral("施工单位=一建|一建,二建"), QStringLiteral("自定=x")}));
            set.frmProjProp->SetRowValue(0, QStringLiteral("新名"));
            // The row is edited and then cancelled, so the project's value must stay as it was.
            return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
        });
        main->ProjectPropertyAction->trigger();
    }
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("旧名"));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& set = dynamic_cast<TformProjectPropertySet&>(dialog);
            set.frmProjProp->SetRowValue(0, QStringLiteral("新名"));
            // Emptying a value keeps its row, stored as "自定=".
            set.frmProjProp->SetRowValue(2, QString());
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(O)"));
        });
        main->ProjectPropertyAction->trigger();
    }
    const QStringList stored = {QStringLiteral("工程名称=新名"), QStringLiteral("施工单位=一建"),
                                QStringLiteral("自定=")};
    EXPECT_EQ(project->Properties(), stored);
    // OK renames the project's tab after the new value of the name property.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("新名"));
    // A fresh project read from the working copy shows that OK wrote the properties to disk, not
    // only to memory.
    ProjectFile reread(nullptr, nullptr);
    reread.SetFileName(project->GetWorkingCopy());
    ASSERT_TRUE(reread.ReadProperties());
    EXPECT_EQ(reread.Properties(), stored);
}

TEST_F(ProjectProperties, FailedWriteIsReportedAndTheProjectStaysModified)
{
    ProjectFile* project = createProject(QStringLiteral("甲"));
    ASSERT_TRUE(project);
    project->SetModified(false);
    // Replacing the working copy with a directory makes writing the properties fail.
    QFile::remove(project->GetWorkingCopy());
    ASSERT_TRUE(QDir().mkpath(project->GetWorkingCopy()));
    ScriptedPrompt prompt;
    prompt.onDialog(
        [](QDialog& dialog) { return ScriptedPrompt::click(dialog, QStringLiteral("确定(O)")); });
    QString shown;
    answerMessage(prompt, shown);
    // Execute returns 0, the failure is reported in a message, and the project stays modified so
    // its changes are not lost.
    EXPECT_EQ(TformProjectPropertySet::Execute(*main->controller, main.get()), 0);
    EXPECT_EQ(shown, QStringLiteral("保存工程属性失败。"));
    EXPECT_TRUE(project->IsModified());
    QDir(project->GetWorkingCopy()).removeRecursively();
}

TEST_F(ProjectProperties, AddRefusesBadAndTakenNamesBeforeWritingSettings)
{
    TformProjectProperty page;
    TframeProjProp& frame = *page.frmProjProp;
    page.LoadDefinitions();
    // The settings file's bytes are kept to show that refused names write nothing.
    const QByteArray settingsBefore = ReadAll(Settings::fileName());
    struct Case
    {
        QString name;
        QString message;
    };
    // Refused names are blank, a name containing "=", "[" or "]", and a name already defined.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("属性名称不能为空。")},
        {QStringLiteral("a=b"), QStringLiteral("工程属性的名称不正确。")},
        {QStringLiteral("[x"), QStringLiteral("工程属性的名称不正确。")},
        {QStringLiteral("a]b"), QStringLiteral("工程属性的名称不正确。")},
        {QStringLiteral("施工单位"), QStringLiteral("属性\"施工单位\"已经存在。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& add = dynamic_cast<TformAddProjectProperty&>(dialog);
            EXPECT_EQ(add.windowTitle(), QStringLiteral("增加属性名称"));
            add.lbledtPropertyName->setText(c.name);
            // The answer for the refusal box is queued inside the handler, before the OK click
            // that opens it.
            expectBox(prompt, c.message, ok);
            ScriptedPrompt::click(dialog, ok);
            // After a refusal, the add dialog stays open and is left with Cancel.
            EXPECT_TRUE(dialog.isVisible());
            return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
        });
        frame.actionAdd->trigger();
    }
    EXPECT_EQ(ReadAll(Settings::fileName()), settingsBefore);
    EXPECT_EQ(frame.RowCount(), 3);

    // A project-only property with a list, then a global free-text one.
    const auto add = [&](const QString& name, bool useList, bool onlyHere) {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TformAddProjectProperty&>(dialog);
            form.lbledtPropertyName->setText(name);
            if (form.chkUseDropDown->isChecked() != useList)
                form.chkUseDropDown->click();
            form.chkApplyOnlyCurrentProject->setChecked(onlyHere);
            return ScriptedPrompt::click(dialog, ok);
        });
        frame.actionAdd->trigger();
    };
    add(QStringLiteral("仅本工程"), true, true);
    add(QStringLiteral("全局"), false, false);
    EXPECT_EQ(rows(frame).mid(3),
              QStringList({QStringLiteral("仅本工程=|一建,二建"), QStringLiteral("全局=")}));
    // A project-only property gets a row but no global definition. A global free-text one is
    // defined with an empty list name.
    EXPECT_FALSE(PropertyDefinitions::IsDefined(QStringLiteral("仅本工程")));
    EXPECT_EQ(PropertyDefinitions::Find(QStringLiteral("全局")), QString());
    // The same name again, now a row of the editor, is refused too.
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& dialog) {
        dynamic_cast<TformAddProjectProperty&>(dialog).lbledtPropertyName->setText(
            QStringLiteral("仅本工程"));
        expectBox(prompt, QStringLiteral("属性\"仅本工程\"已经存在。"), ok);
        ScriptedPrompt::click(dialog, ok);
        return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
    });
    frame.actionAdd->trigger();
}

TEST_F(ProjectProperties, DeleteAsksPerKindAndRenameKeepsTheDefinition)
{
    ProjectFile* project = createProject(QStringLiteral("甲"));
    ASSERT_TRUE(project);
    project->SetProperties({QStringLiteral("=无名"), QStringLiteral("自定=1"),
                            QStringLiteral("施工单位=一建"), QStringLiteral("监理=x")});
    TformProjectPropertySet set;
    TframeProjProp& frame = *set.frmProjProp;
    set.LoadProjectProperties(*project);
    QTableWidget* grid = frame.vlstedtProjectProp;
    {
        ScriptedPrompt prompt;
        // Nameless row: no question. Project-only: one. Global: two; No keeps the key.
        grid->setCurrentCell(0, 0);
        frame.actionDelete->trigger();
        // Each answer is queued before the trigger that opens its box. A project-only row asks
        // once; a defined one asks again whether other projects should drop it.
        expectBox(prompt, QStringLiteral("确实删除属性自定？"), yes);
        grid->setCurrentCell(0, 0);
        frame.actionDelete->trigger();
        expectBox(prompt, QStringLiteral("确实删除属性施工单位？"), no);
        grid->setCurrentCell(0, 0);
        frame.actionDelete->trigger();
        expectBox(prompt, QStringLiteral("确实删除属性施工单位？"), yes);
        expectBox(prompt, QStringLiteral("其他工程也不再使用这个属性？"), no);
        // Yes then No removes the row but keeps the global definition.
        frame.actionDelete->trigger();
    }
    EXPECT_EQ(rows(frame), QStringList({QStringLiteral("监理=x|")}));
    EXPECT_TRUE(PropertyDefinitions::IsDefined(QStringLiteral("施工单位")));
    {
        ScriptedPrompt prompt;
        grid->setCurrentCell(0, 0);
        // Yes to both questions also removes the definition from the settings.
        expectBox(prompt, QStringLiteral("确实删除属性监理？"), yes);
        expectBox(prompt, QStringLiteral("其他工程也不再使用这个属性？"), yes);
        frame.actionDelete->trigger();
    }
    EXPECT_FALSE(PropertyDefinitions::IsDefined(QStringLiteral("监理")));
    // Cancel: the project keeps its rows; the removed definition stays removed.
    EXPECT_EQ(project->Properties().size(), 4);

    TformProjectPropertySet again;
    project->SetProperties({QStringLiteral("施工单位=一建"), QStringLiteral("自定=1")});
    again.LoadProjectProperties(*project);
    TframeProjProp& f = *again.frmProjProp;
    f.vlstedtProjectProp->setCurrentCell(0, 0);
    struct Case
    {
        QString name;
        QString message; // empty: renamed
    };
    // Empty and "=" names and another row's name are refused. Renaming a row to its own name is
    // allowed and shows no box.
    const Case cases[] = {
        {QString(), QStringLiteral("工程属性的名称不正确。")},
        {QStringLiteral("a=b"), QStringLiteral("工程属性的名称不正确。")},
        {QStringLiteral("自定"), QStringLiteral("属性\"自定\"已经存在。")},
        {QStringLiteral("施工单位"), QString()},
        {QStringLiteral("承包单位"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ScriptedPrompt prompt;
        // Each rename is answered through the input question that the modify action opens.
        answerInput(prompt, c.name);
        if (!c.message.isEmpty())
            expectBox(prompt, c.message, ok);
        f.actionModify->trigger();
    }
    // The renamed row keeps its value and pick list. The old definition is left unchanged, and the
    // new name is not defined.
    EXPECT_EQ(rows(f),
              QStringList({QStringLiteral("承包单位=一建|一建,二建"), QStringLiteral("自定=1")}));
    EXPECT_EQ(PropertyDefinitions::Find(QStringLiteral("施工单位")), QStringLiteral("单位"));
    EXPECT_FALSE(PropertyDefinitions::IsDefined(QStringLiteral("承包单位")));
}

TEST_F(ProjectProperties, LeavingARowOffersItsValueToAList)
{
    ProjectFile* project = createProject(QStringLiteral("甲"));
    ASSERT_TRUE(project);
    project->SetProperties({QStringLiteral("工程名称=甲"), QStringLiteral("施工单位=三建"),
                            QStringLiteral("监理="), QStringLiteral("自定=a;b")});
    TformProjectPropertySet set;
    set.LoadProjectProperties(*project);
    TframeProjProp& frame = *set.frmProjProp;
    QTableWidget* grid = frame.vlstedtProjectProp;
    // Starting in the value column of the first row. Moving the current cell away from a row is
    // what triggers the offer.
    grid->setCurrentCell(0, 1);
    {
        // Free text, asked every time: No, then Yes with a list picked.
        ScriptedPrompt prompt;
        // A free-text value is offered every time the row is left: No here, then Yes the next
        // time.
        expectBox(prompt, QStringLiteral("是否将\"甲\"加入列表？"), no);
        grid->setCurrentCell(2, 1);
        grid->setCurrentCell(0, 1);
        expectBox(prompt, QStringLiteral("是否将\"甲\"加入列表？"), yes);
        prompt.onDialog([](QDialog& dialog) {
            auto& select = dynamic_cast<TformSelectDropDownList&>(dialog);
            EXPECT_EQ(select.windowTitle(), QStringLiteral("选择下拉列表类型"));
            // After Yes, the user picks which list receives the value.
            select.cbbDropDownList->setCurrentText(QStringLiteral("人名"));
            return ScriptedPrompt::click(dialog, ok);
        });
        grid->setCurrentCell(2, 1);
    }
    // The row and the row sharing the list get it; the definition now names the list.
    EXPECT_EQ(rows(frame).mid(0, 3),
              QStringList({QStringLiteral("工程名称=甲|甲"),
                           QStringLiteral("施工单位=三建|一建,二建"), QStringLiteral("监理=|甲")}));
    EXPECT_EQ(PropertyDefinitions::Find(QStringLiteral("工程名称")), QStringLiteral("人名"));
    EXPECT_EQ(CustomDropDownList().Items(QStringLiteral("人名")),
              QStringList({QStringLiteral("甲")}));
    {
        // An empty value asks nothing; a pick-list value not in the list is added at once.
        ScriptedPrompt prompt;
        // Leaving the empty "监理" row asks nothing, so no answer is queued for it.
        grid->setCurrentCell(1, 1);
        // Leaving the "施工单位" row offers "三建", which is not yet in its list.
        expectBox(prompt, QStringLiteral("是否将\"三建\"加入列表？"), yes);
        grid->setCurrentCell(3, 1);
        // A value with "=" could not come back from a list and is not offered.
        frame.SetRowValue(3, QStringLiteral("x=y"));
        grid->setCurrentCell(1, 1);
    }
    // The accepted value is appended after the existing items, and the row's pick list is
    // refreshed to match.
    EXPECT_EQ(
        CustomDropDownList().Items(QStringLiteral("单位")),
        QStringList({QStringLiteral("一建"), QStringLiteral("二建"), QStringLiteral("三建")}));
    EXPECT_EQ(frame.PickList(1), CustomDropDownList().Items(QStringLiteral("单位")));
}

TEST_F(ProjectProperties, ProjectOnlyPickListValueGoesToAListNamedAfterIt)
{
    TformProjectProperty page;
    TframeProjProp& frame = *page.frmProjProp;
    {
        // A project-only property is added on a page without loaded definitions, and a value is
        // typed into it.
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto& form = dynamic_cast<TformAddProjectProperty&>(dialog);
            form.lbledtPropertyName->setText(QStringLiteral("材料"));
            form.chkApplyOnlyCurrentProject->setChecked(true);
            return ScriptedPrompt::click(dialog, ok);
        });
        frame.actionAdd->trigger();
        frame.SetRowValue(0, QStringLiteral("钢筋"));
    }
    ScriptedPrompt prompt;
    expectBox(prompt, QStringLiteral("是否将\"钢筋\"加入列表？"), yes);
    frame.vlstedtProjectProp->setCurrentCell(0, 1);
    // Clearing the current cell also counts as leaving the row. With the answer Yes, the value
    // goes into a list named after the property.
    frame.vlstedtProjectProp->setCurrentCell(-1, -1);
    EXPECT_EQ(CustomDropDownList().Items(QStringLiteral("材料")),
              QStringList({QStringLiteral("钢筋")}));
}

TEST_F(ProjectProperties, ExportAndImportWithChineseNames)
{
    ProjectFile* project = createProject(QStringLiteral("甲"));
    ASSERT_TRUE(project);
    project->SetProperties({QStringLiteral("工程名称=滨江花园"), QStringLiteral("施工单位=一建"),
                            QStringLiteral("=无名")});
    TformProjectPropertySet set;
    set.LoadProjectProperties(*project);
    TframeProjProp& frame = *set.frmProjProp;
    QTemporaryDir folder;
    // The chosen name has no extension, and export appends ".prp".
    const QString target = folder.filePath(QStringLiteral("工程属性"));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        expectBox(prompt, QStringLiteral("成功导出属性定义和属性值。"), ok);
        QTest::mouseClick(frame.toolbtnExport, Qt::LeftButton);
        EXPECT_EQ(prompt.fileRequests.value(0).title, QStringLiteral("选择导出的文件名"));
        EXPECT_EQ(prompt.fileRequests.value(0).filter,
                  QStringLiteral("工程属性输出文件(*.prp)|*.prp|所有文件(*.*)|*.*"));
    }
    // The export lists every definition, including "监理", which has no row here, and then the named
    // rows' values. The nameless row is not written. The file is GBK with CRLF lines.
    EXPECT_EQ(ReadAll(target + QStringLiteral(".prp")),
              gbk(QStringLiteral("[可用类型]\r\n工程名称=\r\n施工单位=单位\r\n监理=人名\r\n"
                                 "[Properties]\r\n工程名称=滨江花园\r\n施工单位=一建\r\n")));

    const QString source = folder.filePath(QStringLiteral("导入.txt"));
    // The import tries to rebind two definitions, add a new one, and set a value for a row that
    // does not exist.
    ASSERT_TRUE(
        WriteAll(source, gbk(QStringLiteral("[可用类型]\r\n工程名称=人名\r\n施工单位=人名\r\n"
                                            "新定义=单位\r\n[Properties]\r\n施工单位=二建\r\n"
                                            "不是行=1\r\n"))));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(source);
        QTest::mouseClick(frame.toolbtnImport, Qt::LeftButton);
        EXPECT_EQ(prompt.fileRequests.value(0).title, QStringLiteral("选择导入的文件"));
    }
    // Only a definition with a list is replaced; values go to existing rows only.
    EXPECT_EQ(PropertyDefinitions::Find(QStringLiteral("工程名称")), QString());
    EXPECT_EQ(PropertyDefinitions::Find(QStringLiteral("施工单位")), QStringLiteral("人名"));
    EXPECT_FALSE(PropertyDefinitions::IsDefined(QStringLiteral("新定义")));
    // Lines omits the nameless row, which is still one of the three rows. "不是行" added no row.
    EXPECT_EQ(frame.Lines(),
              QStringList({QStringLiteral("工程名称=滨江花园"), QStringLiteral("施工单位=二建")}));
    EXPECT_EQ(frame.RowCount(), 3);
    // Cancel after the import: the project keeps its values.
    EXPECT_EQ(project->GetProperty(QStringLiteral("施工单位")), QStringLiteral("一建"));

    // An unreadable file changes nothing.
    ScriptedPrompt prompt;
    // Importing a file that does not exist reports a message beginning "导入文件失败:", and
    // answerMessage captures its text.
    prompt.answerFile(folder.filePath(QStringLiteral("没有.prp")));
    QString shown;
    answerMessage(prompt, shown);
    QTest::mouseClick(frame.toolbtnImport, Qt::LeftButton);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("导入文件失败:")));
}

} // namespace
