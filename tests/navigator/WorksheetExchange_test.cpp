/*
 * Drives the navigator's worksheet export and import commands end to end, on a fixture project
 * with three worksheets: A and B under one template node and C under another. Each test selects a
 * tree node and scripts the file dialog and message boxes through ScriptedPrompt. It then calls
 * the content's menu handler and checks the .kwt archive, the worksheet files on disk, the tree
 * and the project's modified flag. WorksheetArchive::Read is the shared way to look inside an
 * exported archive, and exportTo, importOver and fileOf wrap the steps most tests repeat. Answers
 * are always scripted before the menu call that raises the prompts.
 */
#include "NavigatorFixture.h"

#include "archive/TFlexCompress.h"
#include "core/CellFilePassword.h"
#include "navigator/WorksheetArchive.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <sqlite3.h>

namespace {

// Owns a temporary directory for exported archives and the project built in SetUp; the project
// pointer stays null until SetUp has built it.
class WorksheetExchangeTest : public NavigatorTest
{
protected:
    // The worksheet titled title opened by "编辑(&B)"; null when no window opened.
    TformDocument* edit(const QString& title)
    {
        select(title);
        content->mnuEditDocClick();
        // Keeps the last TformDocument found among the project's documents, so with several
        // worksheet windows open the one listed last in Documents() is returned.
        TformDocument* window = nullptr;
        for (const auto& w : project->Documents())
            if (auto* document = qobject_cast<TformDocument*>(w.data()))
                window = document;
        return window;
    }

    void SetUp() override
    {
        NavigatorTest::SetUp();
        TformDocument::RegisterDocumentFactory();
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        // The second number is 31 for A and B and 32 for C. Tests rely on this split: importing B
        // over A asks one question, and importing it over C asks two. Each sheet starts with one
        // string, a, b or c, which tests later read at cell (1, 1).
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("a")});
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"), {QStringLiteral("b")});
        addWorksheet(*project, 32.1, 32, QStringLiteral("C"), {QStringLiteral("c")});
        // Clearing the flag after building lets each test read IsModified as the effect of its own
        // commands alone.
        project->BuildTree();
        project->SetModified(false);
    }

    void select(const QString& title)
    {
        QTreeWidgetItem* node = nodeByTitle(tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        tree()->setCurrentItem(node);
    }

    // Looks the record up by pt and appends its file name and the .cll extension to the work
    // directory.
    QString fileOf(double pt)
    {
        QString fileName;
        recordOf(*project, pt, nullptr, &fileName);
        return project->GetWorkDir() + fileName + ".cll";
    }

    // Reads cell (1, 1) of the first sheet from in-memory .cll bytes; when openData does not
    // return 1, the assertion shows <unreadable> instead of an empty value.
    static QString sheetText(const QByteArray& bytes, const QString& password = QString())
    {
        CellDocument doc;
        if (doc.openData(bytes, password) != 1)
            return QStringLiteral("<unreadable>");
        return doc.GetCellString(1, 1, 0);
    }
    // A file that cannot be opened reads as an empty array, which is why
    // ExportAsksBeforeReplacingAFile asserts the export is non-empty before comparing.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Imports kwt over the worksheet titled title, answering its question Yes.
    void importOver(const QString& title, const QString& kwt)
    {
        // The script suits a target whose template matches the archive's, where
        // ImportReplacesAWorksheetAfterItsQuestions shows one Yes/No question before the closing
        // message.
        select(title);
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        answerBox(prompt, QStringLiteral("btnYes"));
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuImportCellClick();
    }

    // Exports the worksheet titled title to path; the message shown.
    QString exportTo(const QString& title, const QString& path, QString* proposed = nullptr)
    {
        // Only an OK answer is scripted, so this fits exports that raise no Yes/No question, such
        // as a new target or a name that already ends in .kwt.
        select(title);
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuExportCellClick();
        (void)proposed;
        return text;
    }

    QTemporaryDir dir;
    ProjectFile* project = nullptr;
};

