/*
 * Tests the template library at two levels: the halfway keys it picks for new entries, and the
 * navigator commands that import, export, delete, rename and copy-and-edit template nodes. The
 * fixture opens a project built from all3 and drives each menu handler with a ScriptedPrompt that
 * answers its dialogs in the order they appear. State snapshots the library table, its mirror and
 * the project table, the library's .cll files and the modified flag. Tests compare snapshots
 * before and after an action to prove it changed exactly what it should, or nothing. A shell
 * script named vorex.exe stands in as the editor and records the arguments it gets.
 */
#include "NavigatorFixture.h"

#include "archive/TFlexCompress.h"
#include "core/CellFilePassword.h"
#include "core/TformWithButton.h"
#include "navigator/TemplateArchive.h"
#include "navigator/TemplateEditor.h"
#include "navigator/TemplateLibrary.h"
#include "platform/table/TableConnection.h"
#include "platform/table/TableError.h"
#include "platform/text/Gb18030.h"

#include <QAction>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

namespace {

// Opens a fresh handle on the table and reads each record's Pt as a double, in the order the table
// walks them; the tests compare the result against ascending lists.
QList<double> keysOf(const QString& folder, const QString& name)
{
    Table table(folder, name);
    table.Open();
    QList<double> keys;
    for (table.First(); !table.Eof(); table.Next())
        keys << table.FieldByName(QStringLiteral("Pt")).AsFloat();
    return keys;
}

// A node table holding the given keys only.
void makeKeys(const QString& folder, const QString& name, const QList<double>& keys)
{
    // The index is built on Pt alone. DirCode is created but left empty in every appended row.
    Table::CreateTable(folder, name,
                       {{QStringLiteral("Pt"), FieldType::Float},
                        {QStringLiteral("DirCode"), FieldType::Text, 20}},
                       {{QString(), {QStringLiteral("Pt")}, true, true}});
    Table table(folder, name);
    table.Open();
    // Each key is appended and posted on its own, so every row is stored before the next Append.
    for (double key : keys) {
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(key);
        table.Post();
    }
}

// Worked cases. Before 10 in {10, 12} gives 5, halfway from 0. Before 12 gives 11. After 7 gives
// 7.5 whether 8 follows or 7 is the last key. Before 0 with no lower key gives no key. Before 15
// in {10, 20} gives 12.5: the midpoint of the lower neighbour 10 and k itself, not of 10 and 20.
TEST(TemplateKeys, HalfwayKeysFollowTheTable)
{
    struct Case
    {
        const char* name;
        QList<double> keys;
        double k;
        bool before;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"first record", {10, 12}, 10, true, 5},
        {"between 10 and 12", {10, 12}, 12, true, 11},
        {"folder 7, next 8", {7, 8}, 7, false, 7.5},
        {"folder 7, last record", {3, 7}, 7, false, 7.5},
        {"k = 0 with nothing before", {0, 4}, 0, true, std::nullopt},
        {"k missing from the table", {10, 20}, 15, true, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a table from one case never affects the next.
        QTemporaryDir dir;
        makeKeys(dir.path(), QStringLiteral("T"), c.keys);
        Table table(dir.path(), QStringLiteral("T"));
        // The flag picks the direction. Both functions receive a table that has not been opened
        // here.
        const std::optional<double> key = c.before ? TemplateLibrary::HalfwayKeyBefore(table, c.k)
                                                   : TemplateLibrary::HalfwayKeyAfter(table, c.k);
        EXPECT_EQ(key, c.expected);
    }
}

// Starting between 10 and 11, each new key halves the remaining gap: 10.5, 10.25, 10.125, and so
// on. Eventually no double lies strictly between 10 and k, and the function returns no key instead
// of repeating one.
TEST(TemplateKeys, RepeatedHalvingEndsInARefusal)
{
    QTemporaryDir dir;
    makeKeys(dir.path(), QStringLiteral("T"), {10, 11});
    Table table(dir.path(), QStringLiteral("T"));
    // One open handle is used both for the lookups and for the appends, so each lookup sees the
    // row posted just before it.
    table.Open();
    double k = 11;
    int inserted = 0;
    while (const std::optional<double> key = TemplateLibrary::HalfwayKeyBefore(table, k)) {
        ASSERT_GT(*key, 10);
        ASSERT_LT(*key, k);
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(*key);
        table.Post();
        k = *key;
        // The cap of 100 stops the loop if the refusal never comes. More than 30 halvings must
        // succeed before it does.
        ASSERT_LT(++inserted, 100);
    }
    EXPECT_GT(inserted, 30);
    // The table holds every inserted key plus the two starting keys, so no insert was lost or
    // duplicated.
    EXPECT_EQ(table.RecordCount(), inserted + 2);
}

// The midpoint of 10 and 12 is 11. Table B already holds 11, so passing B as a table to check
// makes the call refuse. Without B, the same call returns 11.
TEST(TemplateKeys, AKeyTakenInAnotherTableIsRefused)
{
    QTemporaryDir dir;
    makeKeys(dir.path(), QStringLiteral("A"), {10, 12});
    makeKeys(dir.path(), QStringLiteral("B"), {11});
    Table a(dir.path(), QStringLiteral("A"));
    Table b(dir.path(), QStringLiteral("B"));
    EXPECT_EQ(TemplateLibrary::HalfwayKeyBefore(a, 12, {&b}), std::nullopt);
    EXPECT_EQ(TemplateLibrary::HalfwayKeyBefore(a, 12), 11);
}

class TemplateLibraryTest : public NavigatorTest
{
protected:
    // The project table is opened only if it is not already active; the comma expression makes the
    // assertion pass either way. Clearing the modified flag afterwards means every test sees only
    // the modifications its own actions cause.
    void SetUp() override
    {
        NavigatorTest::SetUp();
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->table->Active() || (project->table->Open(), true));
        project->SetModified(false);
    }

