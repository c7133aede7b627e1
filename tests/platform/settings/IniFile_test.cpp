/*
 * Checks IniFile against bytes written straight into a temporary directory: reads fall back to
 * defaults, names match in any case, edits keep the file's order, comments and undecodable lines,
 * text is GB18030, and a write puts a new file in place of the old one. Each test writes its input
 * with writeBytes or writeText and checks what reached disk through bytes() or a fresh IniFile on
 * the same path. The last tests cover failures, a missing folder, a file over maxFileSize and
 * names or values that would add lines or headers, which must leave the file unchanged.
 */
#include "platform/settings/IniFile.h"
#include "platform/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniFileTest : public testing::Test
{
protected:
    // dir must stay declared before path, because members initialise in declaration order and path
    // is built from dir.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tolvane.INI"));

    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open skips the write
    // but the test goes on.
    void writeBytes(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Text of the test written in the legacy encoding.
    void writeText(const char* utf8)
    {
        const std::string legacy = Gb18030::fromUtf8(utf8);
        writeBytes(QByteArray(legacy.data(), static_cast<qsizetype>(legacy.size())));
    }

    // A missing or unreadable file gives an empty array, which no expected content in these tests
    // equals.
    QByteArray bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Reads of a missing file still count as readable and return the caller's defaults; the last check
// shows that no read creates the file.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReads)
{
    const IniFile ini(path);
    EXPECT_TRUE(ini.isReadable());
    EXPECT_EQ(ini.readString(QStringLiteral("View"), QStringLiteral("Edit"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("AutoSave"), QStringLiteral("Interval"), 2), 2);
    EXPECT_TRUE(ini.readBool(QStringLiteral("View"), QStringLiteral("Edit"), true));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("View")));
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// The write keeps the original [View] header and the line's place but stores the key in the
// caller's spelling and true as 1.
TEST_F(IniFileTest, NamesMatchInAnyCaseAndWritesReplaceInPlace)
{
    writeBytes("[View]\r\nStatusBar=0\r\nEdit=1\r\n");
    IniFile ini(path);
    EXPECT_FALSE(ini.readBool(QStringLiteral("VIEW"), QStringLiteral("statusbar"), true));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("view"), QStringLiteral("STATUSBAR"), true));
    EXPECT_EQ(bytes(), QByteArray("[View]\r\nSTATUSBAR=1\r\nEdit=1\r\n"));
    EXPECT_TRUE(IniFile(path).readBool(QStringLiteral("View"), QStringLiteral("StatusBar"), false));
}

// The input ends lines with bare LF and the rewrite ends every line with CRLF. b2 goes right after
// b1, before the blank line, and the new [C] goes at the end; b1 reads as x though its stored line
// keeps the spaces.
TEST_F(IniFileTest, FileOrderCommentsAndUnknownBytesAreKept)
{
    // "\xFF\xFF" is no valid GB18030 text: the line must come back byte for byte.
    writeBytes("; settings\n[B]\nb1 = x \n\n[A]\nraw=\xFF\xFF\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("B"), QStringLiteral("b1")), QStringLiteral("x"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("B"), QStringLiteral("b2"), QStringLiteral("y")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("C"), QStringLiteral("c1"), QStringLiteral("z")));
    EXPECT_EQ(bytes(),
              QByteArray("; settings\r\n[B]\r\nb1 = x \r\nb2=y\r\n\r\n[A]\r\nraw=\xFF\xFF\r\n"
                         "[C]\r\nc1=z\r\n"));
    EXPECT_EQ(ini.readSections(),
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    // Section names match in any case, and readSectionValues gives each line as name=value with
    // the value trimmed.
    EXPECT_EQ(ini.readSection(QStringLiteral("b")),
              (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("B")),
              (QStringList{QStringLiteral("b1=x"), QStringLiteral("b2=y")}));
}

// A header with no keys is listed and has a header, yet sectionExists says no; a key with an empty
// value is enough to make a section exist.
TEST_F(IniFileTest, EmptySectionsAreKeptAndListed)
{
    writeText("[单位名称]\r\n[施工单位]\r\n甲公司=\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readSections(),
              (QStringList{QStringLiteral("单位名称"), QStringLiteral("施工单位")}));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("单位名称")));
    EXPECT_TRUE(ini.hasSectionHeader(QStringLiteral("单位名称")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("施工单位")));
    // An empty list still writes the header of a new section; replacing 施工单位 drops 甲公司 and keeps
    // the new keys in list order.
    ASSERT_TRUE(ini.replaceSection(QStringLiteral("新列表"), {}));
    ASSERT_TRUE(
        ini.replaceSection(QStringLiteral("施工单位"), {{QStringLiteral("乙公司"), QString()},
                                                        {QStringLiteral("丙公司"), QString()}}));
    const IniFile again(path);
    EXPECT_EQ(again.readSections(),
              (QStringList{QStringLiteral("单位名称"), QStringLiteral("施工单位"),
                           QStringLiteral("新列表")}));
    EXPECT_EQ(again.readSection(QStringLiteral("施工单位")),
              (QStringList{QStringLiteral("乙公司"), QStringLiteral("丙公司")}));
}

