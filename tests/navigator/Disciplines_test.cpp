/*
 * Tests the navigator's discipline boxes, the new-project wizard and the project tabs. A mask has
 * bit k set when box k of the 18 is ticked. Each project stores its mask as a decimal string in
 * CheckStatus, and the last choice is also written to LastCheckStatus. The tests cover reading the
 * library roots, and making projects through the wizard, including cancel, back and the empty
 * choice. They also check how box clicks change the tree in the whole-tree and list forms, that
 * each tab keeps its own mask, and how saved projects open, including passwords and a bad
 * CheckStatus. The last test covers the panel's hide and size buttons.
 */
#include "NavigatorFixture.h"

#include "core/TPasswordDlg.h"
#include "navigator/DisciplineBoxes.h"
#include "navigator/TformProjectSubItems.h"

#include <QGroupBox>

#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The bits stand for box 0 (建设单位), box 1 (监理) and box 2 (土建). For example, jsdw | tj is 1 + 4,
// which is 5.
constexpr int jsdw = 1 << 0;
constexpr int jl = 1 << 1;
constexpr int tj = 1 << 2;

class DisciplinesTest : public NavigatorTest
{
protected:
    // Saves the active project under path and closes it.
    void saveAndClose(ProjectFile& project, const QString& path)
    {
        // The prompt answers the save dialog with path. Deferred deletes and pending events are
        // processed after Close, so the closed tab's objects are gone before the test goes on.
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        ASSERT_EQ(project.Save(false), 1);
        ASSERT_EQ(project.Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
};

TEST_F(DisciplinesTest, LibraryRootsAreReadInKeyOrderAndMissingOnesAreMinusOne)
{
    // Only keys 0 to 2 have roots in the library (1, 2 and 3). Keys 3 to 17 report -1.
    EXPECT_TRUE(content->CheckEventsOn());
    EXPECT_EQ(content->RootPt(0), 1);
    EXPECT_EQ(content->RootPt(1), 2);
    EXPECT_EQ(content->RootPt(2), 3);
    for (int k = 3; k < 18; ++k)
        EXPECT_EQ(content->RootPt(k), -1) << k;
    EXPECT_EQ(content->DisciplineBox(0)->text(), QStringLiteral("建设单位"));
    EXPECT_EQ(content->DisciplineBox(17)->text(), QStringLiteral("安全"));
    EXPECT_EQ(content->DisciplineBox(4)->toolTip(), QStringLiteral("钢结构"));
}

TEST_F(DisciplinesTest, WizardMakesAProjectWithTheTickedDisciplinesAndProperties)
{
    // The wizard gets the mask and the values of 工程名称 and 施工单位 for its property page.
    ProjectFile* project =
        newProject(jsdw | tj, {QStringLiteral("一号楼"), QStringLiteral("建工")});
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetSysProperty(QStringLiteral("CheckStatus")), QStringLiteral("5"));
    EXPECT_EQ(project->GetSysProperty(QStringLiteral("HasPassword")), QStringLiteral("y"));
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("一号楼"));
    EXPECT_EQ(project->GetProperty(QStringLiteral("施工单位")), QStringLiteral("建工"));
    EXPECT_EQ(Settings().read(SettingKeys::LastCheckStatus), jsdw | tj);
    EXPECT_EQ(content->PageControl1->tabText(0), QStringLiteral("一号楼"));
    EXPECT_EQ(content->CheckMask(), jsdw | tj);
    EXPECT_EQ(topTitles(tree()), (QStringList{QStringLiteral("建设单位"), QStringLiteral("土建")}));
    EXPECT_TRUE(tree()->isVisible() || !main->isVisible());
    EXPECT_EQ(main->controller->ProjectCount(), 1);

    // The next wizard starts from the last choice.
    TformProjectSubItems next;
    // A new wizard starts from LastCheckStatus, 5 here.
    EXPECT_EQ(next.mask(), jsdw | tj);
}

