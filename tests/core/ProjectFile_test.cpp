/*
 * Tests the project file's lifecycle through the ProjectFixture helpers: creating, saving to a
 * .kpj archive, closing, reopening, auto-saving, properties and captions, document windows and
 * their buttons, the recycle bin, the node tree, and cutting button captions. Several tests start
 * from one standard saved project built by the fixture subclass. ScriptedPrompt supplies the file
 * names and button presses that Save and Close ask for, so no user is needed. Archive contents are
 * checked through entries and entryOrder, and the working copy is compared with the project file
 * itself.
 */
#include "ProjectFixture.h"

#include "archive/TFXCDirManager.h"

#include "core/DhSpeedButton.h"
#include "platform/text/Gb18030.h"

#include <QProgressBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <algorithm>

namespace {

// Adds one builder to ProjectFixture; every test calling it gets a named, unmodified project, or
// nullptr if any step failed.
class ProjectFileTest : public ProjectFixture
{
protected:
    // A new project with two worksheets, one in the recycle bin, and a table-folder file,
    // saved by the user as target.
    ProjectFile* makeSavedProject(const QString& target)
    {
        // Callers turn a null result into a fatal assertion, so each later step may rely on a live
        // project.
        ProjectFile* project = createProject(QStringLiteral("测试工程"));
        if (!project)
            return nullptr;
        // One user property and the CheckStatus system property give the round-trip test values to
        // compare after reopening.
        project->SetProperty(QStringLiteral("建设单位"), QStringLiteral("某公司"));
        project->SetSysProperty(QStringLiteral("CheckStatus"), QStringLiteral("5"));
        // Record 1 has parent 0 and no worksheet file, and records 2 and 3 hang under it; the
        // trailing true puts record 3 in the recycle bin.
        addRecord(*project, 1, 0, QStringLiteral("土建"), QString(), 1);
        addRecord(*project, 2, 1, QStringLiteral("表一"), QStringLiteral("W2"));
        addRecord(*project, 3, 1, QStringLiteral("表二"), QStringLiteral("W3"), 0, true);
        WriteAll(project->GetWorkDir() + QStringLiteral("W2.cll"), "two");
        // A 70000-byte file beside a three-byte one, so the reopened project is compared against
        // contents of both sizes.
        WriteAll(project->GetWorkDir() + QStringLiteral("W3.cll"), QByteArray(70000, 'x'));
        // The table folder is named after the table file's base name; its single file must come
        // back under that folder after a save and reopen.
        const QString folder =
            project->GetWorkDir() + QFileInfo(project->GetTableName()).completeBaseName();
        WriteAll(folder + QStringLiteral("/1.2!0!A1"), "drawing");
        // The prompt must outlive Save, because a first save asks for the file name and answerFile
        // supplies target.
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        // 1 means the archive was written; any other result makes the builder report failure.
        if (project->Save(false) != 1)
            return nullptr;
        return project;
    }
};

TEST_F(ProjectFileTest, RoundTripThroughFirstSaveCloseAndReopen)
{
    const QString target = path(QStringLiteral("site.kpj"));
    ProjectFile* project = makeSavedProject(target);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->IsNamed());
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(project->GetFileName(), target);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("测试工程"));
    // These values are captured before Close, since the reopened project is compared against them.
    const QString base = QFileInfo(project->GetTableName()).completeBaseName();
    const QString workingCopy = project->GetWorkingCopy();
    const QStringList savedRows = rows(*project);
    const QStringList savedProps = project->Properties();

    // The project file and the working copy hold the same entries, in the saved order.
    const auto inFile = entries(target);
    EXPECT_EQ(inFile, entries(workingCopy));
    // The archive starts with the two property entries and then the table's .DB file, so at least
    // five entries are required before indexing.
    const std::vector<std::string> order = entryOrder(target);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], "properties");
    EXPECT_EQ(order[1], "sysProp");
    EXPECT_EQ(order[2], base.toStdString() + ".DB");
    EXPECT_EQ(inFile.at("W2.cll"), "two");
    EXPECT_EQ(inFile.at(base.toStdString() + "/1.2!0!A1"), "drawing");
    {
        // The archive's directory listing is read directly to check that the table folder has an
        // entry of its own, directly followed by its file.
        TFlexCompress archive;
        archive.FileName = target.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::vector<std::string> names;
        for (const TDirItem& item : archive.DirManager()->CurrentDir)
            names.push_back(item.Name);
        const auto folder = std::find(names.begin(), names.end(), base.toStdString() + "/");
        ASSERT_NE(folder, names.end());
        EXPECT_EQ(*(folder + 1), base.toStdString() + "/1.2!0!A1");
    }
    // The system properties carry a version line ending in CR LF.
    EXPECT_NE(inFile.at("sysProp").find("version=2\r\n"), std::string::npos);

    const QString workDir = project->GetWorkDir();
    const QString key = project->GetRecoveryKey();
    EXPECT_TRUE(recoveryEntryExists(key));
    // No prompt is scripted, which works because the project is unmodified; closing removes the
    // work folder, the working copy and the recovery entry, and records target as the only recent
    // project.
    ASSERT_EQ(project->Close(), 1);
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(workDir));
    EXPECT_FALSE(QFileInfo::exists(workingCopy));
    EXPECT_FALSE(recoveryEntryExists(key));
    EXPECT_EQ(recentProjects(), QStringList{target});

    ProjectFile* reopened = openProject(target);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Properties(), savedProps);
    EXPECT_EQ(reopened->GetSysProperty(QStringLiteral("CheckStatus")), QStringLiteral("5"));
    EXPECT_EQ(rows(*reopened), savedRows);
    EXPECT_EQ(ReadAll(reopened->GetWorkDir() + QStringLiteral("W2.cll")), "two");
    EXPECT_EQ(ReadAll(reopened->GetWorkDir() + QStringLiteral("W3.cll")), QByteArray(70000, 'x'));
    EXPECT_EQ(ReadAll(reopened->GetWorkDir() + base + QStringLiteral("/1.2!0!A1")), "drawing");
    // Each opening unpacks into a fresh work folder, and its working copy starts equal to the
    // archive.
    EXPECT_NE(reopened->GetWorkDir(), workDir);
    EXPECT_EQ(entries(reopened->GetWorkingCopy()), inFile);

    // An auto-save leaves the project file as it was and brings the working copy up to date.
    const QByteArray before = ReadAll(target);
    reopened->SetProperty(QStringLiteral("建设单位"), QStringLiteral("另一公司"));
    addRecord(*reopened, 4, 1, QStringLiteral("表三"), QStringLiteral("W4"));
    WriteAll(reopened->GetWorkDir() + QStringLiteral("W4.cll"), "four");
    // Save(true) is the auto-save: the project stays modified and target keeps its bytes, while
    // the working copy gets the new property and W4.
    ASSERT_EQ(reopened->Save(true), 1);
    EXPECT_TRUE(reopened->IsModified());
    EXPECT_EQ(ReadAll(target), before);
    const auto copy = entries(reopened->GetWorkingCopy());
    EXPECT_EQ(copy.at("W4.cll"), "four");
    // The properties entry is stored in GB18030, so it is converted before searching for the UTF-8
    // text.
    EXPECT_NE(Gb18030::toUtf8(copy.at("properties")).find("另一公司"), std::string::npos);
    // The working copy has one version line however often it is saved.
    ASSERT_EQ(reopened->Save(true), 1);
    const std::string sys = entries(reopened->GetWorkingCopy()).at("sysProp");
    // The first and last positions match, so a second auto-save does not append another version
    // line.
    EXPECT_EQ(sys.find("version=2"), sys.rfind("version=2"));

    ScriptedPrompt prompt;
    // Closing a modified project asks whether to save; pressing No discards the changes, so target
    // stays as it was.
    prompt.pressButton(QStringLiteral("否(&N)"));
    EXPECT_EQ(reopened->Close(), 1);
    EXPECT_EQ(ReadAll(target), before);
}

