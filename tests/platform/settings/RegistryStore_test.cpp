/*
 * Tests RegistryStore, which keeps registry-style keys and typed values in an INI file. A store
 * has one current key: a path with a leading backslash, or any path when no key is open, starts
 * from the top, a bare path opens below the current key, and value calls act on the current key.
 * Each test writes with one store and checks with a second on the same file, so results must come
 * from disk.
 */
#include "platform/settings/RegistryStore.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

const QString root = QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN");

class RegistryStoreTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // The folder of path does not exist yet; the first write that creates a key has to make it.
    QString path = dir.filePath(QStringLiteral("tolvane/registry.ini"));
};

// The expectation reads the same variable, so it holds for whatever XDG_CONFIG_HOME the run sets.
TEST_F(RegistryStoreTest, DefaultFileFollowsXdgConfigHome)
{
    EXPECT_EQ(RegistryStore::defaultFileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tolvane/registry.ini"));
}

// A missing key opened without create fails with lastError 2 and writes nothing. With create,
// parent keys are made as needed; keyExists and openKey match in any case, and getKeyNames lists
// direct children only, so QWER under RECENT\DOCUMENTS shows as RECENT.
TEST_F(RegistryStoreTest, KeysAreCreatedOpenedAndListed)
{
    RegistryStore store(path);
    EXPECT_FALSE(store.openKey(root + QStringLiteral("\\OPENDINGPROJECT"), false));
    EXPECT_EQ(store.lastError(), 2);
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(store.openKey(root + QStringLiteral("\\OPENDINGPROJECT"), true));
    EXPECT_FALSE(store.hasSubKeys());
    ASSERT_TRUE(store.openKey(QStringLiteral("ABCDEFGH"), true)); // below the current key
    EXPECT_EQ(store.currentPath(), root + QStringLiteral("\\OPENDINGPROJECT\\ABCDEFGH"));
    ASSERT_TRUE(store.openKey(
        QStringLiteral("\\") + root + QStringLiteral("\\RECENT\\DOCUMENTS\\QWER"), true));

    RegistryStore reader(path);
    EXPECT_TRUE(reader.keyExists(QStringLiteral("software\\daiheng\\kestrin\\opendingproject")));
    ASSERT_TRUE(reader.openKey(root, false));
    EXPECT_EQ(reader.getKeyNames(),
              (QStringList{QStringLiteral("OPENDINGPROJECT"), QStringLiteral("RECENT")}));
    ASSERT_TRUE(
        reader.openKey(QStringLiteral("\\") + root + QStringLiteral("\\OpendingProject"), false));
    EXPECT_EQ(reader.getKeyNames(), QStringList{QStringLiteral("ABCDEFGH")});
}

// Names holding =, [, ;, spaces or % and data holding line breaks, backslashes and %41 must come
// back unchanged through a second store, so the store cannot write them into the INI file as they
// stand.
TEST_F(RegistryStoreTest, ValuesRoundTripWhateverTheyHold)
{
    RegistryStore store(path);
    ASSERT_TRUE(store.openKey(root + QStringLiteral("\\RECENT\\PROJECTS"), true));
    const QString names[] = {QStringLiteral("46000.5"),  QStringLiteral("a=b"),
                             QStringLiteral("[Evil]"),   QStringLiteral(";c"),
                             QStringLiteral(" padded "), QStringLiteral("100%")};
    const QString data = QStringLiteral(" D:\\工程\\a=b.kpj\r\n[Evil]\r\nx=%41 ");
    for (const QString& name : names)
        ASSERT_TRUE(store.writeString(name, data + name));
    ASSERT_TRUE(store.writeFloat(QStringLiteral("Time"), 46000.25));

    RegistryStore reader(path);
    ASSERT_TRUE(reader.openKey(root + QStringLiteral("\\RECENT\\PROJECTS"), false));
    EXPECT_TRUE(reader.getKeyNames().isEmpty());
    QStringList expected(std::begin(names), std::end(names));
    expected << QStringLiteral("Time");
    EXPECT_EQ(reader.getValueNames(), expected);
    for (const QString& name : names)
        EXPECT_EQ(reader.readString(name), data + name);
    EXPECT_EQ(reader.readString(QStringLiteral("A=B")), data + QStringLiteral("a=b"));
    // Values keep their type: Time, written as a float, reads as no string, and a string reads as
    // no float even under a numeric name.
    EXPECT_FALSE(reader.readString(QStringLiteral("Time")).has_value());
    EXPECT_FALSE(reader.readFloat(QStringLiteral("46000.5")).has_value());
    EXPECT_FALSE(reader.readString(QStringLiteral("missing")).has_value());

    // Deleting a value that is already gone returns false.
    ASSERT_TRUE(reader.deleteValue(QStringLiteral("a=b")));
    EXPECT_FALSE(reader.valueExists(QStringLiteral("a=b")));
    EXPECT_FALSE(reader.deleteValue(QStringLiteral("a=b")));
}

// deleteKey removes DOCUMENTS with everything under it but keeps DOC, whose name is a prefix of
// it; deleting the missing key again sets lastError 2.
TEST_F(RegistryStoreTest, DeleteKeyRemovesItsSubKeysOnly)
{
    RegistryStore store(path);
    ASSERT_TRUE(store.openKey(root + QStringLiteral("\\RECENT\\DOCUMENTS\\ABCD"), true));
    ASSERT_TRUE(store.writeString(QStringLiteral("docname"), QStringLiteral("表1")));
    ASSERT_TRUE(store.openKey(QStringLiteral("\\") + root + QStringLiteral("\\RECENT\\DOC"), true));
    ASSERT_TRUE(store.writeString(QStringLiteral("keep"), QStringLiteral("1")));
    // With no key open, the paths that follow start from the top.
    store.closeKey();

    ASSERT_TRUE(store.deleteKey(root + QStringLiteral("\\recent\\documents")));
    EXPECT_FALSE(store.keyExists(root + QStringLiteral("\\RECENT\\DOCUMENTS\\ABCD")));
    EXPECT_FALSE(store.keyExists(root + QStringLiteral("\\RECENT\\DOCUMENTS")));
    ASSERT_TRUE(store.openKey(root + QStringLiteral("\\RECENT\\DOC"), false));
    EXPECT_EQ(store.readString(QStringLiteral("keep")), QStringLiteral("1"));
    EXPECT_FALSE(
        store.deleteKey(QStringLiteral("\\") + root + QStringLiteral("\\RECENT\\DOCUMENTS")));
    EXPECT_EQ(store.lastError(), 2);
}

// Both the Qt default locale and the C numeric locale are set to German, where the decimal
// separator is a comma, and put back before the first assertion, which could return early. The
// file must hold the value with an f: tag and a point.
TEST_F(RegistryStoreTest, FloatsIgnoreTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string cLocale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // when installed; the Qt default is enough
    const double time = 46000.123456789012;
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.openKey(root + QStringLiteral("\\OPENDINGPROJECT\\ABCDEFGH"), true));
        ASSERT_TRUE(store.writeFloat(QStringLiteral("Time"), time));
    }
    RegistryStore reader(path);
    ASSERT_TRUE(reader.openKey(root + QStringLiteral("\\OPENDINGPROJECT\\ABCDEFGH"), false));
    const std::optional<double> read = reader.readFloat(QStringLiteral("Time"));
    std::setlocale(LC_NUMERIC, cLocale.c_str());
    QLocale::setDefault(previous);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, time);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Time=f:46000.12345678901"));
}

