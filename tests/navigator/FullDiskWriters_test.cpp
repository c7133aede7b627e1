// Every writer of the program's files, on a disk with no byte left.
#include "core/CellDrawingFile.h"
#include "core/CustomDropDownList.h"
#include "core/Utility.h"
#include "drawing/TOpenGLPanel.h"
#include "navigator/WorksheetFiles.h"
#include "platform/cell/CellDocument.h"
#include "platform/settings/IniFile.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "support/FileBytes.h"
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// What a writer reported: nothing when it said it wrote the file, else its error text.
using Outcome = std::optional<QString>;

// One row of the table below: a name for SCOPED_TRACE, whether an old target file is written
// first, and a callable that tries the write and maps the writer's own way of reporting failure
// onto an Outcome.
struct Writer
{
    const char* name;
    // Whether the writer replaces a file (else it makes a new one).
    bool replaces;
    // The writers signal failure differently (a return code of 1, a bool plus an error getter, or
    // a thrown TableError), so each lambda turns its result into an Outcome.
    std::function<Outcome(const QString& path)> write;
};

// Gives the error branch the type Outcome, so both arms of `cond ? Outcome() : failedWith(text)`
// agree.
Outcome failedWith(const QString& text)
{
    return text;
}

} // namespace

// The old file keeps its bytes (a new one does not appear), the failure is reported with the
// system's reason, and no temporary file stays behind.
TEST(FullDiskWriters, KeepTheOldFileAndReportTheFailure)
{
    // dir holds the mount point of the small disk; tables lives outside it, so the table the field
    // writer reads from stays usable while the small disk is full.
    QTemporaryDir dir;
    QTemporaryDir tables;
    const QString folder = dir.filePath(QStringLiteral("small"));
    TmpfsDisk disk(folder);
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    // An integer key Sn and a blob Content; the single record holds 3000 bytes, so the field
    // writer has real data to write onto the full disk.
    Table::CreateTable(tables.path(), QStringLiteral("blobs"),
                       {{QStringLiteral("Sn"), FieldType::Integer, 0, true},
                        {QStringLiteral("Content"), FieldType::Blob, 0, false}},
                       {{QString(), {QStringLiteral("Sn")}, true, true}});
    Table table(tables.path(), QStringLiteral("blobs"));
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Sn")).SetInteger(1);
    table.FieldByName(QStringLiteral("Content")).SetBytes(QByteArray(3000, 'c'));
    table.Post();
    TOpenGLPanel panel;

    const Writer writers[] = {
        {"worksheet", true,
         [](const QString& path) -> Outcome {
             CellDocument doc;
             doc.SetCellString(1, 1, 0, QStringLiteral("新内容"));
             return doc.SaveFile(path, 0) == 1 ? Outcome() : failedWith(doc.lastErrorText());
         }},
        {"settings", true,
         [](const QString& path) -> Outcome {
             IniFile ini(path);
             return ini.writeString(QStringLiteral("节"), QStringLiteral("键"),
                                    QStringLiteral("值"))
                        ? Outcome()
                        : failedWith(ini.errorString());
         }},
        {"table field", true,
         [&table](const QString& path) -> Outcome {
             try {
                 // SaveToFile reports failure only by throwing TableError; reaching the return
                 // below counts as success.
                 table.FieldByName(QStringLiteral("Content")).SaveToFile(path);
             } catch (const TableError& error) {
                 return error.text();
             }
             return {};
         }},
        {"drop-down lists", true,
         [](const QString& path) -> Outcome {
             CustomDropDownList lists(path);
             return lists.WriteLists({{QStringLiteral("部位"), {QStringLiteral("基础")}}})
                        ? Outcome()
                        : failedWith(lists.ErrorString());
         }},
        {"drawing", true,
         [&panel](const QString& path) -> Outcome {
             QString error;
             return panel.SaveToFile(path, &error) ? Outcome() : failedWith(error);
         }},
        {"new worksheet", false,
         [](const QString& path) -> Outcome {
             // The two new-file writers start with no target; 2000 bytes is enough that the write
             // cannot fit on a full disk.
             return WorksheetFiles::WriteNew(path, QByteArray(2000, 'w'))
                        ? Outcome()
                        : failedWith(GetLastErrorText());
         }},
        {"cell drawings", false,
         [](const QString& path) -> Outcome {
             QStringList written;
             const QString name = CellDrawingFile::Name(1, 0, QStringLiteral("B3"));
             // WriteAll writes into the folder of path under a name from CellDrawingFile::Name,
             // not to path itself, so for this writer only the empty-folder check below applies.
             return CellDrawingFile::WriteAll(QFileInfo(path).path(), 1,
                                              {{name, QByteArray(2000, 'd')}}, written)
                        ? Outcome()
                        : failedWith(GetLastErrorText());
         }},
    };
    // Compared byte for byte after each replacing writer fails, so a truncated or partly rewritten
    // file is caught.
    const QByteArray old = "[old]\r\nkey=kept\r\n";
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = folder + QStringLiteral("/target");
        // Each writer starts from an empty folder, so files left by the previous writer are not
        // counted against this one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (writer.replaces) {
            // The old file is written before Fill, so it already holds its space when the disk
            // runs out.
            ASSERT_TRUE(WriteAll(path, old));
        }
        ASSERT_TRUE(disk.Fill());
        const Outcome outcome = writer.write(path);
        // Space is freed straight after the write, so reading the old file back and preparing the
        // next writer have room.
        disk.Free();
        EXPECT_TRUE(outcome.has_value()) << "reported as written";
        // qt_error_string(ENOSPC) is the system's no-space text; a generic message without it
        // fails. value_or keeps an empty Outcome from throwing, since the line above already
        // reports that case.
        EXPECT_TRUE(outcome.value_or(QString()).contains(qt_error_string(ENOSPC)))
            << outcome.value_or(QString()).toStdString();
        // QDir::Hidden makes dot-named temporary files count as leftovers too.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (writer.replaces) {
            EXPECT_TRUE(ReadAll(path) == old);
            // Exactly the one file named target may remain; any temporary file beside it fails.
            EXPECT_EQ(left, QStringList{QStringLiteral("target")});
        } else {
            // A new-file writer that fails must leave neither a partial file nor a temporary one.
            EXPECT_EQ(left, QStringList());
        }
    }
}