TEST_F(ProjectFileTest, PropertiesAndCaptions)
{
    // An unnamed project starts out modified, with its file name equal to its working copy.
    ProjectFile* project = createProject(QString());
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(project->IsNamed());
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(project->GetFileName(), project->GetWorkingCopy());
    // Worked case: an empty value for an absent key appends "甲=", while an empty value for a key
    // that already has a value removes the line entirely.
    project->SetProperty(QStringLiteral("甲"), QString());
    EXPECT_EQ(project->Properties().last(), QStringLiteral("甲="));
    project->SetProperty(QStringLiteral("甲"), QStringLiteral("1"));
    EXPECT_EQ(project->GetProperty(QStringLiteral("甲")), QStringLiteral("1"));
    project->SetProperty(QStringLiteral("甲"), QString());
    EXPECT_FALSE(project->Properties().join(QLatin1Char(',')).contains(QStringLiteral("甲")));

    // Saved as .txt: stored with the extension .kpj; captioned by file name without a name.
    ScriptedPrompt prompt;
    prompt.answerFile(path(QStringLiteral("named.txt")));
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("named.kpj")));
    // fileRequests records each file dialog, and the first one must default to the kpj suffix.
    EXPECT_EQ(prompt.fileRequests.value(0).defaultSuffix, QStringLiteral("kpj"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("named.kpj"));
    // Unmodified: nothing to write.
    EXPECT_EQ(project->Save(false), 0);
    EXPECT_FALSE(project->LastSaveFailed());
}