TEST_F(IniFileTest, Gb18030NamesAndValuesRoundTrip)
{
    // U+4E5A is 0x81 0x5D in GB18030: its second byte is "]" and must not end the name.
    const QString section = QStringLiteral("节\u4E5A名");
    // U+20000 lies outside the BMP: two UTF-16 units in QString and four bytes in GB18030.
    const QString value = QStringLiteral("D:\\工作表\\") + QString::fromUcs4(U"\U00020000");
    ASSERT_TRUE(IniFile(path).writeString(section, QStringLiteral("默认工作表目录"), value));
    EXPECT_TRUE(bytes().contains(QByteArray("\xC4\xAC\xC8\xCF"))); // 默认
    EXPECT_TRUE(bytes().contains(QByteArray("\x95\x32\x82\x36"))); // U+20000
    EXPECT_EQ(IniFile(path).readString(section, QStringLiteral("默认工作表目录")), value);
}

// readBool is true only for a nonzero integer, so yes gives false. $ and 0x read as hexadecimal
// and leading spaces are skipped, but trailing text or a value past int range gives the default,
// while the lowest int is accepted.
TEST_F(IniFileTest, NumbersAndLongValues)
{
    writeBytes("[S]\nyes=yes\ntwo=2\nhex=$10\nhex0x=0x1F\nlead=  7\ntrail=7 x\nbig=2147483648\n"
               "min=-2147483648\nfloat=1.5\n");
    const IniFile ini(path);
    const QString s = QStringLiteral("S");
    EXPECT_FALSE(ini.readBool(s, QStringLiteral("yes"), false));
    EXPECT_TRUE(ini.readBool(s, QStringLiteral("two"), false));
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("hex"), 0), 16);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("hex0x"), 0), 31);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("lead"), 0), 7);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("trail"), -1), -1);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("big"), -1), -1);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("min"), 0), std::numeric_limits<int>::min());
    EXPECT_DOUBLE_EQ(ini.readFloat(s, QStringLiteral("float"), 0), 1.5);

    IniFile writer(path);
    // A value of 5000 copies of one non-ASCII character must come back whole, and writeFloat
    // stores 1.5 as the text 1.5.
    const QString longValue(5000, QChar(0x6587));
    ASSERT_TRUE(writer.writeString(s, QStringLiteral("long"), longValue));
    ASSERT_TRUE(writer.writeFloat(s, QStringLiteral("f"), 1.5));
    EXPECT_EQ(IniFile(path).readString(s, QStringLiteral("long")), longValue);
    EXPECT_EQ(IniFile(path).readString(s, QStringLiteral("f")), QStringLiteral("1.5"));
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    writeBytes("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
    IniFile ini(path);
    // deleteKey matches a to [A] and X to x; eraseSection then removes both [A] and [a] with their
    // keys and leaves [B] alone.
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("a"), QStringLiteral("X")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("x")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("A")));
    EXPECT_EQ(bytes(), QByteArray("[B]\r\nz=3\r\n"));
}

