/*
 * Tests importing worksheets from another project file into the open project, driven through the
 * File menu's import action. A ScriptedPrompt answers, in order, the file dialog, the password
 * dialog, the import form and the final message box. ImportFromProjectTest builds a source project
 * with worksheets under template nodes, saves it to src.kpj in a temporary folder, and builds a
 * target with one matching custom template. Archive helpers read and rewrite the .kpj entries, so
 * tests can produce legacy or malformed project files. Checks cover the summary text, the target's
 * records and .cll contents, the tree, the source file's hash and the temp folder, and
 * ProjectImporter is also called directly.
 */
#include "NavigatorFixture.h"

#include "archive/TFlexCompress.h"
#include "core/ProjectPassword.h"
#include "core/RandomSource.h"
#include "core/TPasswordDlg.h"
#include "navigator/ProjectImporter.h"
#include "navigator/TformImportFromProject.h"
#include "navigator/TreeChecks.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <list>
#include <map>
#include <sstream>

namespace {

using Entries = std::map<std::string, std::string>;

// Shares the files folder among the helpers; the project creation, tree lookups and prompt helpers
// come from NavigatorTest.
class ImportFromProjectTest : public NavigatorTest
{
protected:
    // Every file a test writes or reads lives under files, which lasts as long as the fixture.
    QString path(const QString& name) const { return files.filePath(name); }

    // Appends a template node record at pt under fpt with the given OriginPt; an empty DirCode
    // makes it a custom template, which the importer can only match by title.
    static void addTemplate(ProjectFile& project, double pt, double fpt, double origin,
                            const QString& title)
    {
        Table& table = *project.table;
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(fpt);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(origin);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("Type")).SetInteger(NodeType::TemplateNode);
        table.FieldByName(QStringLiteral("DirCode")).SetString(QString());
        table.Post();
    }