// A whole key in one write: the keys above it are made, the values it held before go, and
// every value is there at once.
TEST_F(RegistryStoreTest, KeyWrittenInOneStep)
{
    RegistryStore store(path);
    const QString key = QStringLiteral("\\") + root + QStringLiteral("\\OPENDINGPROJECT\\ABCDEFGH");
    ASSERT_TRUE(store.openKey(key, true));
    ASSERT_TRUE(store.writeString(QStringLiteral("Stale"), QStringLiteral("old")));
    // A QString becomes a string value and a double a float value; Stale, written before, is gone,
    // since only the two new names are listed.
    ASSERT_TRUE(store.writeKey(key, {{QStringLiteral("ProjectName"), QStringLiteral("工程=1")},
                                     {QStringLiteral("Time"), 46000.5}}));
    // writeKey leaves its key current, named without the leading backslash.
    EXPECT_EQ(store.currentPath(), key.mid(1));

    RegistryStore reader(path);
    ASSERT_TRUE(reader.openKey(key, false));
    EXPECT_EQ(reader.getValueNames(),
              (QStringList{QStringLiteral("ProjectName"), QStringLiteral("Time")}));
    EXPECT_EQ(reader.readString(QStringLiteral("ProjectName")), QStringLiteral("工程=1"));
    EXPECT_EQ(reader.readFloat(QStringLiteral("Time")), 46000.5);
    ASSERT_TRUE(reader.openKey(QStringLiteral("\\") + root, false));
    ASSERT_TRUE(reader.openKey(QStringLiteral("OPENDINGPROJECT"), false));
    EXPECT_EQ(reader.getKeyNames(), QStringList{QStringLiteral("ABCDEFGH")});
}

} // namespace