TEST_F(ProjectFileTest, SameFileOpenedTwiceGetsTwoWorkFolders)
{
    const QString target = path(QStringLiteral("twice.kpj"));
    ProjectFile* first = makeSavedProject(target);
    ASSERT_NE(first, nullptr);
    ProjectFile* second = openProject(target);
    ASSERT_NE(second, nullptr);
    // Two openings of one file must not share a work folder, a working copy or a recovery key.
    EXPECT_NE(first->GetWorkDir(), second->GetWorkDir());
    EXPECT_NE(first->GetWorkingCopy(), second->GetWorkingCopy());
    EXPECT_NE(first->GetRecoveryKey(), second->GetRecoveryKey());
}

// The working copy is made from the new archive while it is written and goes to the disk
// in steps beside it: after every save, with one worker or many, it is the project file byte
// for byte, also after an auto-save wrote only the copy, and nothing temporary is left.
TEST_F(ProjectFileTest, EachSaveLeavesTheWorkingCopyByteForByteTheProjectFile)
{
    // Sets the worker count in the environment for one loop pass and removes it again when the
    // pass ends.
    struct Workers
    {
        explicit Workers(int n) { qputenv("TOLVANE_ARCHIVE_WORKERS", QByteArray::number(n)); }
        ~Workers() { qunsetenv("TOLVANE_ARCHIVE_WORKERS"); }
    };
    for (const int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        const Workers count(workers);
        const QString target = path(QStringLiteral("copy%1.kpj").arg(workers));
        ProjectFile* project = makeSavedProject(target);
        ASSERT_NE(project, nullptr);
        const QString copy = project->GetWorkingCopy();
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_EQ(ReadAll(copy), ReadAll(target));
        // Seeding with the worker count makes the data repeatable for each pass.
        QRandomGenerator random{quint32(workers)};
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            // More than the steps the files are flushed in, in pieces of every size.
            QByteArray bytes(9 * 1024 * 1024 + round * 4099, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("W3.cll"), bytes));
            // Writing the file directly does not mark the project, so without this the save would
            // return 0 and write nothing.
            project->SetModified(true);
            // In round 1 an auto-save first makes the copy differ from target, and the full save
            // that follows must bring them back in line.
            if (round == 1) {
                ASSERT_EQ(project->Save(true), 1);
                EXPECT_NE(ReadAll(copy), ReadAll(target));
                project->SetModified(true);
            }
            ASSERT_EQ(project->Save(false), 1);
            const QByteArray saved = ReadAll(target);
            EXPECT_EQ(ReadAll(copy), saved);
            EXPECT_EQ(entries(target).at("W3.cll"), bytes.toStdString());
        }
        // No hidden .tolvane-* file may remain beside the project file or beside the working copy.
        for (const QString& folder :
             {QFileInfo(target).absolutePath(), QFileInfo(copy).absolutePath()})
            EXPECT_EQ(
                QDir(folder).entryList({QStringLiteral(".tolvane-*")}, QDir::Files | QDir::Hidden),
                QStringList());
        ASSERT_EQ(project->Close(), 1);
    }
}