    // The source project: A and B (deleted) of 钢筋原材料, C of 混凝土, D of the custom
    // template 自定义 (no DirCode), F of the custom template 另一个, E right under 土建.
    ProjectFile* makeSource()
    {
        // Each worksheet pt is a decimal child of its template's pt, for example 31.1 under 31,
        // and its cell list gives the text that children() reads back.
        ProjectFile* project = newProject(all3);
        if (!project)
            return nullptr;
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("a")});
        // The trailing true marks B as deleted, which puts it in the source's recycle bin.
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"), {QStringLiteral("b")}, true);
        addWorksheet(*project, 32.1, 32, QStringLiteral("C"), {QStringLiteral("c")});
        addTemplate(*project, 33, 3, 11.5, QStringLiteral("自定义"));
        addWorksheet(*project, 33.1, 33, QStringLiteral("D"), {QStringLiteral("d")});
        addTemplate(*project, 34, 3, 11.25, QStringLiteral("另一个"));
        addWorksheet(*project, 34.1, 34, QStringLiteral("F"), {QStringLiteral("f")});
        // 3.9 sits directly under 3 with no template node in between, which is why the importer
        // skips E.
        addWorksheet(*project, 3.9, 3, QStringLiteral("E"), {QStringLiteral("e")});
        // Built after all records are in, so the tree shows every node.
        project->BuildTree();
        return project;
    }

    bool save(ProjectFile& project, const QString& file)
    {
        // Save(false) asks for a file name; answerFile supplies it in advance. A result of 1 means
        // saved.
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        return project.Save(false) == 1;
    }

    // The source, prepared by prepare, saved to src.kpj and closed; then the target with the
    // custom template 自定义 of its own, active.
    ProjectFile* closedSourceAndTarget(const QString& password = {},
                                       const std::function<void(ProjectFile&)>& prepare = {})
    {
        // Returns null on any failed step, so callers can stop with ASSERT_NE.
        ProjectFile* source = makeSource();
        if (!source)
            return nullptr;
        // The password and prepare are applied before saving, so both end up in src.kpj.
        if (!password.isEmpty())
            source->SetProjectPassword(password);
        if (prepare)
            prepare(*source);
        // Closing forces the import to unpack the saved file rather than read an open project.
        if (!save(*source, path(QStringLiteral("src.kpj"))) || source->Close() != 1)
            return nullptr;
        return makeTarget();
    }

    ProjectFile* makeTarget()
    {
        ProjectFile* target = newProject(all3);
        if (!target)
            return nullptr;
        // The same 自定义 at 33 lets D find its template; 另一个 at 34 is absent here, so F is skipped.
        addTemplate(*target, 33, 3, 11.5, QStringLiteral("自定义"));
        target->BuildTree();
        // Cleared so a test can tell whether the import marked the target as changed.
        target->SetModified(false);
        return target;
    }

    static QByteArray digest(const QString& file)
    {
        // If the file cannot be opened, readAll gives nothing and the hash is that of empty input,
        // which would not equal a real file's hash.
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    static QStringList leftovers()
    {
        // The folder the import unpacks a closed source into; tests compare its listing before and
        // after an import.
        return QDir(GetTempDir() + projectDirName)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Children of the record pt: title and file bytes, in key order.
    static QStringList children(ProjectFile& project, double pt)
    {
        QStringList out;
        Table& table = *project.table;
        // Filtering is switched off and the table refreshed so deleted records are listed too,
        // e.g. "B:b:deleted". The float comparison is exact because every fpt used is a whole
        // number.
        table.SetFiltered(false);
        table.Refresh();
        for (table.First(); !table.Eof(); table.Next()) {
            if (table.FieldByName(QStringLiteral("Fpt")).AsFloat() != pt)
                continue;
            const QString file = table.FieldByName(QStringLiteral("FileName")).AsString();
            CellDocument doc;
            const QString cll = project.GetWorkDir() + file + QStringLiteral(".cll");
            // Cell (1, 1, 0) holds the worksheet's text; "?" marks a record whose .cll does not
            // open.
            const QString text = doc.OpenFile(cll, QString()) == 1 ? doc.GetCellString(1, 1, 0)
                                                                   : QStringLiteral("?");
            out << table.FieldByName(QStringLiteral("Title")).AsString() + QLatin1Char(':') + text +
                       (table.FieldByName(QStringLiteral("Deleted")).AsBoolean()
                            ? QStringLiteral(":deleted")
                            : QString());
        }
        return out;
    }

    // The File menu's item, enabled as it is while a project is open.
    void triggerImport()
    {
        main->EnableProjectActions(true);
        main->actionFileImport->trigger();
    }

    // Runs the import of file: ticks by the step, then OK; the summary box's text.
    QString import(ScriptedPrompt& prompt, const QString& file,
                   const std::function<void(TformImportFromProject&)>& ticks)
    {
        // Handlers are consumed in order: file dialog, then the import form, then the message box
        // whose text becomes the summary.
        QString summary;
        prompt.answerFile(file);
        prompt.onDialog([ticks](QDialog& dialog) {
            auto& form = dynamic_cast<TformImportFromProject&>(dialog);
            // Every node is expanded before ticks runs, so the nodes it looks up by title are
            // shown.
            form.tvProjectStructure->expandAll();
            ticks(form);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        answerBox(prompt, QStringLiteral("btnOK"), &summary);
        triggerImport();
        return summary;
    }

    static Entries entries(const QString& archivePath)
    {
        Entries out;
        TFlexCompress archive;
        // Names are collected first and extracted afterwards; names ending in '/' are folders and
        // are left out, so the map holds only files, keyed by stored path plus name.
        archive.FileName = archivePath.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        TFXCArchiveItem item;
        std::vector<std::string> names;
        for (bool found = archive.FindFirst("*.*", item); found; found = archive.FindNext(item))
            names.push_back(item.StoredPath + item.FileName);
        for (const std::string& name : names) {
            if (name.empty() || name.back() == '/')
                continue;
            std::ostringstream data;
            archive.ExtractToStream(name, data);
            out[name] = data.str();
        }
        archive.CloseArchive();
        return out;
    }

    static void write(const QString& archivePath, const Entries& content)
    {
        // Removed first so that fmCreate starts a fresh archive rather than extending an old one.
        QFile::remove(archivePath);
        TFlexCompress archive;
        archive.FileName = archivePath.toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        archive.BeginUpdate();
        // The streams are read when the update ends.
        std::list<std::istringstream> data;
        for (const auto& [name, bytes] : content)
            archive.AddFromStream(name, data.emplace_back(bytes));
        archive.EndUpdate();
        archive.CloseArchive();
    }

    // The first top-level entry, in name order, whose name ends in ".DB" (for example "A;x.DB");
    // an empty string when there is none.
    static std::string tableEntry(const Entries& content)
    {
        for (const auto& [name, bytes] : content) {
            if (name.size() > 3 && name.substr(name.size() - 3) == ".DB" &&
                name.find('/') == std::string::npos)
                return name;
        }
        return {};
    }

    // Changes the project table of an archive's entries through the table engine.
    void editTable(Entries& content, const std::function<void(Table&)>& edit)
    {
        // The entry's bytes are written as a file under files, so the table engine can open them
        // by name.
        const std::string name = tableEntry(content);
        const QString file = path(QString::fromStdString(name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content[name].data(), qint64(content[name].size()));
        out.close();
        {
            Table table(files.path(), QString::fromStdString(name));
            // Indexed on Pt, so FindKey in edit looks records up by their pt.
            table.SetIndexFieldNames(QStringLiteral("Pt"));
            table.Open();
            edit(table);
            table.Close();
        }
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        content[name] = in.readAll().toStdString();
    }

    QTemporaryDir files;
};

TEST_F(ImportFromProjectTest, ClosedSourceImportsTickedWorksheetsUnderMatchingTemplates)
{
    ProjectFile* target = closedSourceAndTarget();
    ASSERT_NE(target, nullptr);
    const QString source = path(QStringLiteral("src.kpj"));
    // The hash and the temp listing are taken before the import, to prove afterwards that neither
    // changed.
    const QByteArray before = digest(source);
    const QStringList tempBefore = leftovers();

    ScriptedPrompt prompt;
    const QString summary = import(prompt, source, [](TformImportFromProject& form) {
        QTreeWidget* t = form.tvProjectStructure;
        // A closed source hides its recycle bin.
        EXPECT_EQ(nodeByTitle(t, QStringLiteral("B")), nullptr);
        // A click on a box ticks its subtree.
        tick(t, nodeByTitle(t, QStringLiteral("土建")));
        for (const char* title : {"A", "C", "D", "E", "F", "混凝土"})
            EXPECT_TRUE(TreeChecks::IsNodeChecked(nodeByTitle(t, QString::fromUtf8(title))))
                << title;
        // Space toggles the one box.
        t->setFocus();
        t->setCurrentItem(nodeByTitle(t, QStringLiteral("混凝土")));
        // Space unticks only 混凝土; its child C keeps its tick.
        QTest::keyClick(t, Qt::Key_Space);
        EXPECT_FALSE(TreeChecks::IsNodeChecked(nodeByTitle(t, QStringLiteral("混凝土"))));
        EXPECT_TRUE(TreeChecks::IsNodeChecked(nodeByTitle(t, QStringLiteral("C"))));
        // Folders and template nodes are ticked but only worksheets are taken.
        QStringList keys;
        for (const NodeRec& rec : form.CollectCheckedSheets(false))
            keys << QString::number(rec.Pt);
        // The keys come back in ascending order: 3.9 first, then 31.1 to 34.1. B is missing
        // because the recycle bin is hidden.
        EXPECT_EQ(keys, QStringList({"3.9", "31.1", "32.1", "33.1", "34.1"}));
    });
    // E has no template node and F's custom template is not in the target.
    EXPECT_EQ(summary, QStringLiteral("已导入3个工作表，跳过2个，失败0个。"));
    EXPECT_EQ(children(*target, 31), QStringList({QStringLiteral("A:a")}));
    EXPECT_EQ(children(*target, 32), QStringList({QStringLiteral("C:c")}));
    EXPECT_EQ(children(*target, 33), QStringList({QStringLiteral("D:d")}));
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("E")), nullptr);
    EXPECT_TRUE(target->IsModified());
    // The new nodes show under their template nodes, the last one selected.
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("D"));
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("A"))->parent()->text(0),
              QStringLiteral("钢筋原材料"));
    // The record of the imported A in the target carries OriginPt 31.
    EXPECT_EQ(GetNodeRec(nodeByTitle(tree(), QStringLiteral("A"))).OriginPt, 31);
    // The source stays as it was and its unpacked copy is gone.
    EXPECT_EQ(digest(source), before);
    EXPECT_EQ(leftovers(), tempBefore);
}

