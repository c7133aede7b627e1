/*
 * Tests linking and embedding outside files under a document folder node, opening them in a
 * TformOLEDoc window, exporting embedded ones, and the messages given when something goes wrong.
 * The fixture adds a LinkResource blob column to the project table and appends a folder record
 * keyed folderKey. It also swaps the window's opener for one that records paths in `opened`
 * instead of launching anything, and TearDown puts the desktop opener back. Tests create nodes
 * either through the link dialog with add() or by writing records straight into the table with
 * record(). They then open them through the project by key with open().
 */
#include "NavigatorFixture.h"

#include "navigator/OutsideDocuments.h"
#include "navigator/TformLinkDoc.h"
#include "navigator/TformOLEDoc.h"
#include "support/FileBytes.h"
#include "support/SyncFailure.h"
#include "support/TmpfsDisk.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Pt of the folder record that SetUp appends. record() writes it as Fpt, so every record written
// that way sits under the folder node.
constexpr double folderKey = 3.7;

class OutsideDocumentsTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        // The factory is registered before any document is opened. TearDown clears the factory
        // over the whole FirstDocument..LastDocument type range.
        TformOLEDoc::RegisterDocumentFactory();
        // Clicking a window's open button therefore never starts an external program. Tests read
        // `opened` to see which path would have been handed over, and whether any was.
        TformOLEDoc::SetOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        const QString folder = project->GetWorkDir();
        // Both tables are closed while the column is added to the table on disk. They are reopened
        // afterwards so that FieldByName can reach LinkResource.
        project->table->Close();
        project->lookupTable->Close();
        Table::AddColumn(folder, project->GetTableName(),
                         FieldDef{QStringLiteral("LinkResource"), FieldType::Blob});
        project->table->Open();
        project->lookupTable->Open();
        Table& table = *project->table;
        // The folder record has Pt 3.7 under Fpt 3 and the DocumentFolder type. BuildTree then
        // shows it as the node titled 外部文档, which add() selects.
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(folderKey);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(3);
        table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("外部文档"));
        table.FieldByName(QStringLiteral("Type")).SetInteger(NodeType::DocumentFolder);
        table.Post();
        project->BuildTree();
    }

    void TearDown() override
    {
        TformOLEDoc::SetOpener([](const QString& path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
        ProjectFile::SetDocumentFactory(nullptr, NodeType::FirstDocument, NodeType::LastDocument);
        NavigatorTest::TearDown();
    }

    // Writes the bytes into a file inside the temporary directory and returns the file's full
    // path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Runs "引入文件" on the folder node with the dialog filled in; the new key or -1.
    double add(const QString& name, const QString& path, int kind, bool embedded,
               QString* refusal = nullptr)
    {
        // The menu action works on the current tree item, so the folder node has to be selected
        // before it runs.
        tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("外部文档")));
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TformLinkDoc&>(dialog);
            form.lbledtName->setText(name);
            form.lbledtDocFile->setText(path);
            form.imgcbbFileType->setCurrentIndex(kind);
            QRadioButton* way = embedded ? form.rbEmbed : form.rbLink;
            // A real mouse click inside the radio button, so the dialog reacts the way it does to
            // a user's choice.
            QTest::mouseClick(way, Qt::LeftButton, {}, QPoint(6, way->height() / 2));
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        // With refusal given, a message box is expected. It is answered with btnOK and its text is
        // stored in refusal.
        if (refusal)
            answerBox(prompt, QStringLiteral("btnOK"), refusal);
        content->mnuLinkDocClick();
        QTreeWidgetItem* node = nodeByTitle(tree(), name);
        // A refused dialog adds no node, so no node carries the title and the result is -1.
        return node ? GetNodeRec(node).Pt : -1;
    }

    // A record written straight into the table.
    double record(double pt, qint16 type, const QString& title, const QByteArray& resource)
    {
        Table& table = *project->table;
        table.SetFiltered(false);
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(folderKey);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("Type")).SetInteger(type);
        // For linked types the blob holds the file's path in local 8-bit encoding. For embedded
        // types it holds the file's bytes.
        table.FieldByName(QStringLiteral("LinkResource")).SetBytes(resource);
        table.Post();
        return pt;
    }

    TformOLEDoc* open(double key)
    {
        // qobject_cast gives nullptr when OpenDocument returns nothing or a window of another
        // class.
        return qobject_cast<TformOLEDoc*>(project->OpenDocument(key, nullptr, 50));
    }

    ProjectFile* project = nullptr;
    // Paths received by the scripted opener, in call order.
    QStringList opened;
    // Holds the test files and, in one test, the saved project file.
    QTemporaryDir files;
};