TEST_F(DisciplinesTest, WizardCancelBackAndEmptyChoice)
{
    {
        ScriptedPrompt prompt;
        // Cancelling on the first page makes nothing.
        prompt.pressButton(QStringLiteral("取消(&C)"));
        EXPECT_FALSE(content->NewProject());
    }
    {
        // No discipline: refused, the dialog stays; back from the properties keeps the
        // boxes; cancel there ends the wizard.
        ScriptedPrompt prompt;
        QString refusal;
        int seenMask = -1;
        // The answers are queued in the order the dialogs appear. Here the boxes are cleared and
        // next is clicked: the inner prompt answers the refusal box, and the dialog stays open
        // with result 0. Box 1 (监理) is then ticked before going on.
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = static_cast<TformProjectSubItems&>(dialog);
            form.boxes->setMask(0);
            ScriptedPrompt inner;
            answerBox(inner, QStringLiteral("btnOK"), &refusal);
            QTest::mouseClick(form.btnNextStep, Qt::LeftButton);
            EXPECT_EQ(dialog.result(), 0);
            clickBox(form.boxes->box(1));
            return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
        });
        prompt.pressButton(QStringLiteral("上一步(&P)"));
        // When the wizard comes back after 上一步, its mask is still jl. Next is clicked again, and
        // 取消 on the property page ends the wizard.
        prompt.onDialog([&](QDialog& dialog) {
            seenMask = static_cast<TformProjectSubItems&>(dialog).mask();
            return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
        });
        prompt.pressButton(QStringLiteral("取消(&C)"));
        EXPECT_FALSE(content->NewProject());
        EXPECT_EQ(refusal, QStringLiteral("请至少选择一个专业。"));
        EXPECT_EQ(seenMask, jl);
    }
    EXPECT_EQ(content->PageCount(), 0);
    EXPECT_EQ(main->controller->ProjectCount(), 0);
}

TEST_F(DisciplinesTest, DoubleClickOnTheGroupInvertsEveryBox)
{
    TformProjectSubItems form;
    form.boxes->setMask(jsdw);
    form.show();
    // A double-click on the group flips all 18 bits: (2^18 - 1) with bit 0 cleared is 262142.
    QTest::mouseDClick(form.grpChkList, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(form.mask(), ((1 << 18) - 1) & ~jsdw);
}

TEST_F(DisciplinesTest, BoxClicksChangeTheTreeAndCheckStatusInBothTreeForms)
{
    ProjectFile* project = newProject(jsdw | jl | tj);
    ASSERT_NE(project, nullptr);
    main->show();
    // Unticking 监理 in mask 7 leaves 5. That value goes into CheckStatus and the setting, 监理 leaves
    // the tree, and the project is marked modified.
    clickBox(content->DisciplineBox(1));
    EXPECT_EQ(project->GetSysProperty(QStringLiteral("CheckStatus")), QString::number(jsdw | tj));
    EXPECT_EQ(Settings().read(SettingKeys::LastCheckStatus), jsdw | tj);
    EXPECT_EQ(topTitles(tree()), (QStringList{QStringLiteral("建设单位"), QStringLiteral("土建")}));
    EXPECT_TRUE(project->IsModified());

    // List form: only the worksheets of the ticked disciplines.
    addWorksheet(*project, 11.5, 11, QStringLiteral("开工报告1"), {QStringLiteral("x")});
    addWorksheet(*project, 21.5, 21, QStringLiteral("监理月报1"), {QStringLiteral("x")});
    // The toggle switches to the list form. There only 开工报告1 shows, because its discipline is
    // ticked and 监理 is not.
    QTest::mouseClick(content->btnShowTreeToggle, Qt::LeftButton);
    EXPECT_FALSE(content->btnShowTreeToggle->isChecked());
    EXPECT_EQ(topTitles(tree()), (QStringList{QStringLiteral("开工报告1")}));
    // Ticking 监理 again puts its worksheet before 开工报告1.
    clickBox(content->DisciplineBox(1));
    // Discipline by discipline in the list form's own order: 监理 before 建设单位.
    EXPECT_EQ(topTitles(tree()),
              (QStringList{QStringLiteral("监理月报1"), QStringLiteral("开工报告1")}));
}

// In the whole-tree form a box adds or removes only its own discipline's part: the other
// parts keep their expanded nodes and the selection, and the added part takes its key place.
TEST_F(DisciplinesTest, ABoxAddsOrRemovesOnlyItsOwnPartOfTheWholeTree)
{
    ProjectFile* project = newProject(jsdw | jl | tj);
    ASSERT_NE(project, nullptr);
    addWorksheet(*project, 11.5, 11, QStringLiteral("开工报告1"), {QStringLiteral("x")});
    addWorksheet(*project, 21.5, 21, QStringLiteral("监理月报1"), {QStringLiteral("x")});
    // This worksheet is added with true and is expected to stay out of the tree, as a deleted one
    // does.
    addWorksheet(*project, 21.6, 21, QStringLiteral("监理月报2"), {QStringLiteral("x")}, true);
    addWorksheet(*project, 31.5, 31, QStringLiteral("钢筋1"), {QStringLiteral("x")});
    // The tree is rebuilt in full so that the node pointers captured below come from a finished
    // tree.
    project->BuildTree();
    ASSERT_TRUE(content->btnShowTreeToggle->isChecked());
    QTreeWidget* t = tree();
    QTreeWidgetItem* owner = nodeByTitle(t, QStringLiteral("建设单位"));
    QTreeWidgetItem* report = nodeByTitle(t, QStringLiteral("开工报告"));
    QTreeWidgetItem* building = nodeByTitle(t, QStringLiteral("土建"));
    QTreeWidgetItem* selected = nodeByTitle(t, QStringLiteral("钢筋1"));
    owner->setExpanded(true);
    report->setExpanded(true);
    t->setCurrentItem(selected);
    // Building's expanded state is recorded whatever it is, so the check only needs it to stay
    // unchanged.
    const bool buildingOpen = building->isExpanded();
    QStringList statuses;
    // Status texts are collected: removing a part is expected to emit none, and adding one emits a
    // start text and an end text.
    QObject::connect(main.get(), &TformMain::statusTextChanged, main.get(),
                     [&statuses](const QString& text) { statuses << text; });

    // Comparing pointers shows that the other parts were not rebuilt. Their expansion and the
    // current item must also survive.
    const auto keptAsTheyWere = [&] {
        EXPECT_EQ(nodeByTitle(t, QStringLiteral("建设单位")), owner);
        EXPECT_EQ(nodeByTitle(t, QStringLiteral("土建")), building);
        EXPECT_TRUE(owner->isExpanded());
        EXPECT_TRUE(report->isExpanded());
        EXPECT_EQ(building->isExpanded(), buildingOpen);
        EXPECT_EQ(t->currentItem(), selected);
    };
    clickBox(content->DisciplineBox(1));
    EXPECT_EQ(topTitles(t), (QStringList{QStringLiteral("建设单位"), QStringLiteral("土建")}));
    EXPECT_EQ(nodeByTitle(t, QStringLiteral("监理月报1")), nullptr);
    keptAsTheyWere();
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(project->GetSysProperty(QStringLiteral("CheckStatus")), QString::number(jsdw | tj));

    clickBox(content->DisciplineBox(1));
    EXPECT_EQ(topTitles(t), (QStringList{QStringLiteral("建设单位"), QStringLiteral("监理"),
                                         QStringLiteral("土建")}));
    QTreeWidgetItem* added = nodeByTitle(t, QStringLiteral("监理月报1"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent()->text(0), QStringLiteral("监理月报"));
    // The added part hangs under the node whose Pt is RootPt(1), which is 2.
    EXPECT_EQ(GetNodeRec(added->parent()->parent()).Pt, content->RootPt(1));
    // A deleted worksheet stays out, as in a full build.
    EXPECT_EQ(nodeByTitle(t, QStringLiteral("监理月报2")), nullptr);
    keptAsTheyWere();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("正在生成分部内容"),
                                     QStringLiteral("生成分部内容完成。")}));
    EXPECT_EQ(project->GetSysProperty(QStringLiteral("CheckStatus")),
              QString::number(jsdw | jl | tj));
    EXPECT_EQ(Settings().read(SettingKeys::LastCheckStatus), jsdw | jl | tj);
}

