#include "archive/TFXCEntryExtractor.h"

#include "archive/FXCDosTime.h"
#include "archive/FXCNames.h"
#include "archive/FXCRecords.h"
#include "archive/FXCSafeFolder.h"
#include "archive/TFXCCodec.h"
#include "archive/TFXCFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// A name as a file system that ignores letter case may see it: ASCII letters in one case,
// every other byte of a multi-byte character alike. Two names of one key are never written
// ahead, whatever the file system.
std::string nameKey(std::string_view name)
{
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    std::string key(name);
    for (char& c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            c = static_cast<char>(0x80);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// How often each name is taken by the extracted entries: by an entry itself, or as a folder
// above one.
std::unordered_map<std::string, int> takenNames(const std::vector<std::string>& occupied)
{
    std::unordered_map<std::string, int> counts;
    for (const std::string& name : occupied) {
        const std::string key = nameKey(name);
        ++counts[key];
        for (size_t slash = key.find('/'); slash != std::string::npos;
             slash = key.find('/', slash + 1))
            ++counts[key.substr(0, slash)];
    }
    return counts;
}

} // namespace

TFXCFolderHandle::~TFXCFolderHandle()
{
    if (fd >= 0)
        ::close(fd);
}

bool TFXCPreparedEntry::stillPlaced() const
{
    struct stat st = {};
    return placed && folder &&
           ::fstatat(folder->fd, FXCNames::fileNamePart(item.Name).c_str(), &st,
                     AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == device && st.st_ino == inode;
}

TFXCPreparedEntry::~TFXCPreparedEntry()
{
    if (fd >= 0)
        ::close(fd);
    // Made ahead for an entry the caller never reached.
    if (placed && !takenOver && stillPlaced())
        ::unlinkat(folder->fd, FXCNames::fileNamePart(item.Name).c_str(), 0);
}

TFXCEntryExtractor::TFXCEntryExtractor(int workers, const TFXCFile& file, std::string root,
                                       std::vector<std::pair<size_t, TDirItem>> list,
                                       const std::vector<std::string>& occupied, bool attributes)
    : archive(file), folder(std::move(root)), setAttributes(attributes), entries(std::move(list))
{
    const int baseFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd >= 0)
        base = std::make_shared<TFXCFolderHandle>(baseFd);
    const std::unordered_map<std::string, int> counts = takenNames(occupied);
    ownName.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto found = counts.find(nameKey(entry.second.Name));
        ownName.push_back(found != counts.end() && found->second == 1);
    }
    pipeline = std::make_unique<TFXCPipeline<Prepared>>(
        workers, size_t(workers) * 2 + 2, [this](Prepared& slot) { return feed(slot); },
        [this](Prepared& slot) { work(slot); });
}

TFXCEntryExtractor::~TFXCEntryExtractor()
{
    stopping = true;
    pipeline.reset();
}

bool TFXCEntryExtractor::feed(Prepared& slot)
{
    if (fed >= entries.size())
        return false;
    slot.index = entries[fed].first;
    slot.item = std::move(entries[fed].second);
    slot.mayPlace = base && ownName[fed];
    const TFXCZipCentralDir& c = slot.item.CentralDir;
    const uint32_t dosTime = uint32_t(c.Date) << 16 | c.Time;
    if (fed == 0 || dosTime != lastDosTime) {
        lastDosTime = dosTime;
        lastTime = FXCDosTime::toTime(c.Date, c.Time);
    }
    slot.when = lastTime;
    ++fed;
    return true;
}

void TFXCEntryExtractor::work(Prepared& slot) const
{
    expand(slot);
    {
        std::lock_guard lock(slot.mutex);
        slot.expanded = true;
    }
    slot.changed.notify_all();
}

namespace {

// Each piece is told before the next is expanded, so the caller sees progress as it would
// without workers; a stop is noticed at the next piece.
bool tellPiece(TFXCPreparedEntry& slot, bool stopping, size_t size)
{
    if (stopping || slot.dropped)
        return false;
    {
        std::lock_guard lock(slot.mutex);
        slot.chunks.push_back(size);
    }
    slot.changed.notify_all();
    return true;
}

} // namespace

