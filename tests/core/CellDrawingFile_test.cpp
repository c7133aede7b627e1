#include "core/CellDrawingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CellDrawingFile, NamesKeyShortestAndLocaleFree)
{
    struct Case
    {
        double pt;
        int sheet;
        const char* label;
        const char* name;
    } cases[] = {
        {12, 0, "B3", "12!0!B3"},
        {3203.5, 2, "AA10", "3203.5!2!AA10"},
        {0.1, 0, "A1", "0.1!0!A1"},
        {123456789012.25, 1, "C7", "123456789012.25!1!C7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellDrawingFile::Name(c.pt, c.sheet, QString::fromLatin1(c.label)),
                  QString::fromLatin1(c.name));
}

TEST(CellDrawingFile, OnlyDrawingNamesAreTakenAndRenamed)
{
    struct Case
    {
        const char* name;
        const char* renamed; // for key 7.5; empty when refused
    } cases[] = {
        {"12!0!B3", "7.5!0!B3"}, {"3203.5!12!AA10", "7.5!12!AA10"},
        {"12!0!b3", ""},         {"12!0!B0", ""},
        {"../12!0!B3", ""},      {"12!0!B3/x", ""},
        {"12!x!B3", ""},         {"!0!B3", ""},
        {"12.cll", ""},          {"property", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellDrawingFile::IsName(QString::fromLatin1(c.name)), c.renamed[0] != 0)
            << c.name;
        EXPECT_EQ(CellDrawingFile::Renamed(QString::fromLatin1(c.name), 7.5),
                  QString::fromLatin1(c.renamed))
            << c.name;
    }
}

TEST(CellDrawingFile, CopiesAWorksheetsDrawingsInPlaceOfTheTargetsOwn)
{
    QTemporaryDir from;
    QTemporaryDir to;
    const auto write = [](const QString& folder, const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(from.path(), "12!0!B3", "b3");
    write(from.path(), "12!1!C4", "c4");
    write(from.path(), "12.5!0!B3", "other key");
    write(from.path(), "112!0!B3", "other key");
    write(to.path(), "40!2!Z9", "stale drawing of the target");
    write(to.path(), "41!0!B3", "another worksheet");

    EXPECT_EQ(CellDrawingFile::Names(from.path(), 12), (QStringList{"12!0!B3", "12!1!C4"}));
    QStringList written;
    const QString target = to.filePath("table") + '/';
    QDir().mkpath(target);
    QFile::rename(to.filePath("40!2!Z9"), target + "40!2!Z9");
    QFile::rename(to.filePath("41!0!B3"), target + "41!0!B3");
    ASSERT_TRUE(CellDrawingFile::CopyAll(from.path(), 12, target, 40, written));
    EXPECT_EQ(written, (QStringList{target + "40!0!B3", target + "40!1!C4"}));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), (QStringList{"40!0!B3", "40!1!C4", "41!0!B3"}));
    QFile copied(target + "40!1!C4");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "c4");
    // The source keeps its own.
    EXPECT_EQ(CellDrawingFile::Names(from.path(), 12).size(), 2);

    // Into a folder that does not exist yet, as in a new project.
    written.clear();
    ASSERT_TRUE(CellDrawingFile::CopyAll(from.path(), 12, to.filePath("new/table"), 3, written));
    EXPECT_EQ(CellDrawingFile::Names(to.filePath("new/table"), 3).size(), 2);
}