    void select(const QString& title)
    {
        // Nodes are found by their displayed title, so titles must be unique in the tree for the
        // helper to pick the intended node.
        QTreeWidgetItem* node = nodeByTitle(tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        tree()->setCurrentItem(node);
    }

    // The text of cell (1, 1) of a worksheet file written with the built-in password or none.
    static QString sheetText(const QString& path)
    {
        CellDocument doc;
        // OpenFile reports success as 1. Any other result gives a marker string that never equals
        // real cell text, so the comparison fails readably.
        if (doc.OpenFile(path, GetBuiltInCellPassword()) != 1)
            return QStringLiteral("<unreadable>");
        return doc.GetCellString(1, 1, 0);
    }

    // A ".kwm" holding a template whose cell (1, 1) is text.
    QString makeKwm(const QString& name, const QString& title, const QString& text)
    {
        // The cell is written to a .cll first, and its raw bytes become the archive's cell entry
        // unchanged.
        const QString cll = dir.filePath(name + ".cll");
        writeCll(cll, {text});
        QFile file(cll);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        ExchangeContent content;
        content.cell = file.readAll();
        // parent 3 and origin 99 are fixed values. An import still places the template by the node
        // it is imported on; see the keys checked in the first import test.
        content.property.parent = 3;
        content.property.origin = 99;
        content.property.title = title;
        const QString path = dir.filePath(name + ".kwm");
        QString reason;
        // Write reports failure through reason, which is printed when the expectation fails. Files
        // share the fixture folder, so calling again with the same name overwrites the earlier
        // archive.
        EXPECT_TRUE(TemplateArchive::Write(path, content, reason)) << reason.toStdString();
        return path;
    }

    // A ".kwm" whose "property" holds the title line alone, as other writers make it.
    QString makeTitleOnlyKwm(const QString& name, const QString& title, const QString& text)
    {
        const QString cll = dir.filePath(name + ".cll");
        writeCll(cll, {text});
        const QString path = dir.filePath(name + ".kwm");
        // The archive is built by hand with TFlexCompress rather than TemplateArchive. The cell
        // entry comes first and the property entry second, the same order export produces.
        TFlexCompress archive;
        archive.FileName = path.toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        std::ifstream cell(cll.toStdString(), std::ios::binary);
        // The property text is converted from UTF-8 to GB18030 and ends in CRLF, matching the
        // property bytes the export test expects.
        std::istringstream property(Gb18030::fromUtf8(("title=" + title + "\r\n").toStdString()));
        EXPECT_EQ(archive.AddFromStream("cell", cell, 0, 0, TFlexCompress::faArchive, 0),
                  TFXCOutcome::Completed);
        EXPECT_EQ(archive.AddFromStream("property", property, 0, 0, TFlexCompress::faArchive, 0),
                  TFXCOutcome::Completed);
        archive.CloseArchive();
        return path;
    }

    // Imports a template file on the node titled at, answering the question with answer.
    void importOn(const QString& at, const QString& kwm, const QString& answer = QString())
    {
        select(at);
        ScriptedPrompt prompt;
        prompt.answerFile(kwm);
        // A node that already is a template asks a question before importing. A folder asks none,
        // so the answer stays empty there.
        if (!answer.isEmpty())
            answerBox(prompt, answer);
        // Yes replaces the template and is followed by a success message, which must also be
        // answered.
        if (answer == QLatin1String("btnYes"))
            answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuImportTemplateClick();
    }

    // Two custom templates of different content: 甲 (31.5, before 混凝土) and 乙 (7, the
    // first template of 土建).
    void addTwoCustom()
    {
        // No on the template node 混凝土 (key 32) inserts 甲 before it, halfway from 31: 31.5. The
        // folder 土建 asks nothing, so 乙 is imported straight into it.
        importOn(QStringLiteral("混凝土"), makeKwm("a", QStringLiteral("甲"), "甲的内容"),
                 QStringLiteral("btnNo"));
        importOn(QStringLiteral("土建"), makeKwm("b", QStringLiteral("乙"), "乙的内容"));
        ASSERT_NE(nodeByTitle(tree(), QStringLiteral("甲")), nullptr);
        ASSERT_NE(nodeByTitle(tree(), QStringLiteral("乙")), nullptr);
    }

    struct State
    {
        // library and mirror are the two library tables in libDir; project is the project's own
        // node table. files lists the library's .cll names sorted by name, so adding or removing
        // one file shows up in a comparison.
        QList<double> library, mirror, project;
        QStringList files;
        bool modified;
        // The defaulted comparison checks every field, including the modified flag, so a test must
        // clear that flag before snapshotting if it means to compare only data.
        bool operator==(const State&) const = default;
    };
    State state() const
    {
        State s;
        s.library = keysOf(libDir, templateTableName);
        s.mirror = keysOf(libDir, projectTableTemplateName);
        // Refreshing makes rows written through another handle visible before the fresh read in
        // keysOf.
        project->table->Refresh();
        s.project = keysOf(project->GetWorkDir(), project->GetTableName());
        s.files = QDir(libDir).entryList({QStringLiteral("*.cll")}, QDir::Files, QDir::Name);
        s.modified = project->IsModified();
        return s;
    }

    // An empty string means the key is absent from the named table.
    QString libraryTitle(const QString& name, double key) const
    {
        Table table(libDir, name);
        table.Open();
        return table.FindKey(key) ? table.FieldByName(QStringLiteral("Title")).AsString()
                                  : QString();
    }

    void writeVorex(const QString& body)
    {
        // Truncate replaces any earlier script body. Owner read, write and execute bits make it
        // runnable, which ProgramPath appears to require; see the not-executable case.
        QFile file(GetAppDir() + "vorex.exe");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }
    // An editor that writes its argument count and arguments, one a line, beside itself.
    void writeRecordingVorex()
    {
        // The stale args file is removed first, so a later existence check can only succeed for
        // the new run.
        QFile::remove(argsFile());
        // The script writes to a temporary file and renames it, so the args file appears only once
        // it is complete. The first line is the argument count, then one argument per line.
        writeVorex(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\"\n"
                                  "mv \"$0.args.tmp\" \"$0.args\"\n"));
    }
    static QString argsFile() { return GetAppDir() + "vorex.exe.args"; }
    static QStringList recordedArgs()
    {
        QFile file(argsFile());
        // Returns an empty list when the editor has not run. Empty lines are dropped, so a blank
        // argument would be lost.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Holds the archives the helpers make and the export target; it is removed with the fixture.
    QTemporaryDir dir;
    ProjectFile* project = nullptr;
};

TEST_F(TemplateLibraryTest, ImportAddsTemplatesBeforeANodeAndIntoAFolder)
{
    // The library starts with keys 1, 2, 3, 11, 21, 31 and 32. Importing adds 7 for 乙 and 31.5 for
    // 甲 to it, and the mirror must track it exactly.
    const State before = state();
    addTwoCustom();
    const State after = state();
    EXPECT_EQ(after.library, (QList<double>{1, 2, 3, 7, 11, 21, 31, 31.5, 32}));
    EXPECT_EQ(after.mirror, after.library);
    // In the project, 甲 keeps its library key 31.5, while 乙 gets project key 26. The library key 7
    // is held separately as OriginPt.
    EXPECT_EQ(after.project, (QList<double>{1, 2, 3, 11, 21, 26, 31, 31.5, 32}));
    EXPECT_EQ(after.files.size(), before.files.size() + 2);
    EXPECT_TRUE(after.modified);

    // Node data: own key in the project, library key as OriginPt, placed and titled.
    QTreeWidgetItem* a = nodeByTitle(tree(), QStringLiteral("甲"));
    QTreeWidgetItem* b = nodeByTitle(tree(), QStringLiteral("乙"));
    EXPECT_EQ(GetNodeRec(a).Pt, 31.5);
    EXPECT_EQ(GetNodeRec(a).OriginPt, 31.5);
    EXPECT_EQ(GetNodeRec(a).Type, NodeType::TemplateNode);
    // 甲 sits directly before 混凝土 among its siblings.
    EXPECT_EQ(a->parent()->indexOfChild(a) + 1,
              a->parent()->indexOfChild(nodeByTitle(tree(), QStringLiteral("混凝土"))));
    EXPECT_EQ(GetNodeRec(b).Pt, 26);
    EXPECT_EQ(GetNodeRec(b).OriginPt, 7);
    EXPECT_EQ(b->parent()->text(0), QStringLiteral("土建"));
    EXPECT_EQ(b->parent()->indexOfChild(b), 0);
    EXPECT_EQ(recordOf(*project, 26).OriginPt, 7);
    EXPECT_EQ(libraryTitle(templateTableName, 7), QStringLiteral("乙"));

    // New worksheets copy their own template.
    for (const auto& [title, text] :
         {std::pair{QStringLiteral("甲"), QStringLiteral("甲的内容")},
          std::pair{QStringLiteral("乙"), QStringLiteral("乙的内容")}}) {
        SCOPED_TRACE(title.toStdString());
        select(title);
        ScriptedPrompt prompt;
        QString offered;
        // The worksheet-name prompt is answered 新表, and the title it offered is captured; that
        // title must equal the template's own title.
        answerInput(prompt, QStringLiteral("新表"), true, &offered);
        QTreeWidgetItem* node =
            content->AddNewDoc(*project, GetNodeRec(tree()->currentItem()).OriginPt);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(offered, title);
        QString fileName;
        recordOf(*project, GetNodeRec(node).Pt, nullptr, &fileName);
        // Each worksheet carries its own template's cell text, so 甲 and 乙 were not mixed up.
        EXPECT_EQ(sheetText(project->GetWorkDir() + fileName + ".cll"), text);
    }
}

TEST_F(TemplateLibraryTest, ImportNeedsOnlyTheTitle)
{
    // A property entry holding only a title line is enough for the import to succeed. A worksheet
    // made from the result still gets the cell text.
    importOn(QStringLiteral("混凝土"), makeTitleOnlyKwm("t", QStringLiteral("丙"), "丙的内容"),
             QStringLiteral("btnNo"));
    select(QStringLiteral("丙"));
    ScriptedPrompt prompt;
    answerInput(prompt, QStringLiteral("新表"), true);
    QTreeWidgetItem* node =
        content->AddNewDoc(*project, GetNodeRec(tree()->currentItem()).OriginPt);
    ASSERT_NE(node, nullptr);
    QString fileName;
    recordOf(*project, GetNodeRec(node).Pt, nullptr, &fileName);
    EXPECT_EQ(sheetText(project->GetWorkDir() + fileName + ".cll"), QStringLiteral("丙的内容"));
}

TEST_F(TemplateLibraryTest, ImportOverATemplateReplacesItsFileAndLibraryTitle)
{
    addTwoCustom();
    const State before = state();
    project->SetModified(false);
    // Yes on an existing template replaces it in place: no key, file name or project row is added
    // or removed. Only the library title and the file content change, and the project is marked
    // modified.
    importOn(QStringLiteral("甲"), makeKwm("c", QStringLiteral("丙"), "丙的内容"),
             QStringLiteral("btnYes"));
    State after = state();
    EXPECT_TRUE(after.modified);
    after.modified = false;
    EXPECT_EQ(after, [&] {
        State s = before;
        s.modified = false;
        return s;
    }());
    EXPECT_EQ(libraryTitle(templateTableName, 31.5), QStringLiteral("丙"));
    EXPECT_EQ(libraryTitle(projectTableTemplateName, 31.5), QStringLiteral("丙"));
    // The tree node keeps the title 甲 even though both library tables now carry 丙.
    EXPECT_NE(nodeByTitle(tree(), QStringLiteral("甲")), nullptr);

    // Cancel changes nothing.
    project->SetModified(false);
    const State unchanged = state();
    // Cancel leaves even the modified flag untouched.
    importOn(QStringLiteral("甲"), makeKwm("d", QStringLiteral("丁"), "丁"),
             QStringLiteral("btnCancel"));
    EXPECT_EQ(state(), unchanged);
}

TEST_F(TemplateLibraryTest, ImportOfATitleTheLibraryHasAsks)
{
    addTwoCustom();
    project->SetModified(false);
    const State before = state();
    struct Case
    {
        const char* at;
        QStringList answers;
        bool added;
    };
    // Into a folder; before a template node; over another template.
    const Case cases[] = {
        {"土建", {"btnNo"}, false},
        {"混凝土", {"btnNo", "btnNo"}, false},
        {"混凝土", {"btnYes", "btnNo"}, false},
        {"土建", {"btnYes"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at) + " " + c.answers.join(' ').toStdString());
        select(QString::fromUtf8(c.at));
        ScriptedPrompt prompt;
        prompt.answerFile(makeKwm("dup", QStringLiteral("甲"), "再一个甲"));
        QString question;
        for (int i = 0; i < c.answers.size(); ++i)
            answerBox(prompt, c.answers[i], i + 1 == c.answers.size() ? &question : nullptr);
        content->mnuImportTemplateClick();
        EXPECT_TRUE(question.contains(QStringLiteral("已有名为“甲”的模板")))
            << question.toStdString();
        if (!c.added) {
            EXPECT_EQ(state(), before);
        }
    }
    // Only the final case added a template, so the library grew by exactly one.
    EXPECT_EQ(state().library.size(), before.library.size() + 1);

    // The template's own title over itself asks nothing more.
    select(QStringLiteral("乙"));
    ScriptedPrompt prompt;
    prompt.answerFile(makeKwm("same", QStringLiteral("乙"), "新的乙"));
    // Reusing a template's own title while replacing it raises no duplicate question. Only the
    // replace answer and the success message are needed.
    answerBox(prompt, QStringLiteral("btnYes"));
    QString done;
    answerBox(prompt, QStringLiteral("btnOK"), &done);
    content->mnuImportTemplateClick();
    EXPECT_EQ(done, QStringLiteral("成功导入工作表模板."));
}

TEST_F(TemplateLibraryTest, DeleteOnlyRemovesCustomTemplates)
{
    addTwoCustom();
    // An installed template keyed with a fraction stays installed.
    {
        // Setting DirCode on 乙's rows in the library and its mirror makes delete refuse 乙 just
        // like the installed 混凝土, so the refusal follows that column.
        for (const QString& name : {templateTableName, projectTableTemplateName}) {
            Table table(libDir, name);
            table.UpdateWhere({{QStringLiteral("DirCode"), QStringLiteral("C03")}},
                              TableFilter::Equals(QStringLiteral("Pt"), 7));
        }
    }
    project->SetModified(false);
    for (const QString& title : {QStringLiteral("混凝土"), QStringLiteral("乙")}) {
        SCOPED_TRACE(title.toStdString());
        const State before = state();
        select(title);
        ScriptedPrompt prompt;
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuDeleteTemplateClick();
        // A refusal shows a message and leaves every table, file and the modified flag as they
        // were.
        EXPECT_EQ(text, QStringLiteral("不是自定义的模板，不能删除。"));
        EXPECT_EQ(state(), before);
    }

    // A custom template goes from the three tables with its worksheets; its file stays.
    addWorksheet(*project, 31.6, 31.5, QStringLiteral("甲表"), {QStringLiteral("x")});
    project->BuildTree();
    const State before = state();
    select(QStringLiteral("甲"));
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnNo"));
        content->mnuDeleteTemplateClick();
    }
    // Answering No to the confirmation changes nothing.
    EXPECT_EQ(state(), before);
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnYes"));
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuDeleteTemplateClick();
    }
    const State after = state();
    EXPECT_FALSE(after.library.contains(31.5));
    EXPECT_FALSE(after.mirror.contains(31.5));
    EXPECT_FALSE(after.project.contains(31.5));
    EXPECT_FALSE(after.project.contains(31.6));
    // The library's .cll list is unchanged, so the template's file stays on disk after its rows
    // are gone.
    EXPECT_EQ(after.files, before.files);
    EXPECT_TRUE(after.modified);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("甲")), nullptr);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("甲表")), nullptr);
}