TEST_F(ImportFromProjectTest, OpenSourceNeedsNoPasswordAndShowsTheRecycleBinOnRequest)
{
    // The source stays open with its password set, so the import reads it directly.
    ProjectFile* source = makeSource();
    ASSERT_NE(source, nullptr);
    source->SetProjectPassword(QStringLiteral("secret"));
    ASSERT_TRUE(save(*source, path(QStringLiteral("src.kpj"))));
    ProjectFile* target = makeTarget();
    ASSERT_NE(target, nullptr);

    // No handler is registered for the password dialog: the import goes straight to the form.
    ScriptedPrompt prompt;
    const QString summary =
        import(prompt, path(QStringLiteral("src.kpj")), [](TformImportFromProject& form) {
            QTreeWidget* t = form.tvProjectStructure;
            // An open source is read in place, not unpacked.
            EXPECT_FALSE(form.SourceExtracted());
            tick(t, nodeByTitle(t, QStringLiteral("A")));
            // Showing the recycle bin rebuilds the tree and drops the ticks.
            clickBox(form.chkShowTrash);
            form.tvProjectStructure->expandAll();
            ASSERT_NE(nodeByTitle(t, QStringLiteral("B")), nullptr);
            // Showing the recycle bin rebuilds the tree, so A's earlier tick is gone before B is
            // ticked.
            EXPECT_TRUE(form.CollectCheckedSheets(true).empty());
            tick(t, nodeByTitle(t, QStringLiteral("B")));
        });
    EXPECT_EQ(summary, QStringLiteral("已导入1个工作表，跳过0个，失败0个。"));
    // A deleted worksheet goes into the recycle bin, out of sight.
    EXPECT_EQ(children(*target, 31), QStringList({QStringLiteral("B:b:deleted")}));
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("B")), nullptr);
}

