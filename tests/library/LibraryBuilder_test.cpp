/*
 * Checks that a build which fails on a faulty template source leaves the earlier build output
 * untouched. The test copies the data tree into a temporary folder and builds once. It then
 * appends a bad row to one template and builds again, expecting a SourceError that names that
 * file. Afterwards the library keeps its size, the other outputs still exist, and only the img and
 * lib folders remain in the program folder.
 */
#include "mklibrary/LibraryBuilder.h"
#include "mklibrary/SourceError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        // ASSERT_TRUE inside this void helper ends only copyTree, not the calling test, so a
        // failed copy is reported while the test goes on to build.
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
}

} // namespace

TEST(LibraryBuilder, AFailedBuildLeavesTheOldLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath("data");
    const QString program = dir.filePath("program");
    copyTree(QStringLiteral(TOLVANE_DATA_DIR), data);
    LibraryBuilder(data, program, "pw").build();
    const QString library = program + "/lib/tolvane.DB";
    ASSERT_TRUE(QFileInfo::exists(library));
    const qint64 size = QFileInfo(library).size();

    QFile broken(data + "/templates/tj_gjaz.tpl");
    ASSERT_TRUE(broken.open(QIODevice::Append));
    broken.write("row | 99:_ |\n");
    broken.close();
    try {
        LibraryBuilder(data, program, "pw").build();
        ADD_FAILURE() << "a broken template built";
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.text().contains("tj_gjaz.tpl")) << e.what();
    }
    // An unchanged byte size is taken as the sign that the first build's library was not replaced.
    EXPECT_EQ(QFileInfo(library).size(), size);
    EXPECT_TRUE(QFileInfo::exists(program + "/img/circle3.wmf"));
    EXPECT_TRUE(QFileInfo::exists(program + "/tolvane.INI"));
    // The work folder of the failed build is gone.
    EXPECT_EQ(QDir(program).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"img", "lib"}));
}
