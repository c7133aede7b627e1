// Pictures of the tree's print selection, a two-document print preview and the contents of
// 土建 from the installed library, for a person to check.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/CellFilePassword.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "navigator/TformContentList.h"
#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPreviewDialog.h"
#include "platform/cellprint/CellPrintJob.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Joins name onto the test output directory, so every picture this test saves lands in one place
// where a person can look at it.
QString shot(const QString& name)
{
    return QDir(TestEnvironment::outputDir()).filePath(name);
}

using TreeScreenshots = ProgramTest;

TEST_F(TreeScreenshots, SelectionPreviewAndContents)
{
    TformContent* content = program->content;
    ASSERT_TRUE(newProject(*content, tj));
    ProjectFile* project = content->ActiveProject();
    QTreeWidget* tree = project->TreeView();
    tree->expandAll();
    QTreeWidgetItem* civil =
        tree->findItems(QStringLiteral("土建"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(civil, nullptr);

    // The print selection is filled from the project's table, starting at the 土建 node's key.
    // Checking the whole 02_主体结构 subtree means the picture shows ticked boxes on a branch and on
    // its children.
    TformPrintSelect select(content->ilTreeViewStatus);
    select.FillTree(*project->table, GetNodeRec(civil).Pt, false);
    select.tvProjectDocs->expandToDepth(1);
    QTreeWidgetItem* main2 =
        select.tvProjectDocs
            ->findItems(QStringLiteral("02_主体结构"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    ASSERT_NE(main2, nullptr);
    TreeChecks::SetSubtreeChecked(main2, true);
    select.show();
    EXPECT_TRUE(select.grab().save(shot(QStringLiteral("print-select.png"))));

    // Two library forms in one job, each in its own setup.
    std::vector<CellPrintJob::Document> documents;
    // Each library form is opened with the built-in password. OpenFile must return 1 before the
    // document joins the job. Every sheet of each form is printed, and each document keeps its own
    // page setup.
    for (const QString& file : {QStringLiteral("tj_tb3"), QStringLiteral("tj_tb1")}) {
        auto doc = std::make_shared<CellDocument>();
        ASSERT_EQ(doc->OpenFile(TestEnvironment::programDir() + QStringLiteral("/lib/") + file +
                                    QStringLiteral(".cll"),
                                GetBuiltInCellPassword()),
                  1);
        documents.push_back(CellPrintJob::documentOf(doc, CellPrintScope::allSheets()));
    }
    CellPrintJob job(std::move(documents));
    CellPreviewDialog preview(job);
    preview.resize(1000, 760);
    preview.show();
    preview.preview()->setViewMode(QPrintPreviewWidget::AllPagesView);
    preview.preview()->fitInView();
    // Two pages in one preview means both documents' pages are counted in the same job, not only
    // the first document's.
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_TRUE(preview.grab().save(shot(QStringLiteral("print-preview-two.png"))));

    // The contents list is built for the 土建 node. The loop then looks down column 3 of sheet 0, in
    // every row, for the trimmed title 统表1 of the division summary.
    TformContentList contents;
    ASSERT_TRUE(contents.LoadContents(civil, true));
    contents.show();
    EXPECT_TRUE(contents.grab().save(shot(QStringLiteral("contents-tj.png"))));
    const CellDocument& doc = *contents.cellContentList->document();
    bool summaryTitle = false;
    for (int r = 0; r < doc.GetRows(0); ++r)
        summaryTitle |= doc.GetCellString(3, r, 0).trimmed() == QStringLiteral("统表1");
    EXPECT_TRUE(summaryTitle);
}

} // namespace