TEST_F(TemplateLibraryTest, DeleteClosesTheWindowsBelowFirst)
{
    addTwoCustom();
    // A document window that can be told to refuse closing, so the test can block the delete.
    struct Window : TformWithButton
    {
        bool refuse = false;
        void closeEvent(QCloseEvent* event) override
        {
            if (refuse)
                event->ignore();
            else
                TformWithButton::closeEvent(event);
        }
    };
    QPointer<Window> window;
    // The factory replaces the project's document creation, so opening a worksheet yields this
    // Window inside the MDI area.
    ProjectFile::SetDocumentFactory(
        [&](ProjectFile&, double, QTreeWidgetItem*, qint16) -> TformWithButton* {
            window = new Window;
            main->mdiArea->addSubWindow(window);
            return window;
        });
    addWorksheet(*project, 31.6, 31.5, QStringLiteral("甲表"), {QStringLiteral("x")});
    project->BuildTree();
    select(QStringLiteral("甲表"));
    content->mnuEditDocClick();
    ASSERT_TRUE(window);
    // The refusing window makes delete stop before any table changes, even after the user answers
    // Yes.
    window->refuse = true;
    const State before = state();
    select(QStringLiteral("甲"));
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnYes"));
        content->mnuDeleteTemplateClick();
    }
    EXPECT_EQ(state(), before);
    window->refuse = false;
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnYes"));
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuDeleteTemplateClick();
    }
    // Deferred deletions run here, so the closed window is actually destroyed before the document
    // list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(project->Documents().empty() || !project->Documents().front());
    EXPECT_FALSE(state().library.contains(31.5));
}