TEST_F(OutsideDocumentsTest, EveryTypeOpensItsOwnWay)
{
    // The embedded text case stores GB18030 bytes, while the linked text case stores the UTF-8
    // bytes of its literal. The memo must show the original characters in both cases.
    QStringEncoder gb("GB18030");
    const QByteArray gbText = gb(QStringLiteral("施工日志"));
    struct Case
    {
        const char* name;
        int kind;
        bool embedded;
        QByteArray bytes;
        const char* extension;
    };
    // Kind is the index in the dialog's file type box: 0 Word (.doc), 1 Excel (.xls), 2 plain text
    // (.txt), 3 anything else.
    const Case cases[] = {{"w", 0, false, "word", "doc"},  {"we", 0, true, "word!", "doc"},
                          {"x", 1, false, "excel", "xls"}, {"xe", 1, true, "excel!", "xls"},
                          {"t", 2, false, "文本", "txt"},  {"te", 2, true, gbText, "txt"},
                          {"o", 3, false, "other", "pdf"}, {"oe", 3, true, "other!", "pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString path = file(name + QLatin1Char('.') + QLatin1String(c.extension), c.bytes);
        const double key = add(name, path, c.kind, c.embedded);
        ASSERT_GT(key, 0);
        const NodeRec rec = GetNodeRec(nodeByTitle(tree(), name));
        // The stored type packs kind and storage. For example, embedded Excel is 50 + 1 + 2·1 =
        // 53, and linked text is 50 + 0 + 4 = 54.
        EXPECT_EQ(rec.Type, 50 + (c.embedded ? 1 : 0) + 2 * c.kind);
        // The icon depends on the kind only: 7 for Word up to 10 for other files.
        EXPECT_EQ(nodeByTitle(tree(), name)->data(0, NodeImageRole).toInt(), 7 + c.kind);
        opened.clear();
        TformOLEDoc* window = open(key);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title, name);
        // Word and Excel windows show an open button. A linked file is handed over by its own
        // path, an embedded one as a private copy.
        if (c.kind < 2) {
            ASSERT_TRUE(window->btnOpen->isVisible());
            QTest::mouseClick(window->btnOpen, Qt::LeftButton);
            ASSERT_EQ(opened.size(), 1);
            if (c.embedded) {
                // A private copy with the kind's extension.
                EXPECT_NE(opened[0], path);
                EXPECT_TRUE(opened[0].endsWith(QLatin1Char('.') + QLatin1String(c.extension)));
                // The mask 0077 covers every group and other permission bit, so only the owner may
                // read or write the copy.
                EXPECT_EQ(QFileInfo(opened[0]).permissions().toInt() & 0x0077, 0);
                QFile copy(opened[0]);
                ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
                EXPECT_EQ(copy.readAll(), c.bytes);
            } else {
                EXPECT_EQ(opened[0], path);
            }
        } else if (c.kind == 2) {
            EXPECT_TRUE(window->memo->isVisible());
            EXPECT_TRUE(window->memo->isReadOnly());
            EXPECT_EQ(window->memo->toPlainText(),
                      c.embedded ? QStringLiteral("施工日志") : QStringLiteral("文本"));
        } else {
            EXPECT_EQ(window->lblMessage->text(), QStringLiteral("文件格式不能支持。"));
            EXPECT_FALSE(window->btnOpen->isVisible());
        }
        // Read before closing, because the window is gone once the deferred delete below runs.
        const QString copy = window->DocumentFile();
        EXPECT_TRUE(window->CloseWindow());
        // Runs the pending deleteLater, so the window has been destroyed before the copy's absence
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The private copy goes with its window.
        if (c.embedded && c.kind < 2) {
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
    }
    // Adding nodes through the dialog leaves the project marked as modified.
    EXPECT_TRUE(project->IsModified());
}

TEST_F(OutsideDocumentsTest, DialogChoosesKindAndRefusesWhatItCannotTake)
{
    {
        TformLinkDoc dialog;
        ScriptedPrompt prompt;
        // The kind follows the extension regardless of case, so .XLS picks Excel. The name becomes
        // the file name, and linking stays the default.
        prompt.answerFile(QStringLiteral("/data/报表.XLS"));
        dialog.btnBrowseClick();
        EXPECT_EQ(dialog.imgcbbFileType->currentText(), QStringLiteral("MSExcel文档"));
        EXPECT_EQ(dialog.lbledtName->text(), QStringLiteral("报表.XLS"));
        EXPECT_TRUE(dialog.rbLink->isChecked());
    }
    QString text;
    // An empty name is refused and nothing is added.
    EXPECT_EQ(add(QString(), file(QStringLiteral("a.doc"), "a"), 0, false, &text), -1);
    EXPECT_EQ(text, QStringLiteral("工作表档名称不能为空。"));
    const QString missing = files.filePath(QStringLiteral("none.doc"));
    // A path to a file that does not exist is refused, with the path in quotes.
    EXPECT_EQ(add(QStringLiteral("n"), missing, 0, false, &text), -1);
    EXPECT_EQ(text, QStringLiteral("\"") + missing + QStringLiteral("\"文件不存在！"));
    // Too large to embed: refused before anything is added.
    const QString big = files.filePath(QStringLiteral("big.doc"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize gives a file one byte over the embedding limit without writing any data.
        ASSERT_TRUE(f.resize(OutsideDocuments::maxEmbedded + 1));
    }
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("外部文档")));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TformLinkDoc&>(dialog);
            form.lbledtName->setText(QStringLiteral("big"));
            form.lbledtDocFile->setText(big);
            // Embedding is chosen through SetEmbedded here, not by clicking the radio button.
            form.SetEmbedded(true);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuLinkDocClick();
    }
    EXPECT_EQ(text, QStringLiteral("文件太大，不能嵌入。"));
    // The refusal comes before any node is created.
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("big")), nullptr);

    // The properties of an embedded document need its file again.
    const double key = add(QStringLiteral("e"), file(QStringLiteral("e.doc"), "e"), 0, true);
    ASSERT_GT(key, 0);
    // Properties of the embedded node: the dialog comes up with an empty file field and embedding
    // checked. OK without choosing a file again is refused, the dialog stays open, and the test
    // then cancels.
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("e")));
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TformLinkDoc&>(dialog);
        EXPECT_TRUE(form.lbledtDocFile->text().isEmpty());
        EXPECT_TRUE(form.rbEmbed->isChecked());
        ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
    });
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuLinkedDocPropertyClick();
    // The refusal quotes the empty file field, which gives the two double quotes.
    EXPECT_EQ(text, QStringLiteral("\"\"文件不存在！"));
}

