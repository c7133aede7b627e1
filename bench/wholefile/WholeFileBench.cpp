// Writes a batch of worksheet-sized files into one folder, as a conversion or a save of
// every open worksheet does: the way WholeFileWriter used to (its own fsync, QSaveFile's
// fdatasync, then the folder's sync, for every file) beside WholeFileWriter now, one file at a
// time and in a WholeFileBatch. Run it on a real disk: on tmpfs a sync costs nothing.
//
//   bench_wholefile [folder] [count] [kilobytes]
// The figures are the best of 5 rounds; each round replaces the files of the one before.
#include "BenchFolder.h"

#include "platform/paths/FileReplace.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/paths/WholeFileWriter.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The old WholeFileWriter: fsync of its own, then QSaveFile::commit (fdatasync, rename), then
// the folder.
bool oldSave(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (::write(file.handle(), bytes.constData(), size_t(bytes.size())) != bytes.size() ||
        ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    FileReplace::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchFolder folder(argc, argv);
    const int count = argc > 2 ? std::atoi(argv[2]) : 300;
    const int size = (argc > 3 ? std::atoi(argv[3]) : 40) * 1024;
    const int rounds = 5;
    const QString base = QString::fromStdString(folder.path.string()) + QLatin1Char('/');
    // Worksheet files are compressed: bytes that do not compress.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(69);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    const auto name = [&](int i) { return base + QStringLiteral("W%1.cll").arg(i); };

    const auto oldWay = [&] {
        for (int i = 0; i < count; ++i)
            check(oldSave(name(i), bytes), "old save");
    };
    const auto alone = [&] {
        for (int i = 0; i < count; ++i)
            check(WholeFileWriter(name(i)).Save(bytes), "WholeFileWriter");
    };
    const auto batched = [&] {
        WholeFileBatch files;
        for (int i = 0; i < count; ++i)
            check(WholeFileWriter(name(i), &files).Save(bytes), "WholeFileWriter in a batch");
        check(files.Sync(), "folder sync");
    };
    // The ways take turns, so that what else the disk does falls on each alike.
    double old = 1e9;
    double single = 1e9;
    double batch = 1e9;
    for (int round = 0; round < rounds; ++round) {
        old = std::min(old, seconds(oldWay, 1));
        single = std::min(single, seconds(alone, 1));
        batch = std::min(batch, seconds(batched, 1));
    }

    std::printf("%d files of %d KiB into %s\n", count, size / 1024, qPrintable(base));
    std::printf("                                        total      per file   of old\n");
    std::printf("old: fsync + fdatasync + folder a file %8.1f ms %8.2f ms\n", old * 1e3,
                old * 1e3 / count);
    std::printf("WholeFileWriter, fsync + folder a file %8.1f ms %8.2f ms  %6.2f\n", single * 1e3,
                single * 1e3 / count, single / old);
    std::printf("WholeFileBatch, fsync a file, 1 folder %8.1f ms %8.2f ms  %6.2f\n", batch * 1e3,
                batch * 1e3 / count, batch / old);
    return 0;
}
