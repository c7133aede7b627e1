// Outside documents in a project made by 新建工程 from the installed library: a linked and
// an embedded document are added under the discipline's document folder, opened, saved
// with the project and opened again in a fresh program.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/NodeRec.h"
#include "navigator/TformLinkDoc.h"
#include "navigator/TformOLEDoc.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString folderTitle = QStringLiteral("外部文档");

// 引入文件 on the selected folder: the file chosen through 浏览, linked or embedded.
void addDocument(Program& program, const QString& path, bool embedded)
{
    ScriptedPrompt prompt;
    prompt.onDialog([embedded](QDialog& dialog) {
        auto& form = dynamic_cast<TformLinkDoc&>(dialog);
        QTest::mouseClick(form.btnBrowse, Qt::LeftButton);
        QRadioButton* way = embedded ? form.rbEmbed : form.rbLink;
        QTest::mouseClick(way, Qt::LeftButton, {}, QPoint(6, way->height() / 2));
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        return dialog.result();
    });
    prompt.answerFile(path);
    program.content->mnuLinkDoc->trigger();
}

// Opens the node titled title as a double click on it does.
TformOLEDoc* openByDoubleClick(Program& program, const QString& title)
{
    QTreeWidget* tree = program.tree();
    QTreeWidgetItem* node = findNode(tree, title);
    if (!node) {
        ADD_FAILURE() << "no node " << title.toStdString();
        return nullptr;
    }
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
    // What the view emits on a double click on the item.
    emit tree->itemDoubleClicked(node, 0);
    ProjectFile* project = program.content->ActiveProject();
    return project->Documents().empty()
               ? nullptr
               : qobject_cast<TformOLEDoc*>(project->Documents().back().data());
}

// The linked Word file goes to the desktop's application; the embedded text shows.
void expectBothOpen(Program& program, const QString& word, const QStringList& handedOver)
{
    TformOLEDoc* linked = openByDoubleClick(program, QStringLiteral("施工方案.doc"));
    ASSERT_NE(linked, nullptr);
    QTest::mouseClick(linked->btnOpen, Qt::LeftButton);
    EXPECT_EQ(handedOver, QStringList{word});
    TformOLEDoc* embedded = openByDoubleClick(program, QStringLiteral("会议纪要.txt"));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->memo->toPlainText(), QStringLiteral("第一次工地会议"));
}

using OutsideDocumentsInUse = ProgramTest;

} // namespace

TEST_F(OutsideDocumentsInUse, LinkedAndEmbeddedDocumentsSurviveSavingAndReopening)
{
    QStringList handedOver;
    TformOLEDoc::SetOpener([&handedOver](const QString& path) {
        handedOver << path;
        return true;
    });
    QTemporaryDir dir;
    const QString word = dir.filePath(QStringLiteral("施工方案.doc"));
    const QString text = dir.filePath(QStringLiteral("会议纪要.txt"));
    for (const auto& [path, bytes] : {std::pair{word, QByteArray("word document")},
                                      std::pair{text, QStringLiteral("第一次工地会议").toUtf8()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString projectPath = dir.filePath(QStringLiteral("三号楼.kpj"));
    {
        ProjectFile* project = makeProject(*program, {0});
        ASSERT_NE(project, nullptr);
        QTreeWidgetItem* folder = findNode(program->tree(), folderTitle);
        ASSERT_NE(folder, nullptr) << "the installed library has no document folder";
        EXPECT_EQ(GetNodeRec(folder).Type, NodeType::DocumentFolder);
        program->tree()->setCurrentItem(folder);
        emit program->content->projectPopup->aboutToShow();
        ASSERT_TRUE(program->content->mnuLinkDoc->isVisible());

        addDocument(*program, word, false);
        program->tree()->setCurrentItem(findNode(program->tree(), folderTitle));
        addDocument(*program, text, true);
        EXPECT_TRUE(project->IsModified());

        expectBothOpen(*program, word, handedOver);

        ScriptedPrompt prompt;
        prompt.answerFile(projectPath);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    stop();
    // The embedded text lives in the project, not in the file it came from.
    ASSERT_TRUE(QFile::remove(text));

    start();
    ASSERT_TRUE(program->content->OpenProject(projectPath));
    handedOver.clear();
    expectBothOpen(*program, word, handedOver);
    ASSERT_EQ(program->content->ActiveProject()->Close(), 1);
}