// A long save and open move the status bar's progress bar: the values rise, then it
// goes back to 0.
TEST_F(ProjectFileTest, SaveAndOpenDriveTheProgressBar)
{
    const QString target = path(QStringLiteral("long.kpj"));
    ProjectFile* project = createProject(QStringLiteral("长工程"));
    ASSERT_NE(project, nullptr);
    QRandomGenerator random(25);
    // Six worksheets of 300000 random bytes each make the save and the open long enough to report
    // several steps.
    for (int i = 0; i < 6; ++i) {
        QByteArray bytes(300000, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        addRecord(*project, 10 + i, 0, QStringLiteral("表%1").arg(i), QStringLiteral("L%1").arg(i));
        ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("L%1.cll").arg(i), bytes));
    }
    QList<int> values;
    QObject::connect(main->progressBar, &QProgressBar::valueChanged, main.get(),
                     [&values](int value) { values << value; });
    // Worked case: 0, 12, 40, 71, 95, 0 loses its leading 0, leaving five values that rise
    // strictly up to 95 (at least 90) before the final 0.
    const auto expectRisingToZero = [&values](const char* step) {
        SCOPED_TRACE(step);
        // A 0 from the status text before the work starts counts for nothing.
        while (!values.isEmpty() && values.first() == 0)
            values.removeFirst();
        ASSERT_GE(values.size(), 5) << "too few steps";
        EXPECT_EQ(values.last(), 0);
        for (qsizetype i = 1; i + 1 < values.size(); ++i)
            EXPECT_GT(values[i], values[i - 1]) << "at " << i;
        EXPECT_GE(values[values.size() - 2], 90);
        values.clear();
    };
    ScriptedPrompt prompt;
    prompt.answerFile(target);
    ASSERT_EQ(project->Save(false), 1);
    expectRisingToZero("save");
    ASSERT_EQ(project->Close(), 1);
    // Values sent while closing are dropped so they do not count toward the open.
    values.clear();

    ASSERT_NE(openProject(target), nullptr) << lastError.toStdString();
    expectRisingToZero("open");
}

TEST_F(ProjectFileTest, DocumentsButtonsAndRecycleBin)
{
    ProjectFile* project = makeSavedProject(path(QStringLiteral("docs.kpj")));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 4, 1, QStringLiteral("表四"), QStringLiteral("W4"));
    // Opening record 3 a second time returns its existing window, which can also be found by file
    // name and record id.
    TformWithButton* a = project->OpenDocument(2, nullptr, 0);
    TformWithButton* b = project->OpenDocument(3, nullptr, 0);
    TformWithButton* c = project->OpenDocument(4, nullptr, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(project->OpenDocument(3, nullptr, 0), b);
    EXPECT_EQ(main->controller->FindDocument(project->GetFileName(), QStringLiteral("3")), b);
    EXPECT_EQ(main->controller->DocButtonCount(), 3);

    // Closing the middle window renumbers the rest and lays the buttons out side by side.
    ASSERT_TRUE(b->CloseWindow());
    EXPECT_EQ(project->Documents().size(), 2u);
    EXPECT_EQ(c->docIndex, 1);
    ASSERT_EQ(main->controller->DocButtonCount(), 2);
    DhSpeedButton* first = main->controller->DocButton(0);
    DhSpeedButton* second = main->controller->DocButton(1);
    EXPECT_EQ(first->Tag, 0);
    EXPECT_EQ(second->Tag, 1);
    EXPECT_EQ(first->x(), 1);
    EXPECT_EQ(second->x(), first->x() + first->width() + 1);
    EXPECT_FALSE(first->icon().isNull());

    // The recycle bin: two deleted worksheets leave the table.
    project->table->Open();
    ASSERT_TRUE(project->table->FindKey(4));
    project->table->Edit();
    project->table->FieldByName(QStringLiteral("Deleted")).SetBoolean(true);
    project->table->Post();
    int removed = 0;
    EXPECT_EQ(project->EmptyRecycleBin(removed), 1);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(rows(*project).size(), 2);
}

