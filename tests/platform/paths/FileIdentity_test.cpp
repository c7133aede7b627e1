/*
 * Exercises FileIdentity, whose hash is the SHA-256 of the contents and which can also be matched
 * against a file's stat. It covers the copy helpers that report one: FileReplace::CopyOver,
 * BackgroundCopy, and a FileIdentityFollower feeding a FollowingCopy while its file is still being
 * written. It also checks that new copies take their mode from the umask and that FileChangeCheck
 * tells a changed file from one rewritten with the same bytes. Files live in temporary folders,
 * and several tests list a folder afterwards to show that no stray file was left.
 */
#include "platform/paths/BackgroundCopy.h"
#include "platform/paths/FileChangeCheck.h"
#include "platform/paths/FileIdentity.h"
#include "platform/paths/FileIdentityFollower.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/FollowingCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // ASSERT in a void helper returns only from the helper, so the calling test carries on after a
    // failed write.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes over several read pieces, not a multiple of any of them.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((unsigned(i) * 7919u) >> 3);
    return bytes;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString hashOf(const FileIdentity& id)
{
    // From the third ':'-separated field of ToText to the end is taken as the hash.
    return id.ToText().section(QLatin1Char(':'), 2);
}

// Gives path the modification time of other, as a tool that restores times would.
void copyTime(const QString& other, const QString& path)
{
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &st), 0);
    // Access and modification times are both copied; flags 0 follows a symbolic link.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST(FileIdentity, HashIsTheContentsSha256)
{
    QTemporaryDir dir;
    // An empty file, a short one, exactly one MiB, and one just over two MiB that ends part-way
    // through a read piece.
    for (const int size : {0, 3, 1024 * 1024, 2 * 1024 * 1024 + 4097}) {
        const QByteArray bytes = size == 3 ? QByteArray("abc") : pattern(size);
        const QString file = dir.filePath(QStringLiteral("f%1").arg(size));
        writeFile(file, bytes);
        const FileIdentity id = FileIdentity::Of(file);
        ASSERT_TRUE(id.IsValid()) << size;
        EXPECT_EQ(hashOf(id), sha256(bytes)) << size;
        EXPECT_EQ(id.Size(), size);
        EXPECT_TRUE(id.MatchesStat(file));
    }
    // Also compared to a fixed digest, so the check does not rest only on the same hash routine
    // agreeing with itself.
    EXPECT_EQ(hashOf(FileIdentity::Of(dir.filePath(QStringLiteral("f3")))),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A missing path and a directory both yield no valid identity.
    EXPECT_FALSE(FileIdentity::Of(dir.filePath(QStringLiteral("none"))).IsValid());
    EXPECT_FALSE(FileIdentity::Of(dir.path()).IsValid());
}

TEST(FileIdentity, CopyTakesTheIdentityOfWhatItCopied)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 11);
    writeFile(source, bytes);
    writeFile(target, "old");

    FileIdentity id;
    // CopyOver reports through id the identity of the source it copied.
    ASSERT_TRUE(FileReplace::CopyOver(source, target, &id));
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_TRUE(id == FileIdentity::Of(source));

    // A failed copy leaves the target and no identity.
    EXPECT_FALSE(FileReplace::CopyOver(dir.filePath(QStringLiteral("none")), target, &id));
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(readFile(target), bytes);

    // Wait is called before SourceIdentity is read.
    BackgroundCopy copy(source, dir.filePath(QStringLiteral("second")));
    ASSERT_TRUE(copy.Wait());
    EXPECT_TRUE(copy.SourceIdentity() == FileIdentity::Of(source));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("second"))), bytes);

    // A target in a folder that does not exist makes Wait fail and leaves no identity.
    BackgroundCopy nowhere(source, dir.filePath(QStringLiteral("no/such/folder/file")));
    EXPECT_FALSE(nowhere.Wait());
    EXPECT_FALSE(nowhere.SourceIdentity().IsValid());
}

// A file written the way an archive is, its headers filled in after their data: followed
// while it is written, its identity is that of the finished file, and a copy made from what
// the follower read is the finished file. One cut below what was said to be final has
// neither.
TEST(FileIdentity, FollowerHashesWhatIsSettledInOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("archive"));
    // 3145735 bytes in 700000-byte pieces: four whole pieces and a last one of 345735.
    const QByteArray data = pattern(3 * 1024 * 1024 + 7);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    FollowingCopy copy(dir.filePath(QStringLiteral("copy")));
    FileIdentityFollower follower(
        file, [&copy](const char* bytes, size_t size) { copy.Append(bytes, size); });
    constexpr qint64 piece = 700000;
    for (qint64 at = 0; at < data.size(); at += piece) {
        // Before each piece is written, the follower is told that everything below at is final.
        follower.Settled(quint64(at));
        // A placeholder header, the data, then the header again.
        ASSERT_EQ(out.write(QByteArray(16, 'x')), 16);
        // The rest of the piece follows its placeholder header; qMin trims the short last piece to
        // 345735 - 16 bytes.
        ASSERT_EQ(out.write(data.mid(at + 16, piece - 16)),
                  qMin(piece - 16, data.size() - at - 16));
        out.flush();
        // Seeking back to overwrite the placeholder means bytes past the last settled point can
        // still change after they were first written.
        ASSERT_TRUE(out.seek(at));
        ASSERT_EQ(out.write(data.mid(at, 16)), 16);
        ASSERT_TRUE(out.seek(out.size()));
        out.flush();
    }
    out.close();
    ASSERT_EQ(readFile(file), data);
    const FileIdentity followed = follower.Finish();
    EXPECT_TRUE(followed.IsValid());
    // The followed identity must equal one computed afresh from the finished file.
    EXPECT_TRUE(followed == FileIdentity::Of(file));
    // Take is given the expected length and returns the copy's path, or an empty string when the
    // copy does not come out whole.
    const QString copied = copy.Take(quint64(data.size()));
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(readFile(copied), data);

    FollowingCopy cutCopy(dir.filePath(QStringLiteral("copy")));
    FileIdentityFollower cut(
        file, [&cutCopy](const char* bytes, size_t size) { cutCopy.Append(bytes, size); });
    // The whole length is declared final, then the file is cut to 1000 bytes, so the follower
    // cannot read what it was promised.
    cut.Settled(quint64(data.size()));
    ASSERT_TRUE(QFile::resize(file, 1000));
    EXPECT_FALSE(cut.Finish().IsValid());
    EXPECT_TRUE(cutCopy.Take(quint64(data.size())).isEmpty());
    // The failed copy left nothing; the taken one is the caller's.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // The archive and the copy taken earlier are all that may remain.
    QStringList kept{QStringLiteral("archive"), QFileInfo(copied).fileName()};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// Without an identity the copy is made inside the kernel where it can be; from another file