// A template with worksheets under it goes only on 是 to a question that names them, and
// Enter answers 否. The worksheets leave the work folder with it; the project is modified.
TEST_F(TemplateLibraryTest, DeletingATemplateNamesTheWorksheetsThatGoWithIt)
{
    addTwoCustom();
    // The work-folder files expected for the two worksheets added below.
    const QStringList files = {
        project->GetWorkDir() + QStringLiteral("W31600.cll"),
        project->GetWorkDir() + QStringLiteral("W31700.cll"),
    };
    addWorksheet(*project, 31.6, 31.5, QStringLiteral("甲表"), {QStringLiteral("x")});
    addWorksheet(*project, 31.7, 31.5, QStringLiteral("甲表二"), {QStringLiteral("y")});
    project->BuildTree();
    project->SetModified(false);
    const State before = state();
    select(QStringLiteral("甲"));
    QString text;
    QString detail;
    {
        ScriptedPrompt prompt;
        // The dialog's label and memo are read, then Return is pressed, and the dialog's own
        // result is returned as the answer.
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TFormShowMessage&>(dialog);
            text = form.Label1->text();
            detail = form.Memo1->toPlainText();
            QTest::keyClick(&dialog, Qt::Key_Return);
            return dialog.result();
        });
        content->mnuDeleteTemplateClick();
    }
    // The message counts the worksheets and names them in order; the memo lists one name per line.
    EXPECT_TRUE(text.contains(QStringLiteral("2个工作表（甲表、甲表二）"))) << text.toStdString();
    EXPECT_EQ(detail, QStringLiteral("甲表\n甲表二"));
    EXPECT_EQ(state(), before);
    for (const QString& file : files)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnYes"));
        answerBox(prompt, QStringLiteral("btnOK"));
        content->mnuDeleteTemplateClick();
    }
    const State after = state();
    EXPECT_FALSE(after.project.contains(31.5));
    EXPECT_FALSE(after.project.contains(31.6));
    EXPECT_FALSE(after.project.contains(31.7));
    EXPECT_TRUE(after.modified);
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