TEST_F(ImportFromProjectTest, SelfIsRefused)
{
    // The open project is also the chosen file, which the import must refuse without touching the
    // project.
    ProjectFile* project = makeSource();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(save(*project, path(QStringLiteral("src.kpj"))));
    project->SetModified(false);
    ScriptedPrompt prompt;
    QString text;
    // The same file by another spelling.
    prompt.answerFile(files.path() + QStringLiteral("/./src.kpj"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    triggerImport();
    EXPECT_EQ(text, QStringLiteral("不能从本工程导入工作表到自己！"));
    EXPECT_FALSE(project->IsModified());
}

TEST_F(ImportFromProjectTest, PasswordsOfAClosedSource)
{
    ProjectFile* target = closedSourceAndTarget(QStringLiteral("secret"));
    ASSERT_NE(target, nullptr);
    // The same project with the password in the old plain form.
    Entries legacy = entries(path(QStringLiteral("src.kpj")));
    legacy["sysProp"] = "version=2\r\nHasPassword=y\r\nPassword=plain\r\n";
    write(path(QStringLiteral("legacy.kpj")), legacy);

    // typed is the password entered, ok chooses OK over Cancel, and opens says whether the import
    // form should follow.
    struct Case
    {
        const char* file;
        const char* typed;
        bool ok;
        bool opens;
    };
    // The password is case-sensitive ("Secret" fails); Cancel gets the same wrong-password box;
    // legacy.kpj accepts only its plain password, not the current one.
    for (const Case& c :
         {Case{"src.kpj", "secret", true, true}, Case{"src.kpj", "Secret", true, false},
          Case{"src.kpj", "secret", false, false}, Case{"legacy.kpj", "plain", true, true},
          Case{"legacy.kpj", "secret", true, false}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.typed);
        ScriptedPrompt prompt;
        prompt.answerFile(path(QString::fromLatin1(c.file)));
        QString label;
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TPasswordDlg&>(dialog);
            label = form.Label->text();
            form.Password->setText(QString::fromLatin1(c.typed));
            return ScriptedPrompt::click(dialog, c.ok ? QStringLiteral("确定(&O)")
                                                      : QStringLiteral("取消(&C)"));
        });
        bool shown = false;
        QString text;
        // When the form opens it is cancelled at once, so none of the cases imports anything.
        if (c.opens)
            prompt.onDialog([&](QDialog& dialog) {
                shown = dynamic_cast<TformImportFromProject*>(&dialog) != nullptr;
                return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
            });
        else
            answerBox(prompt, QStringLiteral("btnOK"), &text);
        triggerImport();
        // The password question is asked in every case, including the one that is then cancelled.
        EXPECT_EQ(label, QStringLiteral("源工程已被加密，请输入源工程的密码："));
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(text, c.opens ? QString() : QStringLiteral("输入的密码错误！"));
        EXPECT_FALSE(target->IsModified());
    }
}