// system it goes through a buffer. Either way every byte arrives and no temporary is left.
TEST(FileReplace, CopyOverCopiesEveryByteWithinAndAcrossFileSystems)
{
    QTemporaryDir dir;
    // /dev/shm is a separate memory-backed file system on Linux; where it is missing, the isDir
    // check skips that case.
    QTemporaryDir memory(QStringLiteral("/dev/shm/copy-XXXXXX"));
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString folder;
    };
    const std::vector<Case> cases = {
        {"same folder", pattern(3 * 1024 * 1024 + 17), dir.path()},
        {"empty file", QByteArray(), dir.path()},
        {"other file system", pattern(2 * 1024 * 1024 + 5), memory.path()},
    };
    for (const Case& c : cases) {
        if (!QFileInfo(c.folder).isDir())
            continue;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString target = c.folder + QStringLiteral("/target");
        writeFile(source, c.bytes);
        writeFile(target, "old");
        ASSERT_TRUE(FileReplace::CopyOver(source, target)) << c.what;
        EXPECT_EQ(readFile(target), c.bytes) << c.what;
        // The source always lives in dir, so only the same-folder cases list it.
        const QStringList left =
            c.folder == dir.path() ? QStringList{QStringLiteral("source"), QStringLiteral("target")}
                                   : QStringList{QStringLiteral("target")};
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden), left) << c.what;
    }
}

TEST(FileIdentity, NewFilesGetTheModeOfTheUmask)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    writeFile(source, "x");
    // umask returns the mask it replaces; the test's own mask is put back after the loop.
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        ::umask(mask);
        // Each target is named after its mask in octal, e.g. new77, so no case reuses an existing
        // file.
        const QString target = dir.filePath(QStringLiteral("new%1").arg(mask, 0, 8));
        ASSERT_TRUE(FileReplace::CopyOver(source, target));
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        // E.g. mask 077 gives 0600 and 002 gives 0664.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << mask;
        // A second umask call returns the mask in force, showing the copy did not leave a
        // different one behind.
        EXPECT_EQ(::umask(mask), mask) << "the umask itself is left as it was";
    }
    ::umask(saved);
}

TEST(FileChangeCheck, TellsWhetherTheFileIsAsKnown)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project"));
    const QString keep = dir.filePath(QStringLiteral("time"));
    const QByteArray bytes = pattern(1500 * 1024);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool atOnce;
        bool unchanged;
    };
    QByteArray flipped = bytes;
    // One flipped bit halfway through keeps the size the same.
    flipped[700000] = char(flipped[700000] ^ 1);
    // Only the size change is expected to be seen at once; for the others the answer comes from
    // Unchanged. A removed file is expected to count as unchanged.
    const Case cases[] = {
        {"untouched", [] {}, false, true},
        {"other size", [&] { writeFile(file, bytes + "x"); }, true, false},
        {"same size and time, other content",
         [&] {
             writeFile(file, flipped);
             copyTime(keep, file);
         },
         false, false},
        {"rewritten with the same bytes",
         [&] {
             writeFile(file, bytes);
             copyTime(keep, file);
         },
         false, true},
        {"removed", [&] { QFile::remove(file); }, false, true},
    };
    for (const Case& c : cases) {
        writeFile(file, bytes);
        writeFile(keep, {});
        // keep holds the file's original time, so a change can restore it and leave size and time
        // as the known identity recorded them.
        copyTime(file, keep);
        const FileIdentity known = FileIdentity::Of(file);
        c.change();
        FileChangeCheck check(file, known);
        EXPECT_EQ(check.ChangedAtOnce(), c.atOnce) << c.what;
        EXPECT_EQ(check.Unchanged(), c.unchanged) << c.what;
    }

    // Without a known identity nothing counts as changed.
    writeFile(file, bytes);
    EXPECT_TRUE(FileChangeCheck(file, FileIdentity()).Unchanged());

    // A later question looks at the file again.
    FileChangeCheck check(file, FileIdentity::Of(file));
    EXPECT_TRUE(check.Unchanged());
    writeFile(keep, {});
    copyTime(file, keep);
    writeFile(file, flipped);
    copyTime(keep, file);
    // The same object answered true above; after the bit flip behind a restored time it now
    // answers false.
    EXPECT_FALSE(check.Unchanged());
}