// Makes every insert, update or delete of a table file fail.
void breakTable(const QString& folder, const QString& name)
{
    // The triggers are created inside the table's file, named by operation, and abort every
    // insert, update and delete with an error. They are never dropped.
    TableConnection connection(Table::FindTableFile(folder, name));
    for (const char* what : {"INSERT", "UPDATE", "DELETE"})
        connection.run(
            QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON %2 BEGIN SELECT "
                           "RAISE(ABORT, 'injected'); END")
                .arg(QLatin1String(what), TableConnection::quoted(TableConnection::kTableName)));
}

TEST_F(TemplateLibraryTest, AFailingTableChangesNothing)
{
    addTwoCustom();
    project->SetModified(false);
    // The project table fails last, the mirror in the middle: the steps before are undone.
    for (const bool projectFails : {true, false}) {
        SCOPED_TRACE(projectFails ? "project table" : "mirror table");
        if (projectFails)
            breakTable(project->GetWorkDir(), project->GetTableName());
        else
            breakTable(libDir, projectTableTemplateName);
        const State before = state();
        select(QStringLiteral("甲"));
        {
            ScriptedPrompt prompt;
            // No inserts a new template before 甲. The failure is reported in a message answered
            // with OK; afterwards no row, file or node remains and the flag stays clear.
            prompt.answerFile(makeKwm("e", QStringLiteral("戊"), "戊"));
            answerBox(prompt, QStringLiteral("btnNo"));
            answerBox(prompt, QStringLiteral("btnOK"));
            content->mnuImportTemplateClick();
        }
        EXPECT_EQ(state(), before);
        EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("戊")), nullptr);
        {
            ScriptedPrompt prompt;
            answerBox(prompt, QStringLiteral("btnYes"));
            answerBox(prompt, QStringLiteral("btnOK"));
            content->mnuDeleteTemplateClick();
        }
        EXPECT_EQ(state(), before);
        EXPECT_NE(nodeByTitle(tree(), QStringLiteral("甲")), nullptr);
        // Replacing 甲 when the mirror fails also leaves the library title 甲, so the library update
        // made before the mirror write is undone.
        if (!projectFails) {
            ScriptedPrompt prompt;
            prompt.answerFile(makeKwm("f", QStringLiteral("己"), "己"));
            answerBox(prompt, QStringLiteral("btnYes"));
            answerBox(prompt, QStringLiteral("btnOK"));
            content->mnuImportTemplateClick();
            EXPECT_EQ(state(), before);
            EXPECT_EQ(libraryTitle(templateTableName, 31.5), QStringLiteral("甲"));
        }
    }
}