TEST_F(ProjectFileTest, RecycleBinRenameAndTreeDoubleClick)
{
    ProjectFile* project = createProject(QStringLiteral("回收"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 1, 0, QStringLiteral("土建"), QString(), 1);
    addRecord(*project, 2, 1, QStringLiteral("表一"), QStringLiteral("W2"));
    project->BuildTree();
    QTreeWidget* tree = project->TreeView();
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);

    // A double click on a worksheet node opens its window once.
    tree->setCurrentItem(node);
    // Two double clicks on the same node still yield a single window.
    project->TreeDblClick();
    project->TreeDblClick();
    ASSERT_EQ(project->Documents().size(), 1u);
    QPointer<TformWithButton> window = project->Documents().front().data();

    // Clearing the flag first shows that renaming is what marks the project modified; rows read as
    // id|title|file|Deleted.
    project->SetModified(false);
    project->SetDocTitle(2, QStringLiteral("改名"));
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(rows(*project).contains(QStringLiteral("2|改名|W2|False")));

    // Into the bin while deleted worksheets are hidden: the node goes, its window closes.
    project->MoveToRecycleBin(node);
    EXPECT_TRUE(rows(*project).contains(QStringLiteral("2|改名|W2|True")));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(project->Documents().empty());

    // Shown again and restored.
    NodeTreeOptions options;
    options.showDeletedDocs = true;
    project->SetTreeOptions(options);
    project->BuildTree();
    node = tree->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(GetNodeRec(node).Deleted);
    tree->setCurrentItem(node);
    project->RestoreFromRecycleBin();
    EXPECT_FALSE(GetNodeRec(node).Deleted);
    EXPECT_TRUE(rows(*project).contains(QStringLiteral("2|改名|W2|False")));
    // DeleteDocument removes the row itself, leaving only the record without a worksheet file.
    project->DeleteDocument(node);
    EXPECT_TRUE(rows(*project).size() == 1);
}

TEST_F(ProjectFileTest, TreeFollowsTheDisciplines)
{
    ProjectFile* project = createProject(QStringLiteral("树"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 10, 0, QStringLiteral("建设单位"), QString(), 1);
    addRecord(*project, 11, 10, QStringLiteral("甲表"), QStringLiteral("A"));
    addRecord(*project, 20, 0, QStringLiteral("监理"), QString(), 1);
    addRecord(*project, 21, 20, QStringLiteral("乙表"), QStringLiteral("B"));
    addRecord(*project, 22, 20, QStringLiteral("分组"), QString(), 1);
    addRecord(*project, 23, 22, QStringLiteral("丙表"), QStringLiteral("C"), 0, true);
    // Disciplines 0 and 1 have their roots at records 10 and 20.
    std::array<double, ProjectFile::disciplineCount> roots{};
    roots[0] = 10;
    roots[1] = 20;
    project->SetDisciplineRoots(roots);
    // CheckStatus acts as a set of bits: 2 is binary 10, so only discipline 1, rooted at 监理, gets
    // a top-level node.
    project->SetSysProperty(QStringLiteral("CheckStatus"), QStringLiteral("2"));
    project->BuildTree();
    QTreeWidget* tree = project->TreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("监理"));

    // A CheckStatus that is no number removes every discipline.
    project->SetSysProperty(QStringLiteral("CheckStatus"), QStringLiteral("x"));
    project->BuildTree();
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    // The list view: worksheets of the ticked disciplines, also those in the recycle bin.
    project->SetSysProperty(QStringLiteral("CheckStatus"), QStringLiteral("3"));
    // With both bits set by 3, list mode shows worksheets flat, the one in the bin included; the
    // bin's worksheet carries its own image index.
    project->SetTreeMode(false);
    project->BuildTree();
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("乙表"), QStringLiteral("丙表"),
                                   QStringLiteral("甲表")}));
    EXPECT_EQ(tree->topLevelItem(1)->data(0, NodeImageRole).toInt(), 6);
}

TEST_F(ProjectFileTest, ButtonCaptionsAreCutWithoutSplittingACharacter)
{
    // Plain letters cost one byte each, so the first 18 are kept and "..." is appended.
    EXPECT_EQ(DhSpeedButton::CutCaption(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 18),
              QStringLiteral("abcdefghijklmnopqr..."));
    // 17 bytes: "a" and eight double-byte characters; the ninth would need 19.
    EXPECT_EQ(DhSpeedButton::CutCaption(QStringLiteral("a建设单位监理土建桩基钢结构"), 18),
              QStringLiteral("a建设单位监理土建..."));
}

} // namespace