TEST_F(WorksheetExchangeTest, ExportWritesTheWorksheetThenItsProperty)
{
    // The chosen name ends in .txt; export appends .kwt instead of replacing it, so 表.txt itself
    // is never created, as the next two checks show.
    const QString target = dir.filePath("表.txt");
    EXPECT_EQ(exportTo(QStringLiteral("B"), target), QStringLiteral("成功导出工作表。"));
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_TRUE(QFile::exists(target + ".kwt"));
    // The remembered export folder is the chosen file's directory, with a trailing slash.
    EXPECT_EQ(Settings().read(SettingKeys::LastExportDir), dir.path() + "/");

    // Lists the archive's entries with a wildcard search: the worksheet file first, under a name
    // of eight capital letters, then the property entry.
    TFlexCompress archive;
    archive.FileName = (target + ".kwt").toStdString();
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    std::vector<std::string> names;
    TFXCArchiveItem item;
    for (bool ok = archive.FindFirst("*", item); ok; ok = archive.FindNext(item))
        names.push_back(item.FileName);
    archive.CloseArchive();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(QString::fromStdString(names[0]).contains(QRegularExpression("^[A-Z]{8}\\.cll$")));
    EXPECT_EQ(names[1], "property");

    ExchangeContent read;
    QString reason;
    ASSERT_TRUE(WorksheetArchive::Read(target + ".kwt", read, reason)) << reason.toStdString();
    // The property text has one key=value line per field, each ending in CRLF, and the cell entry
    // is byte for byte the worksheet's file on disk.
    EXPECT_EQ(read.property.toBytes(), QByteArray("parent=31\r\norigin=31\r\ntitle=B\r\n"));
    EXPECT_EQ(read.cell, bytesOf(fileOf(31.2)));

    // The dialog asked about the name chosen; we ask nothing more.
    EXPECT_EQ(exportTo(QStringLiteral("A"), target + ".kwt"), QStringLiteral("成功导出工作表。"));
    ASSERT_TRUE(WorksheetArchive::Read(target + ".kwt", read, reason));
    EXPECT_EQ(read.property.title, QStringLiteral("A"));
    // Exporting twice still leaves the project unmodified.
    EXPECT_FALSE(project->IsModified());
}

TEST_F(WorksheetExchangeTest, ExportAsksBeforeReplacingAFile)
{
    const QString chosen = dir.filePath("表.txt");
    const QString target = chosen + ".kwt";
    {
        // Picking the .kwt name itself leaves replacement to the file dialog's own prompt: one
        // file request, with overwritePrompt set.
        select(QStringLiteral("B"));
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuExportCellClick();
        ASSERT_EQ(prompt.fileRequests.size(), 1);
        EXPECT_TRUE(prompt.fileRequests[0].overwritePrompt);
    }
    // The archive now holds B's export. The loop below answers No before Yes, so the No case still
    // finds title B and the Yes case then replaces it with A.
    const QByteArray exported = bytesOf(target);
    ASSERT_FALSE(exported.isEmpty());

    // The name we extend with ".kwt" was not the one the dialog asked about.
    for (const char* answer : {"btnNo", "btnYes"}) {
        SCOPED_TRACE(answer);
        select(QStringLiteral("A"));
        ScriptedPrompt prompt;
        prompt.answerFile(chosen);
        QString question;
        answerBox(prompt, QString::fromLatin1(answer), &question);
        QString done;
        // Only the Yes branch reaches the success box, so only it scripts the OK.
        if (answer == std::string("btnYes"))
            answerBox(prompt, QStringLiteral("btnOK"), &done);
        content->mnuExportCellClick();
        EXPECT_TRUE(question.contains(QStringLiteral("已存在"))) << question.toStdString();
        ExchangeContent read;
        QString reason;
        ASSERT_TRUE(WorksheetArchive::Read(target, read, reason));
        EXPECT_EQ(read.property.title, answer == std::string("btnYes") ? "A" : "B");
        if (answer == std::string("btnYes")) {
            EXPECT_EQ(done, QStringLiteral("成功导出工作表。"));
        }
    }
}

TEST_F(WorksheetExchangeTest, CellDrawingsTravelNamedForTheNewKey)
{
    // A has one drawing under a key B also uses but with other content, and one key (!2!D5) that B
    // lacks. The check after importing over A therefore shows that A's set is replaced, not
    // merged.
    writeDrawing(*project, 31.2, "!0!B3", "drawing b3");
    writeDrawing(*project, 31.2, "!1!C4", "drawing c4");
    writeDrawing(*project, 31.1, "!0!B3", "A's own");
    writeDrawing(*project, 31.1, "!2!D5", "A's other");
    const QMap<QString, QByteArray> drawings{{"!0!B3", "drawing b3"}, {"!1!C4", "drawing c4"}};
    const QString kwt = dir.filePath("b.kwt");
    exportTo(QStringLiteral("B"), kwt);
    ExchangeContent read;
    QString reason;
    ASSERT_TRUE(WorksheetArchive::Read(kwt, read, reason)) << reason.toStdString();
    // Only B's two drawings travel; A's stay out of the archive.
    EXPECT_EQ(read.drawings.size(), 2);

    // As a new worksheet.
    {
        select(QStringLiteral("钢筋原材料"));
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuImportCellClick();
    }
    // The added node becomes current; its pt differs from the source's 31.2, so matching drawings
    // there were written under the new record's key.
    const double added = GetNodeRec(tree()->currentItem()).Pt;
    ASSERT_NE(added, 31.2);
    EXPECT_EQ(drawingsOf(*project, added), drawings);

    // Over a worksheet: its drawings become the imported ones.
    importOver(QStringLiteral("A"), kwt);
    // Importing over A replaces A's drawings with B's set and leaves B's own unchanged.
    EXPECT_EQ(drawingsOf(*project, 31.1), drawings);
    EXPECT_EQ(drawingsOf(*project, 31.2), drawings);
}