TEST_F(TemplateLibraryTest, HostileTemplateFilesChangeNothing)
{
    const State before = state();
    // Each file in the test data folder must be rejected with the same message, with no change to
    // tables, files or the modified flag.
    for (const char* name : {"bad-cell.kwm", "not-archive.kwt", "missing-cell.kwt", "nan-key.kwt",
                             "huge-size.kwt", "long-title.kwt"}) {
        SCOPED_TRACE(name);
        select(QStringLiteral("混凝土"));
        ScriptedPrompt prompt;
        prompt.answerFile(QStringLiteral(TOLVANE_TEST_DATA "/") + name);
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuImportTemplateClick();
        EXPECT_EQ(text, QStringLiteral("非法文件格式"));
        EXPECT_EQ(state(), before);
    }
}

TEST_F(TemplateLibraryTest, ExportWritesCellThenProperty)
{
    addTwoCustom();
    select(QStringLiteral("甲"));
    const QString target = dir.filePath("out.txt");
    // A stale archive already sits at the final name, so the export must overwrite it.
    QFile::remove(target + ".kwm");
    {
        QFile old(target + ".kwm");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ScriptedPrompt prompt;
    prompt.answerFile(target);
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuExportTemplateClick();
    EXPECT_EQ(text, QStringLiteral("成功导出模板。"));
    // The export appends .kwm to the chosen name and never writes the chosen name itself.
    EXPECT_FALSE(QFile::exists(target));

    TFlexCompress archive;
    archive.FileName = (target + ".kwm").toStdString();
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    std::vector<std::string> names;
    TFXCArchiveItem item;
    // Entry names are collected in archive order, so both the names and their order are checked.
    for (bool ok = archive.FindFirst("*", item); ok; ok = archive.FindNext(item))
        names.push_back(item.FileName);
    archive.CloseArchive();
    EXPECT_EQ(names, (std::vector<std::string>{"cell", "property"}));

    ExchangeContent read;
    QString reason;
    ASSERT_TRUE(TemplateArchive::Read(target + ".kwm", read, reason)) << reason.toStdString();
    // The property is parent, library key and title lines, each ending in CRLF, with the title
    // stored as raw GB18030 bytes.
    EXPECT_EQ(read.property.toBytes(), QByteArray("parent=3\r\norigin=31.5\r\ntitle=") +
                                           QByteArray("\xBC\xD7", 2) + QByteArray("\r\n"));
    CellDocument doc;
    ASSERT_EQ(doc.openData(read.cell, GetBuiltInCellPassword()), 1);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("甲的内容"));
    // The folder of the export is remembered with a trailing slash.
    EXPECT_EQ(Settings().read(SettingKeys::LastTemplateDir), dir.path() + "/");
}