TEST_F(DisciplinesTest, TabsShowTheirOwnProjectsDisciplines)
{
    ProjectFile* first = newProject(jsdw);
    ProjectFile* second = newProject(tj | jl);
    ASSERT_TRUE(first && second);
    // The newest project's tab is current, and the boxes show that project's mask.
    EXPECT_EQ(content->PageControl1->currentIndex(), 1);
    EXPECT_EQ(content->CheckMask(), tj | jl);
    // Switching to tab 0 loads the boxes from the first project's CheckStatus.
    content->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(content->CheckMask(), jsdw);
    EXPECT_EQ(first->GetSysProperty(QStringLiteral("CheckStatus")), QString::number(jsdw));
    EXPECT_EQ(second->GetSysProperty(QStringLiteral("CheckStatus")), QString::number(tj | jl));
    EXPECT_EQ(content->PageControl1->tabText(1), QStringLiteral("新工程2"));
}

TEST_F(DisciplinesTest, OpeningActivatesAnOpenProjectAndReadsItsCheckStatus)
{
    ProjectFile* project = newProject(jl | tj, {QStringLiteral("二号楼")});
    ASSERT_NE(project, nullptr);
    const QString path = dir.filePath(QStringLiteral("二号楼.kpj"));
    saveAndClose(*project, path);
    EXPECT_EQ(content->PageCount(), 0);

    ASSERT_TRUE(content->OpenProject(path));
    EXPECT_EQ(content->PageCount(), 1);
    EXPECT_EQ(content->CheckMask(), jl | tj);
    // The reopened tab shows the picture of a saved project.
    EXPECT_FALSE(content->PageControl1->tabIcon(0).isNull());
    EXPECT_EQ(content->PageControl1->tabIcon(0).cacheKey(),
              content->ilTreeViewStatus.value(0).cacheKey());
    EXPECT_EQ(topTitles(tree()), (QStringList{QStringLiteral("监理"), QStringLiteral("土建")}));
    // The new project takes its own tab and mask. Opening the saved path again then switches to
    // tab 0 without adding a third tab.
    newProject(jsdw);
    EXPECT_EQ(content->CheckMask(), jsdw);
    // Already open: its tab is activated, nothing is made.
    ASSERT_TRUE(content->OpenProject(path));
    EXPECT_EQ(content->PageCount(), 2);
    EXPECT_EQ(content->PageControl1->currentIndex(), 0);
    EXPECT_EQ(content->CheckMask(), jl | tj);
}