TEST_F(ImportFromProjectTest, ATableIsLookedForBeforeThePasswordAndOnlySysPropIsRead)
{
    ProjectFile* target = closedSourceAndTarget(QStringLiteral("secret"));
    ASSERT_NE(target, nullptr);
    const Entries good = entries(path(QStringLiteral("src.kpj")));
    Entries noTable = good;
    // Without a table entry the file is not a project.
    noTable.erase(tableEntry(good));
    write(path(QStringLiteral("notable.kpj")), noTable);
    Entries noProperties = good;
    // The erase must remove exactly one entry, which proves "properties" was there to begin with.
    ASSERT_EQ(noProperties.erase("properties"), 1u);
    write(path(QStringLiteral("noproperties.kpj")), noProperties);

    {
        // No password question for a file that is no project.
        ScriptedPrompt prompt;
        // Only the file and the message box are answered: a password dialog here would find no
        // handler.
        prompt.answerFile(path(QStringLiteral("notable.kpj")));
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        triggerImport();
        EXPECT_EQ(text, QStringLiteral("工程文件的格式不正确！"));
    }
    ScriptedPrompt prompt;
    prompt.answerFile(path(QStringLiteral("noproperties.kpj")));
    // With "properties" gone, the password is still accepted and the form lists the source's tree,
    // because only sysProp is read for the password.
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TPasswordDlg&>(dialog);
        form.Password->setText(QStringLiteral("secret"));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    bool shown = false;
    prompt.onDialog([&](QDialog& dialog) {
        auto* form = dynamic_cast<TformImportFromProject*>(&dialog);
        shown = form && nodeByTitle(form->tvProjectStructure, QStringLiteral("钢筋原材料"));
        return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
    });
    triggerImport();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(target->IsModified());
}