TEST_F(OutsideDocumentsTest, EditedCopyIsSavedWithTheProject)
{
    const double key = add(QStringLiteral("报告"), file(QStringLiteral("r.doc"), "old"), 0, true);
    ASSERT_GT(key, 0);
    const QString kpj = files.filePath(QStringLiteral("p.kpj"));
    {
        ScriptedPrompt prompt;
        // The first save asks where to store the project, and the scripted prompt answers with
        // p.kpj. A return value of 1 means it was saved.
        prompt.answerFile(kpj);
        ASSERT_EQ(project->Save(false), 1);
    }
    TformOLEDoc* window = open(key);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsModified());
    {
        // Writes straight into the window's private copy, the way an outside editor would.
        QFile copy(window->DocumentFile());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("new and longer");
    }
    EXPECT_TRUE(window->IsModified());
    // Saving the project stores the copy's new bytes in the record and clears both the window's
    // and the project's modified state.
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(project->IsModified());
    ASSERT_EQ(project->Close(), 1);

    // After reopening from disk, a freshly made copy must carry the edited bytes.
    ASSERT_TRUE(content->OpenProject(kpj));
    project = content->ActiveProject();
    TformOLEDoc* reopened = open(key);
    ASSERT_NE(reopened, nullptr);
    QFile copy(reopened->DocumentFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("new and longer"));
}

