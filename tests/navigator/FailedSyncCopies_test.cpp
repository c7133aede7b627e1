// Every copy of the clerk's files, with the system unable to store what was written: the
// sync fails as it does on a full disk, an exceeded quota or a failing device.
#include "core/CellDrawingFile.h"
#include "navigator/WorksheetFiles.h"
#include "platform/paths/CheckedCopy.h"
#include "support/FileBytes.h"
#include "support/SyncFailure.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

// Every entry of folder, hidden ones too, with its bytes.
Files filesIn(const QString& folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        files[name] = ReadAll(dir.filePath(name));
    return files;
}

struct Copier
{
    const char* name;
    // Copies from the folder from into the folder to; whether it said it did.
    std::function<bool(const QString& from, const QString& to)> copy;
};

} // namespace

// The copy is reported as failed with the system's error, and the target folder holds what
// it held: no new file, no temporary, and every drawing the copy was to replace.
TEST(FailedSyncCopies, ReportTheFailureAndKeepWhatWasThere)
{
    const QString drawingB3 = CellDrawingFile::Name(1, 0, QStringLiteral("B3"));
    const Copier copiers[] = {
        {"checked copy",
         [](const QString& from, const QString& to) {
             CheckedCopy copy(from + QStringLiteral("/W1.cll"), to + QStringLiteral("/2!0!B3"));
             const bool copied = copy.Run();
             EXPECT_EQ(copy.Reason(), qt_error_string(copy.Error()));
             errno = copy.Error();
             return copied;
         }},
        {"new worksheet",
         [](const QString& from, const QString& to) {
             return WorksheetFiles::CopyNew(from + QStringLiteral("/W1.cll"),
                                            to + QStringLiteral("/W2.cll"));
         }},
        {"cell drawings copied",
         [](const QString& from, const QString& to) {
             QStringList written;
             const bool copied = CellDrawingFile::CopyAll(from, 1, to, 2, written);
             EXPECT_EQ(written, QStringList());
             return copied;
         }},
        {"cell drawings written",
         [&drawingB3](const QString&, const QString& to) {
             QStringList written;
             const bool wrote =
                 CellDrawingFile::WriteAll(to, 2, {{drawingB3, QByteArray(3000, 'n')}}, written);
             EXPECT_EQ(written, QStringList());
             return wrote;
         }},
    };
    for (const int error : {ENOSPC, EIO, EDQUOT}) {
        for (const Copier& copier : copiers) {
            SCOPED_TRACE(std::string(copier.name) + ", " + qt_error_string(error).toStdString());
            QTemporaryDir dir;
            const QString from = dir.filePath(QStringLiteral("from"));
            const QString to = dir.filePath(QStringLiteral("to"));
            ASSERT_TRUE(WriteAll(from + QStringLiteral("/W1.cll"), QByteArray(5000, 'w')));
            ASSERT_TRUE(WriteAll(from + QLatin1Char('/') + drawingB3, QByteArray(4000, 'b')));
            ASSERT_TRUE(WriteAll(from + QStringLiteral("/1!0!C4"), QByteArray(4000, 'c')));
            // The drawings of the worksheet keyed 2 that a copy onto it replaces.
            ASSERT_TRUE(WriteAll(to + QStringLiteral("/2!0!B3"), "old B3"));
            ASSERT_TRUE(WriteAll(to + QStringLiteral("/2!1!A1"), "old A1"));
            const Files before = filesIn(to);

            bool copied = true;
            int reported = 0;
            {
                SyncFailure sync(error);
                errno = 0;
                copied = copier.copy(from, to);
                reported = errno;
                EXPECT_GT(sync.Refused(), 0);
            }
            EXPECT_FALSE(copied) << "reported as copied";
            EXPECT_EQ(reported, error) << qt_error_string(reported).toStdString();
            EXPECT_EQ(filesIn(to), before);
        }
    }
}