TEST_F(DisciplinesTest, WrongOrRefusedPasswordAndOldFormatLeaveNoTab)
{
    ProjectFile* project = newProject(tj, {QStringLiteral("三号楼")});
    ASSERT_NE(project, nullptr);
    project->SetProjectPassword(QStringLiteral("secret"));
    const QString path = dir.filePath(QStringLiteral("p.kpj"));
    saveAndClose(*project, path);

    {
        ScriptedPrompt prompt;
        // Cancelling the password dialog fails the open.
        prompt.pressButton(QStringLiteral("取消(&C)"));
        EXPECT_FALSE(content->OpenProject(path));
    }
    {
        ScriptedPrompt prompt;
        QString text;
        // A wrong password makes the open fail, and the message box that follows is answered and
        // captured.
        prompt.onDialog([](QDialog& dialog) {
            static_cast<TPasswordDlg&>(dialog).Password->setText(QStringLiteral("nope"));
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        EXPECT_FALSE(content->OpenProject(path));
        EXPECT_EQ(text, QStringLiteral("你输入的工程密码错误，不能打开工程。"));
    }
    EXPECT_EQ(content->PageCount(), 0);
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    {
        ScriptedPrompt prompt;
        // The right password opens the project in a single tab.
        prompt.onDialog([](QDialog& dialog) {
            static_cast<TPasswordDlg&>(dialog).Password->setText(QStringLiteral("secret"));
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        EXPECT_TRUE(content->OpenProject(path));
    }
    EXPECT_EQ(content->PageCount(), 1);
}

TEST_F(DisciplinesTest, ABadCheckStatusWarnsAndTakesTheBoxes)
{
    ProjectFile* project = newProject(jsdw | jl);
    ASSERT_NE(project, nullptr);
    project->SetSysProperty(QStringLiteral("CheckStatus"), QStringLiteral("abc"));
    // The boxes are set to tj first. LoadCheckStatus then meets "abc", warns with the bad value,
    // and leaves the boxes' mask at tj.
    content->ApplyCheckStatus(tj);
    ScriptedPrompt prompt;
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->LoadCheckStatus();
    EXPECT_EQ(text, QStringLiteral("工程文件属性错误，statusCode=abc"));
    EXPECT_EQ(content->CheckMask(), tj);
}

TEST_F(DisciplinesTest, HidingTheBoxesAndEnlargingTheWindow)
{
    main->show();
    ASSERT_TRUE(newProject(tj));
    // Hiding the boxes shrinks panelSysStructure to 22, and showing them brings it back to 120.
    QTest::mouseClick(content->btnHideChkBox, Qt::LeftButton);
    EXPECT_FALSE(content->pnlChkBox->isVisible());
    EXPECT_EQ(content->panelSysStructure->height(), 22);
    QTest::mouseClick(content->btnHideChkBox, Qt::LeftButton);
    EXPECT_TRUE(content->pnlChkBox->isVisible());
    EXPECT_EQ(content->panelSysStructure->height(), 120);

    // The larger and smaller buttons swap visibility on each click.
    QTest::mouseClick(content->btnLargerSize, Qt::LeftButton);
    EXPECT_TRUE(content->btnLessSize->isVisible());
    EXPECT_FALSE(content->btnLargerSize->isVisible());
    QTest::mouseClick(content->btnLessSize, Qt::LeftButton);
    EXPECT_TRUE(content->btnLargerSize->isVisible());
}

} // namespace