// The copy an embedded document is opened from cannot be stored: the window says so, with
// the system's reason.
TEST_F(OutsideDocumentsTest, ACopyThatCannotBeStoredIsToldWithTheReason)
{
    const double key =
        add(QStringLiteral("报告"), file(QStringLiteral("r.doc"), "report"), 0, true);
    ASSERT_GT(key, 0);
    // One pass for a plain I/O error and one for a full disk.
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(qt_error_string(error).toStdString());
        TformOLEDoc* window = nullptr;
        {
            // SyncFailure(error) is in scope only while the document opens, and the copy made then
            // is expected to fail with that error.
            SyncFailure sync(error);
            window = open(key);
        }
        ASSERT_NE(window, nullptr);
        const QString told = window->lblMessage->text();
        EXPECT_TRUE(told.startsWith(QStringLiteral("无法建立文档的临时副本。\n")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(qt_error_string(error))) << told.toStdString();
        // The disk space prefix appears for ENOSPC only.
        EXPECT_EQ(told.contains(QStringLiteral("磁盘空间不足：")), error == ENOSPC)
            << told.toStdString();
        EXPECT_TRUE(opened.isEmpty()) << "no copy is handed over";
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OutsideDocumentsTest, LinkedFilesOpenOnlyWhenSafe)
{
    const QString exe = file(QStringLiteral("run.doc"), "#!/bin/sh\n");
    // A .doc file with the owner's execute bit set, which must be refused as executable.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    QDir(files.path()).mkdir(QStringLiteral("folder.doc"));
    const QString fifo = files.filePath(QStringLiteral("pipe.txt"));
    // A FIFO and a link to /dev/zero are not regular files. Reading either could block or never
    // end, so both are refused before any read.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString zero = files.filePath(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // A text file recorded as Word (type 50), so its extension does not match its type.
    const QString wrong = file(QStringLiteral("note.txt"), "x");
    struct Case
    {
        QString path;
        qint16 type;
        const char* says;
    };
    const Case cases[] = {{exe, 50, "可执行文件"},
                          {files.filePath(QStringLiteral("folder.doc")), 50, "不是普通文件"},
                          {fifo, 54, "不是普通文件"},
                          {zero, 54, "不是普通文件"},
                          {wrong, 50, "扩展名"}};
    // Each case gets its own key, 3.711, 3.712 and so on, so records never collide.
    double key = 3.71;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        key += 0.001;
        record(key, c.type, QStringLiteral("L"), c.path.toLocal8Bit());
        opened.clear();
        TformOLEDoc* window = open(key);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->lblMessage->text().contains(QString::fromUtf8(c.says)))
            << window->lblMessage->text().toStdString();
        // A refused file gets neither an open button nor a memo.
        EXPECT_FALSE(window->btnOpen->isVisible());
        EXPECT_FALSE(window->memo->isVisible());
        EXPECT_TRUE(window->CloseWindow());
    }
    // No refused file ever reached the opener.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OutsideDocumentsTest, MissingLinkedFilesAreToldAndTextsShownPlain)
{
    // Word and Excel: a box, then the same text in the window.
    double key = 3.75;
    for (const qint16 type : {qint16(50), qint16(52)}) {
        SCOPED_TRACE(type);
        key += 0.001;
        // Markup characters in the path and the title check that neither is rendered as rich text.
        const QString gone = files.filePath(QStringLiteral("<b>gone.doc"));
        record(key, type, QStringLiteral("<i>标题</i>"), gone.toLocal8Bit());
        ScriptedPrompt prompt;
        QString caption;
        QString text;
        prompt.onDialog([&](QDialog& dialog) {
            auto* form = qobject_cast<TFormShowMessage*>(&dialog);
            if (!form) {
                ADD_FAILURE() << "not our message box";
                return 0;
            }
            caption = form->windowTitle();
            text = form->Label1->text();
            // Presses the box's first answer button, so opening can go on to create the window.
            return ScriptedPrompt::click(dialog, form->answerButtons().value(0)->text());
        });
        TformOLEDoc* window = open(key);
        ASSERT_NE(window, nullptr);
        const QString expected = QStringLiteral("文件\"") + gone + QStringLiteral("\"不存在！");
        EXPECT_EQ(caption, QStringLiteral("文件不存在"));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(window->lblMessage->text(), expected);
        // The user's texts are never read as markup.
        EXPECT_EQ(window->lblMessage->textFormat(), Qt::PlainText);
        EXPECT_TRUE(window->CloseWindow());
    }

    // Text: the memo says so, without a box.
    key += 0.001;
    const QString gone = files.filePath(QStringLiteral("gone.txt"));
    record(key, 54, QStringLiteral("日志"), gone.toLocal8Bit());
    TformOLEDoc* window = open(key);
    ASSERT_NE(window, nullptr);
    // isVisibleTo because the window itself is never shown.
    EXPECT_TRUE(window->memo->isVisibleTo(window));
    EXPECT_EQ(window->memo->toPlainText(),
              QStringLiteral("没有找到文件\"") + gone + QLatin1Char('"'));
    EXPECT_TRUE(window->CloseWindow());

    // A title and a path with markup in them, on a file that is there.
    key += 0.001;
    const QString marked = file(QStringLiteral("<b>粗.doc"), "word");
    ASSERT_TRUE(QFileInfo::exists(marked));
    record(key, 50, QStringLiteral("<i>斜</i>"), marked.toLocal8Bit());
    window = open(key);
    ASSERT_NE(window, nullptr);
    for (QLabel* label : {window->lblTitle, window->lblFile}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The '<' must still be in the label text, kept as literal characters.
        EXPECT_TRUE(label->text().contains(QLatin1Char('<'))) << label->text().toStdString();
    }
    EXPECT_TRUE(window->CloseWindow());
}