// A hard link keeps the old file reachable as old.INI: when the write builds a new file and
// renames it over path, the inode changes, the old name keeps the old bytes and no temporary file
// stays beside them.
TEST_F(IniFileTest, RewriteReplacesTheFileAtomically)
{
    writeBytes("[A]\r\nx=1\r\n");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // A second name for the old file: an in-place rewrite would change it too.
    const QString old = dir.filePath(QStringLiteral("old.INI"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()), 0);
    ASSERT_TRUE(
        IniFile(path).writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldFile.readAll(), QByteArray("[A]\r\nx=1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("old.INI"), QStringLiteral("tolvane.INI")}));
}

// second never saw x, so the file holding both shows that its write starts from the file on disk,
// not from the state it loaded.
TEST_F(IniFileTest, TwoObjectsOnOneFileKeepEachOthersWrites)
{
    IniFile first(path);
    IniFile second(path);
    ASSERT_TRUE(first.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    ASSERT_TRUE(second.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
}

// The parent folder is missing, so the write fails, sets errorString and leaves no unsaved x
// behind in the object.
TEST_F(IniFileTest, FailedWriteReportsAndChangesNothing)
{
    IniFile ini(dir.filePath(QStringLiteral("missing/folder/tolvane.INI")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("x")));
}

// resize makes a file one byte over maxFileSize without writing data; such a file is unreadable,
// reads give defaults, and the refused write leaves its size as it was.
TEST_F(IniFileTest, OversizedFileIsNeitherReadNorOverwritten)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(IniFile::maxFileSize + 1)); // sparse: cheap to make
    }
    IniFile ini(path);
    EXPECT_FALSE(ini.isReadable());
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("x"), 5), 5);
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_EQ(QFileInfo(path).size(), IniFile::maxFileSize + 1);
}

// Each attempt puts a line break, an =, a leading [ or ;, a NUL or a ] into a name or value, or
// leaves the section empty; each must fail with an error and leave the file as it was.
TEST_F(IniFileTest, InjectionAttemptsAreRefused)
{
    writeBytes("[A]\r\nx=1\r\n");
    const QByteArray original = bytes();
    struct Attempt
    {
        QString section, key, value;
    };
    const QString a = QStringLiteral("A");
    const Attempt attempts[] = {
        {a, QStringLiteral("k\r\n[Evil]"), QStringLiteral("1")},
        {a, QStringLiteral("k\n[Evil]"), QStringLiteral("1")},
        {a, QStringLiteral("x=1\r\nevil"), QStringLiteral("1")},
        {a, QStringLiteral("evil=1"), QStringLiteral("")},
        {a, QStringLiteral("[Evil]"), QStringLiteral("")},
        {a, QStringLiteral("  [Evil]"), QStringLiteral("")},
        {a, QStringLiteral(";x"), QStringLiteral("1")},
        {a, QStringLiteral("k"), QStringLiteral("v\r\n[Evil]\r\nk=1")},
        {a, QStringLiteral("k"), QStringLiteral("v\rk2=1")},
        {a, QStringLiteral("k"), QString(QChar(0))},
        {QStringLiteral("A]\r\n[Evil"), QStringLiteral("k"), QStringLiteral("1")},
        {QStringLiteral("A]x"), QStringLiteral("k"), QStringLiteral("1")},
        {QString(), QStringLiteral("k"), QStringLiteral("1")},
    };
    IniFile ini(path);
    for (const Attempt& attempt : attempts) {
        EXPECT_FALSE(ini.writeString(attempt.section, attempt.key, attempt.value))
            << attempt.section.toStdString() << " / " << attempt.key.toStdString();
        EXPECT_FALSE(ini.errorString().isEmpty());
    }
    // One bad key refuses the whole list, so the good key ok is not written either.
    EXPECT_FALSE(ini.replaceSection(
        a, {{QStringLiteral("ok"), QString()}, {QStringLiteral("bad\n[Evil]"), QString()}}));
    EXPECT_EQ(bytes(), original);

    // Text that only looks like structure inside a value is harmless and kept.
    ASSERT_TRUE(ini.writeString(a, QStringLiteral("k"), QStringLiteral("[not a section]=;")));
    EXPECT_EQ(IniFile(path).readString(a, QStringLiteral("k")),
              QStringLiteral("[not a section]=;"));
    // Only A is listed, so the leading [ of the value was not read as a header.
    EXPECT_EQ(IniFile(path).readSections(), QStringList{a});
}

} // namespace