TEST_F(ImportFromProjectTest, CellDrawingsComeAlongNamedForTheNewKeys)
{
    // The drawings are written into the source before it is saved and closed, under the cell keys
    // "!0!B3" and "!1!C4".
    ProjectFile* target = closedSourceAndTarget({}, [](ProjectFile& source) {
        writeDrawing(source, 31.1, "!0!B3", "sketch");
        writeDrawing(source, 32.1, "!1!C4", "plan");
    });
    ASSERT_NE(target, nullptr);

    ScriptedPrompt prompt;
    const QString summary =
        import(prompt, path(QStringLiteral("src.kpj")), [](TformImportFromProject& form) {
            QTreeWidget* t = form.tvProjectStructure;
            tick(t, nodeByTitle(t, QStringLiteral("A")));
            tick(t, nodeByTitle(t, QStringLiteral("C")));
        });
    EXPECT_EQ(summary, QStringLiteral("已导入2个工作表，跳过0个，失败0个。"));
    // The new pts of A and C in the target; their drawings must be found under these keys, not
    // under the source's.
    const double a = GetNodeRec(nodeByTitle(tree(), QStringLiteral("A"))).Pt;
    const double c = GetNodeRec(nodeByTitle(tree(), QStringLiteral("C"))).Pt;
    EXPECT_EQ(drawingsOf(*target, a), (QMap<QString, QByteArray>{{"!0!B3", "sketch"}}));
    EXPECT_EQ(drawingsOf(*target, c), (QMap<QString, QByteArray>{{"!1!C4", "plan"}}));
}