TEST_F(OutsideDocumentsTest, ExportOffersTheKindsFilterAndName)
{
    struct Case
    {
        const char* title;
        int kind;
        const char* filter;
        const char* name;
    };
    // Each kind offers its own filter. A title that already ends in an extension is offered as it
    // is (a.DOC, 图.pdf), while 表 becomes 表.xls and 说明 becomes 说明.txt.
    const Case cases[] = {{"表", 1, "Excel文档(*.xls)|*.xls|所有文件(*.*)|*.*", "表.xls"},
                          {"a.DOC", 0, "word文档(*.doc)|*.doc|所有文件(*.*)|*.*", "a.DOC"},
                          {"说明", 2, "纯文本文件(*.txt)|*.txt|所有文件(*.*)|*.*", "说明.txt"},
                          {"图.pdf", 3, "所有文件(*.*)|*.*", "图.pdf"}};
    double key = 3.8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        key += 0.01;
        const QByteArray bytes = QByteArray("bytes of ") + c.title;
        // TypeOf(kind, true) gives the embedded type number for the kind.
        record(key, OutsideDocuments::TypeOf(c.kind, true), QString::fromUtf8(c.title), bytes);
        project->BuildTree();
        tree()->setCurrentItem(nodeByTitle(tree(), QString::fromUtf8(c.title)));
        const QString target = files.filePath(QStringLiteral("out"));
        // The target already holds "old", so the export has to replace it. The check below
        // compares the full contents.
        file(QStringLiteral("out"), "old");
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuExportEmbededDocClick();
        ASSERT_EQ(prompt.fileRequests.size(), 1);
        EXPECT_EQ(prompt.fileRequests[0].title, QStringLiteral("导出文档"));
        EXPECT_EQ(prompt.fileRequests[0].filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(prompt.fileRequests[0].fileName, QString::fromUtf8(c.name));
        EXPECT_EQ(text, QStringLiteral("成功导出文件。"));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), bytes);
    }
    // The menu offers export on embedded documents only.
    record(3.9, OutsideDocuments::TypeOf(0, false), QStringLiteral("链接的"), "/x.doc");
    project->BuildTree();
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("链接的")));
    // Emitting aboutToShow lets the popup set each action's visibility for the current node.
    emit content->projectPopup->aboutToShow();
    EXPECT_TRUE(content->mnuLinkedDocProperty->isVisible());
    EXPECT_FALSE(content->mnuExportEmbededDoc->isVisible());
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("外部文档")));
    emit content->projectPopup->aboutToShow();
    EXPECT_TRUE(content->mnuLinkDoc->isVisible());
}

// An export onto a full disk leaves the file there as it was and says why.
TEST_F(OutsideDocumentsTest, ExportOntoAFullDiskKeepsTheFileThere)
{
    TmpfsDisk disk(files.filePath(QStringLiteral("small")));
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    record(3.81, OutsideDocuments::TypeOf(0, true), QStringLiteral("说明"), QByteArray(3000, 'd'));
    project->BuildTree();
    tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("说明")));
    // The target exists before the disk is filled, so the export can only overwrite it, not create
    // it.
    const QString target = file(QStringLiteral("small/说明.doc"), "old");
    ASSERT_TRUE(disk.Fill());
    ScriptedPrompt prompt;
    prompt.answerFile(target);
    QString text;
    QString detail;
    prompt.onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TFormShowMessage&>(dialog);
        text = form.Label1->text();
        detail = form.Memo1->toPlainText();
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    content->mnuExportEmbededDocClick();
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法写入文件"))) << text.toStdString();
    EXPECT_EQ(detail, qt_error_string(ENOSPC));
    // The failed export leaves the earlier contents untouched.
    EXPECT_EQ(ReadAll(target), "old");
}

TEST_F(OutsideDocumentsTest, MissingRecordOpensNoWindow)
{
    ScriptedPrompt prompt;
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    // 9.99 matches no record. A message is shown and no document is registered.
    EXPECT_EQ(project->OpenDocument(9.99, nullptr, 51), nullptr);
    EXPECT_EQ(text, QStringLiteral("没有定位到工作表节点。"));
    EXPECT_TRUE(project->Documents().empty());
}

TEST_F(OutsideDocumentsTest, WindowCarriesItsOwnCaptionBeforeItsDocumentLoads)
{
    // A window built with no document loaded already carries the caption 外部文档.
    const TformOLEDoc window(nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("外部文档"));
}

} // namespace