TEST_F(WorksheetExchangeTest, ANewRecordThatCannotBeFoundIsNamed)
{
    const QString kwt = dir.filePath("b.kwt");
    exportTo(QStringLiteral("B"), kwt);
    // The table drops what is added, as a damaged table may.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Table::FindTableFile(project->GetWorkDir(), project->GetTableName())
                                   .toUtf8()
                                   .constData(),
                               &db),
                  SQLITE_OK);
        char* error = nullptr;
        // The trigger deletes each row right after it is inserted into data, so the import's new
        // record is gone before the command can look it up.
        const int rc = sqlite3_exec(
            db,
            "CREATE TRIGGER lose AFTER INSERT ON data BEGIN DELETE FROM data WHERE rowid = "
            "NEW.rowid; END",
            nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    select(QStringLiteral("钢筋原材料"));
    const QStringList files = QDir(project->GetWorkDir()).entryList({"*.cll"});
    ScriptedPrompt prompt;
    prompt.answerFile(kwt);
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuImportCellClick();
    // The command reports the lost record and undoes the addition: the template node keeps its two
    // children and no new .cll file remains in the work directory.
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法定位到"))) << text.toStdString();
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("钢筋原材料"))->childCount(), 2);
    EXPECT_EQ(QDir(project->GetWorkDir()).entryList({"*.cll"}), files);
}

TEST_F(WorksheetExchangeTest, AnOpenWorksheetGoesOutWithItsUnsavedEdits)
{
    TformDocument* window = edit(QStringLiteral("A"));
    ASSERT_NE(window, nullptr);
    const QByteArray onDisk = bytesOf(fileOf(31.1));
    // Types 9 into cell (1, 1) and commits with Return, giving an unsaved edit with at least one
    // undo step.
    window->docCell->MoveToCell(1, 1);
    QTest::keyClicks(window->docCell, QStringLiteral("9"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    ASSERT_TRUE(window->IsModified());
    const int steps = window->docCell->undoStack()->index();
    ASSERT_GT(steps, 0);
    const QString shown = window->docCell->document()->GetCellString(1, 1, 0);
    ASSERT_NE(shown, QStringLiteral("a"));

    EXPECT_EQ(exportTo(QStringLiteral("A"), dir.filePath("a.kwt")),
              QStringLiteral("成功导出工作表。"));
    ExchangeContent read;
    QString reason;
    ASSERT_TRUE(WorksheetArchive::Read(dir.filePath("a.kwt"), read, reason));
    // The archive carries the window's edited text, readable with the project's cell-file
    // password, not the older copy on disk.
    EXPECT_EQ(sheetText(read.cell, GetCellFilePassword(project)), shown);

    // The window goes on as it was: marked, on its own file, with its undo.
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(bytesOf(fileOf(31.1)), onDisk);
    EXPECT_EQ(window->docCell->undoStack()->index(), steps);
    // Undo still reaches the original a, so exporting left the edit history intact.
    window->docCell->Undo();
    EXPECT_EQ(window->docCell->document()->GetCellString(1, 1, 0), QStringLiteral("a"));
    // Clears the mark left by the typed edit.
    window->SetModified(false);
}

TEST_F(WorksheetExchangeTest, ImportReplacesAWorksheetAfterItsQuestions)
{
    const QString kwt = dir.filePath("b.kwt");
    exportTo(QStringLiteral("B"), kwt);

    // Same template: one question. Another template: two; No to either changes nothing.
    struct Case
    {
        const char* target;
        QStringList answers;
        bool replaced;
    };
    // The replacing case comes last, because the project's modified flag is never reset between
    // cases and the not-replaced branch expects it clear.
    const Case cases[] = {
        {"C", {"btnNo"}, false},
        {"C", {"btnYes", "btnNo"}, false},
        {"A", {"btnNo"}, false},
        {"A", {"btnYes", "btnOK"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.answers.join(' ').toStdString());
        // A is pt 31.1, under the archive's template; C is 32.1, under the other one.
        const double pt = c.target == std::string("A") ? 31.1 : 32.1;
        const QByteArray before = bytesOf(fileOf(pt));
        select(QString::fromLatin1(c.target));
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        for (const QString& answer : c.answers)
            answerBox(prompt, answer);
        content->mnuImportCellClick();
        QString title;
        recordOf(*project, pt, &title);
        if (c.replaced) {
            // Replacement copies B's file bytes exactly, and the record, the tree text and the
            // title all take the archive's title B.
            EXPECT_EQ(bytesOf(fileOf(pt)), bytesOf(fileOf(31.2)));
            EXPECT_EQ(title, QStringLiteral("B"));
            EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("B"));
            EXPECT_TRUE(project->IsModified());
        } else {
            EXPECT_EQ(bytesOf(fileOf(pt)), before);
            EXPECT_EQ(title, QString::fromLatin1(c.target));
            EXPECT_FALSE(project->IsModified());
        }
    }
}

TEST_F(WorksheetExchangeTest, ImportOntoATemplateAddsTheLastWorksheet)
{
    const QString kwt = dir.filePath("b.kwt");
    exportTo(QStringLiteral("B"), kwt);
    {
        select(QStringLiteral("钢筋原材料"));
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuImportCellClick();
    }
    QTreeWidgetItem* parent = nodeByTitle(tree(), QStringLiteral("钢筋原材料"));
    // The import lands as the third child, after A and B, with a pt above 31.2 and origin 31, and
    // its file equals B's.
    ASSERT_EQ(parent->childCount(), 3);
    QTreeWidgetItem* added = parent->child(2);
    EXPECT_EQ(added->text(0), QStringLiteral("B"));
    const NodeRec rec = GetNodeRec(added);
    EXPECT_GT(rec.Pt, 31.2);
    EXPECT_EQ(recordOf(*project, rec.Pt).OriginPt, 31);
    EXPECT_EQ(bytesOf(fileOf(rec.Pt)), bytesOf(fileOf(31.2)));
    EXPECT_TRUE(project->IsModified());

    // Another template node asks first; No adds nothing.
    project->SetModified(false);
    const QStringList files = QDir(project->GetWorkDir()).entryList({"*.cll"});
    select(QStringLiteral("混凝土"));
    ScriptedPrompt prompt;
    prompt.answerFile(kwt);
    // Under another template the command asks first; No must add no node and no file.
    answerBox(prompt, QStringLiteral("btnNo"));
    content->mnuImportCellClick();
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("混凝土"))->childCount(), 1);
    EXPECT_EQ(QDir(project->GetWorkDir()).entryList({"*.cll"}), files);
    EXPECT_FALSE(project->IsModified());
}

