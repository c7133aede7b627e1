#include "worksheet/ReferenceContents.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "core/Settings.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/TformCellRefFields.h"

#include <QCheckBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ButtonText::cancel;
using ButtonText::ok;
using ButtonText::yes;

// A heading row: three merged read-only label cells, a merged value area after them; a
// second label with a line break, its value cell empty.
void fillSheet(CellDocument& doc)
{
    doc.SetCols(8, 0);
    doc.SetRows(4, 0);
    doc.MergeCells(0, 0, 2, 0, 0);
    doc.SetCellString(0, 0, 0, QStringLiteral("工程 名称"));
    doc.MergeCells(3, 0, 5, 0, 0);
    doc.SetCellString(3, 0, 0, QStringLiteral("滨江 花园\r\n二期"));
    doc.SetCellString(0, 1, 0, QStringLiteral("施工\r\n单位"));
    for (int c = 0; c < 3; ++c)
        doc.SetCellInput(c, 0, 0, 5);
    doc.SetCellInput(0, 1, 0, 5);
    // A read-only cell without text is no label.
    doc.SetCellInput(4, 3, 0, 5);
    // Not a label: its right neighbour is read-only too.
    doc.SetCellString(6, 2, 0, QStringLiteral("备注"));
    doc.SetCellInput(6, 2, 0, 5);
    doc.SetCellInput(7, 2, 0, 5);
}

TEST(ReferenceContents, CollectsLabelsAndTheirValues)
{
    CellDocument doc;
    fillSheet(doc);
    QStringList list = {QStringLiteral("施工单位=旧值"), QStringLiteral("监理=某公司")};
    ReferenceContents::Collect(doc, 0, 0, 0, 7, 3, list);
    // The known name without a value goes; the new one is appended.
    EXPECT_EQ(list, QStringList(
                        {QStringLiteral("监理=某公司"), QStringLiteral("工程名称=滨江花园二期")}));
    doc.SetCellString(3, 0, 0, QStringLiteral("滨江三期"));
    doc.SetCellString(1, 1, 0, QStringLiteral("一建"));
    ReferenceContents::Collect(doc, 0, 0, 0, 7, 3, list);
    EXPECT_EQ(list, QStringList({QStringLiteral("监理=某公司"), QStringLiteral("工程名称=滨江三期"),
                                 QStringLiteral("施工单位=一建")}));
    // An empty value is never kept: the same area collected again changes nothing.
    doc.SetCellString(1, 1, 0, QString());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList fresh;
        ReferenceContents::Collect(doc, 0, 0, 1, 0, 1, fresh);
        EXPECT_EQ(fresh, QStringList());
        ReferenceContents::Collect(doc, 0, 0, 0, 7, 3, list);
        EXPECT_EQ(list, QStringList(
                            {QStringLiteral("监理=某公司"), QStringLiteral("工程名称=滨江三期")}));
    }
}

// Labels the settings file cannot keep as keys are not taken; the others are.
TEST(ReferenceContents, LeavesOutLabelsTheSettingsFileCannotKeep)
{
    CellDocument doc;
    doc.SetCols(2, 0);
    doc.SetRows(4, 0);
    const QString labels[] = {QStringLiteral("[分部]"), QStringLiteral(";备注"),
                              QStringLiteral("坍落度=mm"), QStringLiteral("部位")};
    for (int r = 0; r < 4; ++r) {
        doc.SetCellString(0, r, 0, labels[r]);
        doc.SetCellInput(0, r, 0, 5);
        doc.SetCellString(1, r, 0, QStringLiteral("值%1").arg(r));
    }
    QStringList list;
    ReferenceContents::Collect(doc, 0, 0, 0, 1, 3, list);
    ReferenceContents::Collect(doc, 0, 0, 0, 1, 3, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("部位=值3")});
}

TEST(TformCellRefFields, RowsDeleteClearAndRefuseWhatCannotBeStored)
{
    TformCellRefFields empty({});
    // Nothing to delete: nothing asked.
    {
        ScriptedPrompt prompt;
        empty.mnuDeleteRowClick();
        empty.mnuClearAllClick();
        EXPECT_EQ(prompt.dialogsShown, 0);
    }

    QStringList list = {QStringLiteral("工程名称=滨江"), QStringLiteral("监理=某公司"),
                        QStringLiteral("单位=一建")};
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& fields = static_cast<TformCellRefFields&>(dialog);
        EXPECT_EQ(fields.vleCellRefFields->rowCount(), 3);
        fields.vleCellRefFields->setCurrentCell(1, 0);
        ScriptedPrompt& inner = *static_cast<ScriptedPrompt*>(&Prompt::current());
        inner.pressButton(cancel);
        fields.mnuDeleteRowClick();
        EXPECT_EQ(fields.vleCellRefFields->rowCount(), 3);
        inner.onDialog([](QDialog& question) {
            EXPECT_TRUE(question.findChildren<QWidget*>().size() > 0);
            return ScriptedPrompt::click(question, yes);
        });
        fields.mnuDeleteRowClick();
        EXPECT_EQ(fields.vleCellRefFields->rowCount(), 2);
        fields.mnuAppendRowClick();
        fields.vleCellRefFields->setItem(2, 0, new QTableWidgetItem(QStringLiteral("[分部")));
        fields.vleCellRefFields->setItem(2, 1, new QTableWidgetItem(QStringLiteral("主体")));
        // A name the settings file cannot hold is refused, naming it.
        inner.pressButton(ok);
        ScriptedPrompt::click(dialog, ok);
        EXPECT_EQ(dialog.result(), 0);
        fields.vleCellRefFields->item(2, 0)->setText(QStringLiteral("分部"));
        fields.chkSaveWhenExit->setChecked(false);
        return ScriptedPrompt::click(dialog, ok);
    });
    TformCellRefFields::mnuCellRefFieldsClick(nullptr, list);
    EXPECT_EQ(list, QStringList({QStringLiteral("工程名称=滨江"), QStringLiteral("单位=一建"),
                                 QStringLiteral("分部=主体")}));
    EXPECT_FALSE(Settings().read(SettingKeys::SaveCellRefFields));

    // 清除全部 answered Yes, then OK, empties the list.
    prompt.onDialog([](QDialog& dialog) {
        auto& fields = static_cast<TformCellRefFields&>(dialog);
        static_cast<ScriptedPrompt*>(&Prompt::current())->pressButton(yes);
        fields.mnuClearAllClick();
        EXPECT_FALSE(fields.HasRows());
        return ScriptedPrompt::click(dialog, ok);
    });
    TformCellRefFields::mnuCellRefFieldsClick(nullptr, list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