TEST_F(TemplateLibraryTest, RenameTemplateTakesQuotesAndUnderscores)
{
    addTwoCustom();
    select(QStringLiteral("甲"));
    // On a template node, the popup shows template rename, template delete and cell import, and
    // hides plain rename and cell export.
    content->projectPopupPopup();
    EXPECT_TRUE(content->mniRenameTemplate->isVisible());
    EXPECT_FALSE(content->mnuRename->isVisible());
    EXPECT_TRUE(content->mnuDeleteTemplate->isVisible());
    EXPECT_TRUE(content->mnuImportCell->isVisible());
    EXPECT_FALSE(content->mnuExportCell->isVisible());
    // A title containing a quote and SQL-like text, and one with underscores, must each be stored
    // verbatim, while 混凝土 at key 32 keeps its own title.
    for (const QString& title : {QStringLiteral("甲' or 1=1"), QStringLiteral("G1_甲_新")}) {
        SCOPED_TRACE(title.toStdString());
        // After the first rename, the node carries the new title, so the second pass selects it by
        // that title.
        select(nodeByTitle(tree(), QStringLiteral("甲")) ? QStringLiteral("甲")
                                                         : QStringLiteral("甲' or 1=1"));
        content->mniRenameTemplate->trigger();
        auto* editor = tree()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(title);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(libraryTitle(templateTableName, 31.5), title);
        EXPECT_EQ(libraryTitle(projectTableTemplateName, 31.5), title);
        EXPECT_EQ(libraryTitle(templateTableName, 32), QStringLiteral("混凝土"));
    }
}