TEST_F(WorksheetExchangeTest, HostileFilesChangeNothing)
{
    const QStringList files = QDir(project->GetWorkDir()).entryList({"*.cll"});
    const QByteArray before = bytesOf(fileOf(31.1));
    // Each broken archive from the test data folder is tried both over worksheet A and on the
    // template node 钢筋原材料.
    for (const char* name : {"missing-cell.kwt", "missing-property.kwt", "not-archive.kwt",
                             "nan-key.kwt", "huge-size.kwt", "bad-cell.kwt", "long-title.kwt"}) {
        for (const QString& target : {QStringLiteral("A"), QStringLiteral("钢筋原材料")}) {
            SCOPED_TRACE(std::string(name) + " on " + target.toStdString());
            select(target);
            ScriptedPrompt prompt;
            prompt.answerFile(QStringLiteral(TOLVANE_TEST_DATA "/") + name);
            QString text;
            // Only OK is scripted, so the format error must come before any Yes/No question;
            // afterwards no file, worksheet or flag may have changed.
            answerBox(prompt, QStringLiteral("btnOK"), &text);
            content->mnuImportCellClick();
            EXPECT_EQ(text, QStringLiteral("非法文件格式"));
            EXPECT_EQ(QDir(project->GetWorkDir()).entryList({"*.cll"}), files);
            EXPECT_EQ(bytesOf(fileOf(31.1)), before);
            EXPECT_FALSE(project->IsModified());
        }
    }
}

TEST_F(WorksheetExchangeTest, ImportIntoAnOpenWorksheetReloadsIt)
{
    const QString kwt = dir.filePath("b.kwt");
    exportTo(QStringLiteral("B"), kwt);
    TformDocument* window = edit(QStringLiteral("A"));
    ASSERT_NE(window, nullptr);
    // Importing over A while its window is open reloads that window: it shows B's cell text and
    // takes the title B.
    importOver(QStringLiteral("A"), kwt);
    EXPECT_EQ(window->docCell->document()->GetCellString(1, 1, 0), QStringLiteral("b"));
    EXPECT_EQ(window->title, QStringLiteral("B"));
    EXPECT_TRUE(project->IsModified());
}

} // namespace