bool TFXCEntryExtractor::place(Prepared& slot) const
{
    const std::string folderName = FXCNames::folderPart(slot.item.Name);
    std::shared_ptr<const TFXCFolderHandle> dir = base;
    if (!folderName.empty()) {
        // Folders are the caller's to make, in its order.
        const int fd = FXCSafeFolder::openFolders(base->fd, folderName);
        if (fd < 0)
            return false;
        dir = std::make_shared<TFXCFolderHandle>(fd);
    }
    const std::string file = FXCNames::fileNamePart(slot.item.Name);
    const int out =
        ::openat(dir->fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        if (errno == EEXIST)
            nameTaken = true;
        return false;
    }
    struct stat st = {};
    if (::fstat(out, &st) != 0) {
        ::unlinkat(dir->fd, file.c_str(), 0);
        ::close(out);
        return false;
    }
    slot.placed = true;
    slot.folder = std::move(dir);
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    try {
        slot.ok = TFXCCodec::InternalDecompressFile(
            archive, slot.item, [this, &slot, out](const char* data, size_t size) {
                if (!tellPiece(slot, stopping, size))
                    return false;
                errno = 0;
                if (TFXCFile::writeAll(out, data, size))
                    return true;
                slot.writeError = errno != 0 ? errno : EIO;
                return false;
            });
    } catch (...) {
        slot.error = std::current_exception();
    }
    if (!slot.error && slot.writeError == 0) {
        const struct timespec times[2] = {{slot.when, 0}, {slot.when, 0}};
        ::futimens(out, times);
        if (setAttributes && (slot.item.CentralDir.ExternalAttributes & FXC::AttrReadOnly) != 0)
            ::fchmod(out, st.st_mode & ~mode_t(0222));
    }
    ::close(out);
    return true;
}

void TFXCEntryExtractor::expand(Prepared& slot) const
{
    const auto wanted = [this, &slot](size_t size) { return tellPiece(slot, stopping, size); };
    if (slot.item.uncompressedSize() <= MemoryLimit) {
        if (slot.mayPlace && place(slot))
            return;
        slot.inMemory = true;
        try {
            // The reader never produces more than the declared size.
            slot.data.reserve(static_cast<size_t>(slot.item.uncompressedSize()));
            slot.ok = TFXCCodec::InternalDecompressFile(
                archive, slot.item, [&slot, &wanted](const char* data, size_t size) {
                    if (!wanted(size))
                        return false;
                    slot.data.append(data, size);
                    return true;
                });
        } catch (...) {
            slot.error = std::current_exception();
        }
        return;
    }
    // Unnamed until linked: dropped entries leave nothing behind.
    slot.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (slot.fd < 0) {
        slot.writeError = errno;
        return;
    }
    try {
        slot.ok = TFXCCodec::InternalDecompressFile(
            archive, slot.item, [&slot, &wanted](const char* data, size_t size) {
                if (!wanted(size))
                    return false;
                errno = 0;
                if (TFXCFile::writeAll(slot.fd, data, size))
                    return true;
                slot.writeError = errno != 0 ? errno : EIO;
                return false;
            });
    } catch (...) {
        slot.error = std::current_exception();
    }
}

size_t TFXCEntryExtractor::follow(Prepared& slot, const Progress& progress)
{
    size_t told = 0;
    for (;;) {
        std::vector<size_t> fresh;
        bool ended = false;
        {
            std::unique_lock lock(slot.mutex);
            slot.changed.wait(lock, [&] { return slot.chunks.size() > told || slot.expanded; });
            fresh.assign(slot.chunks.begin() + static_cast<std::ptrdiff_t>(told),
                         slot.chunks.end());
            ended = slot.expanded;
        }
        for (const size_t size : fresh) {
            ++told;
            progress(size);
        }
        if (ended)
            return told;
    }
}

std::unique_ptr<TFXCEntryExtractor::Prepared> TFXCEntryExtractor::take(size_t index,
                                                                       const Progress& progress)
{
    for (;;) {
        Prepared* front = pipeline->front();
        if (!front || front->index > index)
            return nullptr;
        if (front->index < index) {
            // Not expanded if no worker has started it, else stopped at its next piece.
            front->dropped = true;
            pipeline->claimFront();
            pipeline->take();
            continue;
        }
        // A large entry is followed while it expands, so its progress (and a cancel) comes
        // when it would without workers; one that no worker has started yet (a busy machine)
        // the caller expands itself, as without workers. A small one is done in a moment.
        size_t told = 0;
        if (front->item.uncompressedSize() > MemoryLimit) {
            if (pipeline->claimFront()) {
                pipeline->take();
                return nullptr;
            }
            told = follow(*front, progress);
        }
        std::unique_ptr<Prepared> slot = pipeline->take();
        if (progress)
            for (size_t i = told; i < slot->chunks.size(); ++i)
                progress(slot->chunks[i]);
        return slot;
    }
}