TEST_F(TemplateLibraryTest, CopyAndEditStartsTheEditorOnTheRightFile)
{
    addTwoCustom();
    project->SetModified(false);

    // Without an editor nothing is copied.
    for (const char* kind : {"absent", "not executable", "folder"}) {
        SCOPED_TRACE(kind);
        QFile::remove(GetAppDir() + "vorex.exe");
        QDir(GetAppDir()).rmdir("vorex.exe");
        if (kind == std::string("not executable")) {
            writeVorex("#!/bin/sh\n");
            QFile::setPermissions(GetAppDir() + "vorex.exe",
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (kind == std::string("folder")) {
            QDir(GetAppDir()).mkdir("vorex.exe");
        }
        EXPECT_TRUE(TemplateEditor::ProgramPath().isEmpty());
        const State before = state();
        select(QStringLiteral("甲"));
        ScriptedPrompt prompt;
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        content->mnuEditTemplateClick();
        // Without a usable editor, a message is shown and nothing is copied or changed.
        EXPECT_EQ(text, TemplateEditor::MissingText());
        EXPECT_EQ(state(), before);
    }
    // The folder left by the last case is removed so the recording script can be written in its
    // place.
    QDir(GetAppDir()).rmdir("vorex.exe");
    writeRecordingVorex();

    // No: the template itself.
    select(QStringLiteral("乙"));
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnNo"));
        const State before = state();
        content->mnuEditTemplateClick();
        EXPECT_EQ(state(), before);
    }
    // The editor starts without being waited for, so the args file is polled for.
    QTRY_VERIFY(QFile::exists(argsFile()));
    QStringList args = recordedArgs();
    ASSERT_EQ(args.size(), 2);
    // One argument: the path of the template's own .cll, which holds 乙's text.
    EXPECT_EQ(args[0], "1");
    EXPECT_EQ(sheetText(args[1]), QStringLiteral("乙的内容"));

    // Cancel: nothing.
    QFile::remove(argsFile());
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnCancel"));
        const State before = state();
        content->mnuEditTemplateClick();
        EXPECT_EQ(state(), before);
    }

    // Yes: a copy keyed half-way before the template, in all three tables.
    select(QStringLiteral("甲"));
    const State before = state();
    {
        ScriptedPrompt prompt;
        answerBox(prompt, QStringLiteral("btnYes"));
        QString offered;
        answerInput(prompt, QStringLiteral("甲副本"), true, &offered);
        content->mnuEditTemplateClick();
        // The offered name is the title with （副本） appended; the test answers 甲副本 instead, and that
        // becomes the copy's title.
        EXPECT_EQ(offered, QStringLiteral("甲（副本）"));
    }
    QTRY_VERIFY(QFile::exists(argsFile()));
    args = recordedArgs();
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(sheetText(args[1]), QStringLiteral("甲的内容"));
    const State after = state();
    // The copy gets its own library .cll file, and the editor is started on that file rather than
    // on 甲's.
    EXPECT_EQ(after.files.size(), before.files.size() + 1);
    EXPECT_TRUE(after.library.contains(31.25));
    EXPECT_TRUE(after.mirror.contains(31.25));
    EXPECT_TRUE(after.project.contains(31.25));
    EXPECT_TRUE(after.modified);
    QTreeWidgetItem* copy = nodeByTitle(tree(), QStringLiteral("甲副本"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetNodeRec(copy).OriginPt, 31.25);
    EXPECT_EQ(recordOf(*project, 31.25).OriginPt, 31.25);
    {
        Table library(libDir, templateTableName);
        library.Open();
        ASSERT_TRUE(library.FindKey(31.25));
        const QString fileName = library.FieldByName(QStringLiteral("FileName")).AsString();
        EXPECT_EQ(QFileInfo(args[1]).fileName(), fileName + ".cll");
        // The mirror and the project name the copy's file as well.
        Table mirror(libDir, projectTableTemplateName);
        mirror.Open();
        ASSERT_TRUE(mirror.FindKey(31.25));
        EXPECT_EQ(mirror.FieldByName(QStringLiteral("FileName")).AsString(), fileName);
        QString inProject;
        recordOf(*project, 31.25, nullptr, &inProject);
        EXPECT_EQ(inProject, fileName);
    }

    // The copy is deletable; the installed template keyed 11 is not.
    {
        Table library(libDir, templateTableName);
        // The copy counts as custom and so can be deleted; the installed template keyed 11 cannot.
        EXPECT_TRUE(TemplateLibrary::IsCustomTemplate(library, 31.25));
        EXPECT_FALSE(TemplateLibrary::IsCustomTemplate(library, 11));
    }
}

TEST(TemplateEditorStart, APathWithABlankIsOneArgument)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("editor");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its argument count and arguments to a temporary file, then renames it
    // beside itself.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(TemplateEditor::Start(program, QStringLiteral("/tmp/a b/模板 1.cll")));
    QTRY_VERIFY(QFile::exists(program + ".args"));
    QFile args(program + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // A path with blanks and non-ASCII characters arrives as exactly one argument, unsplit.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("1\n/tmp/a b/模板 1.cll\n"));
}

} // namespace
