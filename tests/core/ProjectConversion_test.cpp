/*
 * Tests converting an old-format project archive, whose worksheets and documents live in the
 * table's Content blobs, into the current layout. makeOldProject writes OLDTABLE.DB with five
 * records and packs it with the given properties and sysProp texts into an archive. Each test
 * reads the properties, converts with ConvertOldFormat, then opens the result through the
 * controller to check rows and files. The tests check that HasPassword ends up in sysProp and
 * version becomes 2. They also check that worksheet bytes are copied as they are for a project
 * that had the password, and protected with the cell-file password for one that did not.
 */
#include "ProjectFixture.h"

#include "core/CellFilePassword.h"
#include "platform/cell/CellDocument.h"
#include "platform/text/Gb18030.h"

namespace {

class ProjectConversionTest : public ProjectFixture
{
protected:
    // An old-format project: worksheets and documents kept in the table's Content blobs.
    void makeOldProject(const QString& file, const std::string& properties,
                        const std::string& sysProp)
    {
        // The folder and table are deleted when this function returns, after CloseArchive has
        // copied the table in.
        QTemporaryDir folder;
        QList<FieldDef> fields = NodeTableFields();
        // Content and ModifyTime then follow the remaining fields, as in the old layout.
        fields.removeLast(); // no DirCode yet
        fields.append({QStringLiteral("Content"), FieldType::Blob});
        fields.append({QStringLiteral("ModifyTime"), FieldType::DateTime});
        Table::CreateTable(folder.path(), QStringLiteral("OLDTABLE.DB"), fields,
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
        CellDocument sheet;
        sheet.SetCellString(0, 0, 0, QStringLiteral("旧表内容"));
        // Kept so the first test can compare the converted worksheet file with these bytes.
        worksheetBytes = sheet.saveData();
        {
            // The block closes the table before the archive adds its file.
            Table table(folder.path(), QStringLiteral("OLDTABLE.DB"));
            table.Open();
            const auto add = [&](double pt, double fpt, QVariant type, const QByteArray& content) {
                table.Append();
                table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
                table.FieldByName(QStringLiteral("Fpt")).SetFloat(fpt);
                table.FieldByName(QStringLiteral("Type")).SetValue(type);
                table.FieldByName(QStringLiteral("Title"))
                    .SetString(QStringLiteral("记录%1").arg(pt));
                table.FieldByName(QStringLiteral("Content")).SetBytes(content);
                table.Post();
            };
            // Record 1 is the root (type 1). Records 2 and 3 are worksheets with and without
            // content, 4 has an unknown kind and 5 has a null Type.
            add(1, 0, 1, {});
            add(2, 1, 0, worksheetBytes);
            add(3, 1, 0, {});
            add(4, 1, 50, "outside document");
            add(5, 1, QVariant(), "no kind");
            table.Close();
        }
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.BaseDir = folder.path().toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        std::istringstream props(properties);
        std::istringstream sys(sysProp);
        archive.AddFromStream("properties", props);
        archive.AddFromStream("sysProp", sys);
        archive.AddFiles("OLDTABLE.DB");
        archive.CloseArchive();
    }

    QByteArray worksheetBytes;
};

TEST_F(ProjectConversionTest, ToANewNameLeavesTheOldFile)
{
    const QString old = path(QStringLiteral("old.kpj"));
    // HasPassword sits in the old properties, and sysProp starts at version 1.
    makeOldProject(old, Gb18030::fromUtf8("工程名称=旧工程\r\nHasPassword=y\r\n"), "version=1\r\n");
    const QByteArray oldBytes = ReadAll(old);
    const QString target = path(QStringLiteral("new.kpj"));

    std::unique_ptr<ProjectFile> project = makeProject();
    project->SetFileName(old);
    ASSERT_TRUE(project->ReadProperties());
    EXPECT_TRUE(project->IsOldFormat());
    // Converting to another name moves the project to the target and leaves the old file byte for
    // byte.
    ASSERT_EQ(project->ConvertOldFormat(target), 1);
    EXPECT_EQ(project->GetFileName(), target);
    EXPECT_EQ(ReadAll(old), oldBytes);
    // Nothing of the conversion is left in the temporary folder.
    EXPECT_TRUE(QDir(GetTempDir() + projectDirName)
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());

    const auto saved = entries(target);
    // Conversion moves HasPassword out of the properties into sysProp.
    EXPECT_EQ(Gb18030::toUtf8(saved.at("properties")), "工程名称=旧工程\r\n");
    EXPECT_NE(saved.at("sysProp").find("version=2"), std::string::npos);
    EXPECT_NE(saved.at("sysProp").find("HasPassword=y"), std::string::npos);

    // The controller takes ownership of the converted project.
    ProjectFile* opened = main->controller->AddProject(std::move(project));
    ASSERT_EQ(opened->Open(), 1);
    EXPECT_FALSE(opened->IsOldFormat());
    const QStringList rowList = rows(*opened);
    // Three rows remain, records 2, 3 and 4, each written as "pt|title|file name|…".
    ASSERT_EQ(rowList.size(), 3) << rowList.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rowList[0].startsWith(QStringLiteral("2|记录2|W")));
    // Record 4 gets no worksheet file name.
    EXPECT_TRUE(rowList[2].startsWith(QStringLiteral("4|记录4||")));
    // A project that had the password keeps its worksheet bytes as they were.
    const QString fileName = rowList[0].section(QLatin1Char('|'), 2, 2);
    EXPECT_EQ(ReadAll(opened->GetWorkDir() + fileName + QStringLiteral(".cll")), worksheetBytes);
}

TEST_F(ProjectConversionTest, OverTheOldFileProtectsWorksheetsOfAProjectWithoutPassword)
{
    const QString old = path(QStringLiteral("old.kpj"));
    // No HasPassword and an empty sysProp, so the conversion has to add the password marker
    // itself.
    makeOldProject(old, Gb18030::fromUtf8("工程名称=旧工程\r\n"), "");
    std::unique_ptr<ProjectFile> project = makeProject();
    project->SetFileName(old);
    ASSERT_TRUE(project->ReadProperties());
    EXPECT_TRUE(project->IsOldFormat());
    ASSERT_EQ(project->ConvertOldFormat(old), 1);
    ProjectFile* opened = main->controller->AddProject(std::move(project));
    ASSERT_EQ(opened->Open(), 1);
    // Conversion marks the project as having a password even though the old one had none.
    EXPECT_EQ(opened->GetSysProperty(QStringLiteral("HasPassword")), QStringLiteral("y"));
    const QStringList rowList = rows(*opened);
    ASSERT_EQ(rowList.size(), 3);
    const QString file =
        opened->GetWorkDir() + rowList[0].section(QLatin1Char('|'), 2, 2) + QStringLiteral(".cll");
    CellDocument sheet;
    // Without the project's password the converted worksheet does not open.
    EXPECT_NE(sheet.OpenFile(file, QString()), 1);
    ASSERT_EQ(sheet.OpenFile(file, GetCellFilePassword(opened)), 1);
    EXPECT_EQ(sheet.GetCellString(0, 0, 0), QStringLiteral("旧表内容"));
    // An empty Content gives an empty worksheet file.
    const QString empty =
        opened->GetWorkDir() + rowList[1].section(QLatin1Char('|'), 2, 2) + QStringLiteral(".cll");
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

} // namespace