TEST_F(ImportFromProjectTest, HostileProjectFilesAreRefusedWithNothingOutside)
{
    ProjectFile* target = closedSourceAndTarget();
    ASSERT_NE(target, nullptr);
    const Entries good = entries(path(QStringLiteral("src.kpj")));
    const std::string table = tableEntry(good);
    ASSERT_FALSE(table.empty());

    std::vector<std::pair<const char*, Entries>> cases;
    Entries dotdot = good;
    // Our writer keeps names clean: the name is bent in the file's bytes below.
    dotdot["..%evil.cll"] = "x";
    cases.emplace_back("entry ../", dotdot);
    Entries badName = good;
    badName.erase(table);
    // Only the name changes: tableEntry still finds "A;x.DB" as a table, but the importer must
    // refuse it.
    badName["A;x.DB"] = good.at(table);
    cases.emplace_back("table A;x", badName);
    Entries badFile = good;
    editTable(badFile, [](Table& t) {
        ASSERT_TRUE(t.FindKey(31.1));
        t.Edit();
        // A record whose FileName points one folder up.
        t.FieldByName(QStringLiteral("FileName")).SetString(QStringLiteral("../x"));
        t.Post();
    });
    cases.emplace_back("FileName ../x", badFile);
    Entries noTable = good;
    noTable.erase(table);
    cases.emplace_back("no table", noTable);

    const QStringList tempBefore = leftovers();
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const QString file = path(QStringLiteral("hostile.kpj"));
        // Every case is written to the same hostile.kpj; only the dotdot case contains the bytes
        // that are replaced below.
        write(file, content);
        {
            QFile bent(file);
            ASSERT_TRUE(bent.open(QIODevice::ReadWrite));
            QByteArray bytes = bent.readAll();
            // The replacement has the same length, so writing from offset 0 overwrites the file in
            // place without truncating it.
            bytes.replace("..%evil.cll", "../evil.cll");
            bent.seek(0);
            bent.write(bytes);
        }
        ScriptedPrompt prompt;
        QString text;
        prompt.answerFile(file);
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        triggerImport();
        EXPECT_EQ(text, QStringLiteral("工程文件的格式不正确！"));
        // Each refused file leaves the temp listing unchanged and no evil.cll in the temp folder
        // or in the unpack folder.
        EXPECT_EQ(leftovers(), tempBefore);
        EXPECT_FALSE(QFileInfo::exists(GetTempDir() + QStringLiteral("evil.cll")));
        EXPECT_FALSE(
            QFileInfo::exists(GetTempDir() + projectDirName + QStringLiteral("/evil.cll")));
    }
    // No archive at all.
    QFile junk(path(QStringLiteral("junk.kpj")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Bytes that are not an archive get the same format message.
    junk.write("not an archive");
    junk.close();
    ScriptedPrompt prompt;
    QString text;
    prompt.answerFile(junk.fileName());
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    triggerImport();
    EXPECT_EQ(text, QStringLiteral("工程文件的格式不正确！"));
    EXPECT_FALSE(target->IsModified());
}

TEST_F(ImportFromProjectTest, WorksheetKeptInTheTableBecomesAFile)
{
    ProjectFile* source = makeSource();
    ASSERT_NE(source, nullptr);
    const QString folder = source->GetWorkDir();
    const QString tableName = source->GetTableName();
    // Both handles on the table are closed around AddColumn and reopened after it, so they see the
    // new Content column.
    source->table->Close();
    source->lookupTable->Close();
    Table::AddColumn(folder, tableName, FieldDef{QStringLiteral("Content"), FieldType::Blob});
    source->table->Open();
    source->lookupTable->Open();
    // The source's file for the worksheet at 31.1 (A), whose bytes move into the table record.
    QFile cll(folder + QStringLiteral("W31100.cll"));
    ASSERT_TRUE(cll.open(QIODevice::ReadOnly));
    const QByteArray bytes = cll.readAll();
    Table& table = *source->table;
    ASSERT_TRUE(table.FindKey(31.1));
    table.Edit();
    // An empty FileName with Content filled: the importer must make a worksheet file from the
    // stored bytes.
    table.FieldByName(QStringLiteral("FileName")).SetString(QString());
    table.FieldByName(QStringLiteral("Content")).SetBytes(bytes);
    table.Post();
    // C has neither a file nor content; D's file is empty: neither makes a worksheet.
    ASSERT_TRUE(table.FindKey(32.1));
    table.Edit();
    table.FieldByName(QStringLiteral("FileName")).SetString(QString());
    table.Post();
    ASSERT_TRUE(table.FindKey(33.1));
    QFile d(folder + table.FieldByName(QStringLiteral("FileName")).AsString() + ".cll");
    // Truncate leaves D's file at zero bytes.
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.close();
    ASSERT_TRUE(save(*source, path(QStringLiteral("src.kpj"))));
    ASSERT_EQ(source->Close(), 1);
    ProjectFile* target = makeTarget();
    ASSERT_NE(target, nullptr);

    ScriptedPrompt prompt;
    const QString summary =
        import(prompt, path(QStringLiteral("src.kpj")), [](TformImportFromProject& form) {
            for (const char* title : {"A", "C", "D"})
                tick(form.tvProjectStructure,
                     nodeByTitle(form.tvProjectStructure, QString::fromUtf8(title)));
        });
    // A comes from its stored content; C and D fail: 1 imported, 0 skipped, 2 failed.
    EXPECT_EQ(summary, QStringLiteral("已导入1个工作表，跳过0个，失败2个。"));
    EXPECT_EQ(children(*target, 31), QStringList({QStringLiteral("A:a")}));
    EXPECT_EQ(children(*target, 32), QStringList());
    EXPECT_EQ(children(*target, 33), QStringList());
    // A failed worksheet must not leave an empty .cll in the target.
    for (const QFileInfo& file : QDir(target->GetWorkDir()).entryInfoList({"*.cll"}, QDir::Files))
        EXPECT_GT(file.size(), 0) << file.fileName().toStdString();
}

// Every record, every file of the work folder and every node: what a stopped import must
// leave as it was.
QStringList targetState(ProjectFile& project)
{
    QStringList out;
    Table& table = *project.table;
    table.SetFiltered(false);
    table.Refresh();
    for (table.First(); !table.Eof(); table.Next())
        out << QStringLiteral("record %1 %2 %3")
                   .arg(table.FieldByName(QStringLiteral("Pt")).AsString(),
                        table.FieldByName(QStringLiteral("Title")).AsString(),
                        table.FieldByName(QStringLiteral("FileName")).AsString());
    for (const QString& file : QDir(project.GetWorkDir()).entryList(QDir::Files))
        out << QStringLiteral("file ") + file;
    // Held in a std::function so the lambda can call itself for each child.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QStringLiteral("node ") + QString(depth, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < project.TreeView()->topLevelItemCount(); ++i)
        walk(project.TreeView()->topLevelItem(i), 0);
    out << QStringLiteral("modified %1").arg(project.IsModified());
    return out;
}

TEST_F(ImportFromProjectTest, AStoppedImportLeavesTheTargetAsItWas)
{
    ProjectFile* source = makeSource();
    ASSERT_NE(source, nullptr);
    ProjectFile* target = makeTarget();
    ASSERT_NE(target, nullptr);
    // Only Pt and Fpt are filled in; Import works from these keys and the source table.
    std::vector<NodeRec> sheets;
    for (const auto& [pt, fpt] : {std::pair{31.1, 31.0}, {32.1, 32.0}, {33.1, 33.0}}) {
        NodeRec rec;
        rec.Pt = pt;
        rec.Fpt = fpt;
        sheets.push_back(rec);
    }
    const QStringList before = targetState(*target);

    // The second worksheet's new file name is taken by a file that appears meanwhile, as a
    // folder that cannot take it: the names come from a known seed.
    int started = 0;
    QString blocker;
    ProjectImporter stopped(*target, {}, [&](const QString& text, int) {
        // The progress callback acts only on the second message starting with "正在导入", just before
        // the second worksheet is written.
        if (!text.startsWith(QStringLiteral("正在导入")) || ++started != 2)
            return;
        // Seeding with 7 predicts the 8 letters the importer will draw next; reseeding with 7
        // makes the importer draw that same name, which the file created below has already taken.
        RandomSource::seed(7);
        blocker = target->GetWorkDir() + RandomLetters(8) + QStringLiteral(".cll");
        RandomSource::seed(7);
        QFile file(blocker);
        // A failing ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    });
    const ProjectImporter::Result result =
        stopped.Import(*source->table, source->GetWorkDir(), sheets);
    EXPECT_NE(result.error, QString());
    // A stopped import counts nothing, not even the worksheet it had already written.
    EXPECT_EQ(result.imported + result.skipped + result.failed, 0);
    ASSERT_TRUE(QFile::remove(blocker));
    // With the blocking file removed, the target must equal its first snapshot: records, files,
    // nodes and the modified flag.
    EXPECT_EQ(targetState(*target), before);

    // A worksheet whose file is gone fails alone; the others come.
    ASSERT_TRUE(QFile::remove(source->GetWorkDir() + QStringLiteral("W32100.cll")));
    ProjectImporter importer(*target, {});
    const ProjectImporter::Result counted =
        importer.Import(*source->table, source->GetWorkDir(), sheets);
    EXPECT_EQ(ProjectImporter::Summary(counted),
              QStringLiteral("已导入2个工作表，跳过0个，失败1个。"));
    EXPECT_EQ(children(*target, 31), QStringList({QStringLiteral("A:a")}));
    EXPECT_EQ(children(*target, 32), QStringList());
    EXPECT_EQ(children(*target, 33), QStringList({QStringLiteral("D:d")}));
    // The target gains exactly two .cll files, for A and D; before.filter counts the snapshot's
    // lines that name a .cll.
    EXPECT_EQ(QDir(target->GetWorkDir()).entryList({QStringLiteral("*.cll")}).size(),
              before.filter(QStringLiteral(".cll")).size() + 2);
    EXPECT_TRUE(target->IsModified());
}

} // namespace
