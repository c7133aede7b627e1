/*
 * Keeps an archive file open through TFXCFile, with its directory held by a TFXCDirManager whose
 * CurrentDir is the working list of entries. Changes from disk files, streams or another archive
 * are gathered between BeginUpdate and EndUpdate. The outermost BeginUpdate copies CurrentDir into
 * SavedDir so that CancelUpdate can restore it. The outermost EndUpdate, or ForceUpdate (also run
 * on close), gives the directory to TFXCUpdateEngine to write. Extraction and deletion tag entries
 * by mask, then ProcessTaggedFiles handles each tagged entry, optionally with TFXCEntryExtractor
 * expanding entries ahead on workers, and asks OnProcessFileFailure what to do after each failure.
 * Progress from both paths goes through reportFileProgress, which keeps a cancel in `cancelled`.
 */
#include "archive/TFlexCompress.h"

#include "archive/EFXCException.h"
#include "archive/FXCDosTime.h"
#include "archive/FXCMask.h"
#include "archive/FXCNames.h"
#include "archive/FXCSafeFolder.h"
#include "archive/FXCTargetFile.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFXCEntryExtractor.h"
#include "archive/TFXCEntrySpans.h"
#include "archive/TFXCFile.h"
#include "archive/TFXCFileScanner.h"
#include "archive/TFXCPipeline.h"
#include "archive/TFXCUpdateEngine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace FXC;

namespace {

// Picks the more severe of the two outcomes: Aborted outranks Incomplete, which outranks
// Completed, so (Incomplete, Completed) gives Incomplete.
TFXCOutcome combine(TFXCOutcome a, TFXCOutcome b)
{
    if (a == TFXCOutcome::Aborted || b == TFXCOutcome::Aborted)
        return TFXCOutcome::Aborted;
    if (a == TFXCOutcome::Incomplete || b == TFXCOutcome::Incomplete)
        return TFXCOutcome::Incomplete;
    return TFXCOutcome::Completed;
}

// The error_code overload does not throw: a path whose existence cannot be checked counts as
// absent, so the caller reports it as missing.
bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// One process-wide handler, built on first use, that each new TFlexCompress takes as its
// OnProcessFileFailure; SetDefaultFailureHandler replaces it.
TFlexCompress::FailureHandler& defaultFailureHandler()
{
    static TFlexCompress::FailureHandler handler;
    return handler;
}

// Ends an extraction that a progress handler cancelled.
struct Cancelled
{
};

// A folder entry, by its attributes or by the "/" that ends its name.
bool isFolderEntry(const TDirItem& item)
{
    return item.isFolder() || (!item.Name.empty() && item.Name.back() == '/');
}

// Closes the descriptor when the scope ends, so the folder descriptor from createFolders is
// released on every exit, including throws; a negative value is left alone.
struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TFlexCompress::TFlexCompress() : OnProcessFileFailure(defaultFailureHandler()) {}

// Builds, but does not throw, an exception carrying the native error number, its message arguments
// and this component's Name.
EFXCException TFlexCompress::error(int native, const std::vector<std::string>& args) const
{
    return EFXCException(native, args, Name);
}

// Does nothing when the requested state is already in place; activating uses the overload that
// probes the file for write access.
void TFlexCompress::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active)
        OpenArchive();
    else
        CloseArchive();
}

// Gives each of the four known share modes its own number; any other value maps to 0.
int TFlexCompress::ShareModeToInt(TFXCFileShareMode mode)
{
    switch (mode) {
    case smShareExclusive:
        return 16;
    case smShareDenyWrite:
        return 32;
    case smShareDenyRead:
        return 48;
    case smShareDenyNone:
        return 64;
    default:
        return 0;
    }
}

bool TFlexCompress::reportFileProgress(const std::string& name, uint64_t done, uint64_t size)
{
    // An empty entry counts as fully done, so a zero size never divides.
    const double file = size == 0 ? 100.0 : 100.0 * double(done) / double(size);
    bool cancel = false;
    if (OnFileProgress)
        OnFileProgress(FXCNames::withBackslashes(name), file, cancel);
    if (OnOverallProgress) {
        // With 2 of 4 entries done and the current one at 50%, overall is (2*100 + 50) / 4 = 62.5;
        // with no total it is the file's own percent.
        const double overall = totalCount > 0 ? (processedCount * 100.0 + file) / totalCount : file;
        OnOverallProgress(std::min(overall, 100.0), progressOperation, cancel);
    }
    // A cancel from either handler is kept until an operation resets `cancelled`; a false return
    // tells the caller to stop.
    cancelled = cancelled || cancel;
    return !cancelled;
}

int TFlexCompress::Workers() const
{
    // Zero or a negative setting means the count from TFXCWorkerCount.
    return workerSetting > 0 ? workerSetting : TFXCWorkerCount();
}

TFlexCompress::~TFlexCompress()
{
    // Closing first writes any pending update, so dropping the component does not silently lose a
    // batch.
    CloseArchive();
}

void TFlexCompress::SetCompressionMode(int mode)
{
    // Only modes 0 to 9 are accepted; on error 5 the current mode is left unchanged.
    if (mode < 0 || mode > 9)
        throw error(5);
    compressionMode = mode;
}

TFXCCompressionLevel TFlexCompress::CompressionLevel() const
{
    return TFXCCodec::CompressionLevelForMode(compressionMode);
}

void TFlexCompress::SetCompressionLevel(TFXCCompressionLevel level)
{
    // Only the mode is stored; the level is always derived from it through the codec.
    compressionMode = TFXCCodec::CompressionModeForLevel(level);
}

void TFlexCompress::OpenArchive(uint16_t mode)
{
    // An empty file name part fails with error 10, and a missing file fails with error 12 unless
    // it is being created.
    if (FXCNames::fileNamePart(FileName).empty())
        throw error(10);
    if (mode != fmCreate && !fileExists(FileName))
        throw error(12, {FileName});
    // Any archive already open is closed, and its pending update written, before the new one
    // replaces it.
    CloseArchive();
    openMode = mode;
    if (mode == fmCreate) {
        // A new archive gets a fresh, empty directory manager, and no directory is loaded.
        archiveStream = TFXCFile::open(FileName, true, true, TFXCFile::Lock::Exclusive);
        dirManager = std::make_unique<TFXCDirManager>(*archiveStream);
        return;
    }
    // Readers share the file; only a writer holds it alone.
    const bool write = (mode & 3) != 0;
    const auto lock = (mode & fmShareDenyNone) != 0 ? TFXCFile::Lock::None
                      : write                       ? TFXCFile::Lock::Exclusive
                                                    : TFXCFile::Lock::Shared;
    archiveStream = TFXCFile::open(FileName, write, false, lock);
    auto manager = std::make_unique<TFXCDirManager>(*archiveStream);
    // If the directory cannot be loaded, the stream is released so the component stays inactive
    // rather than half-open.
    try {
        manager->LoadDir();
    } catch (...) {
        archiveStream.reset();
        throw;
    }
    dirManager = std::move(manager);
}

void TFlexCompress::OpenArchive()
{
    // The checks are the same as in OpenArchive(mode), but a missing name part gives error 9.
    if (FXCNames::fileNamePart(FileName).empty())
        throw error(9);
    if (!fileExists(FileName))
        throw error(12, {FileName});
    // Our own hold on the file must not make it look busy.
    CloseArchive();
    uint16_t mode = fmOpenReadWrite | fmShareDenyWrite;
    // The probe's handle is not kept; if an exclusive read-write open fails, the archive is opened
    // with fmShareDenyNone instead.
    try {
        TFXCFile::open(FileName, true, false, TFXCFile::Lock::Exclusive);
    } catch (const std::system_error&) {
        mode = fmShareDenyNone;
    }
    OpenArchive(mode);
}

// Must not throw, so failures while writing the pending update or the directory are swallowed.
void TFlexCompress::CloseArchive() noexcept
{
    if (dirManager) {
        try {
            ForceUpdate();
        } catch (...) {
        }
        try {
            // A writable archive whose file is still empty, such as one just created with nothing
            // added, gets its directory saved so the file is not left empty.
            if (writable() && archiveStream->size() == 0)
                dirManager->SaveDir();
        } catch (...) {
        }
    }
    updateCount = 0;
    haveSnapshot = false;
    // The manager was built over the stream, so it goes first.
    dirManager.reset();
    archiveStream.reset();
}

bool TFlexCompress::writable() const
{
    return openMode == fmCreate || (openMode & 3) != 0;
}

// Throws error 13 when no archive is open; most public operations call it first.
void TFlexCompress::CheckInactive() const
{
    if (!Active())
        throw error(13);
}

// Extraction reads entries by CurrentDir, which a pending batch may have filled with entries not
// yet written, so it refuses with error 26 while a batch is open.
void TFlexCompress::CheckInUpdate() const
{
    if (updateCount > 0)
        throw error(26);
}

std::string TFlexCompress::baseFolder() const
{
    return FXCNames::ExpandPathUnder(BaseDir, {});
}

void TFlexCompress::BeginUpdate()
{
    CheckInactive();
    // Only the outermost call checks that the archive is writable and takes the snapshot; nested
    // calls only raise the count.
    if (updateCount == 0) {
        if (!writable())
            throw error(32);
        TFXCDirArray& current = dirManager->CurrentDir;
        for (size_t i = 0; i < current.size(); ++i) {
            current[i].Modified = false;
            // Each entry records its position in the snapshot before any change moves it.
            current[i].SavedIndex = static_cast<int>(i);
        }
        dirManager->SavedDir = current;
        haveSnapshot = true;
    }
    ++updateCount;
}

TFXCOutcome TFlexCompress::EndUpdate()
{
    // An unmatched call is harmless. With two nested BeginUpdate calls, the first EndUpdate lowers
    // the count to 1 and the second writes.
    if (updateCount <= 0)
        return TFXCOutcome::Completed;
    if (updateCount == 1)
        return ForceUpdate();
    --updateCount;
    return TFXCOutcome::Completed;
}

void TFlexCompress::CancelUpdate()
{
    // All nesting is dropped at once, not one level.
    if (updateCount > 0)
        updateCount = 0;
    if (haveSnapshot && dirManager) {
        dirManager->CurrentDir = dirManager->SavedDir;
        haveSnapshot = false;
    }
    // Stream pointers and held data are cleared so that no entry still points at a caller's stream
    // or a source archive.
    releaseSources();
}

TFXCOutcome TFlexCompress::ForceUpdate()
{
    if (updateCount <= 0)
        return TFXCOutcome::Completed;
    // The count is cleared before writing, so a throw from the engine does not leave the batch
    // open.
    updateCount = 0;
    // A failed write of the archive itself tells its cause (a full disk) with the failure.
    archiveStream->takeWriteError();
    // The stream's write error is added only when the exception carries no system error of its
    // own.
    const auto withCause = [this](const EFXCException& e) {
        EFXCException failure = e;
        const int cause = archiveStream->takeWriteError();
        if (failure.SystemError() == 0 && cause != 0)
            failure.SetSystemError(cause);
        return failure;
    };
    // Per-entry failures inside the engine go through DoOnProcessFileFailure, so the handler
    // decides whether to retry, ignore or abort.
    TFXCUpdateEngine engine(
        *archiveStream, *dirManager,
        [this, &withCause](const std::string& name, TFXCProcessOperation op,
                           const EFXCException& e) {
            return DoOnProcessFileFailure(name, op, withCause(e));
        },
        Options.FlushBuffers);
    engine.Zip64Mode = Zip64Mode;
    engine.Workers = Workers();
    engine.ComponentName = Name;
    engine.OnSettled = OnSettled;
    cancelled = false;
    if (OnFileProgress || OnOverallProgress)
        engine.OnProgress = [this](const TDirItem& item, uint64_t done, uint64_t size,
                                   int processed, int total) {
            processedCount = processed;
            totalCount = total;
            progressOperation = item.Operation;
            return reportFileProgress(item.Name, done, size);
        };
    TFXCOutcome outcome = TFXCOutcome::Completed;
    try {
        outcome = engine.run();
    } catch (const EFXCException& e) {
        // On a throw, haveSnapshot stays set, so the caller's CancelUpdate still restores
        // CurrentDir from SavedDir.
        throw withCause(e);
    }
    haveSnapshot = false;
    releaseSources();
    return outcome;
}

void TFlexCompress::DeleteItem(int index)
{
    TFXCDirArray& current = dirManager->CurrentDir;
    // The index is checked first (error 21), then that a batch is open (error 22).
    if (index < 0 || static_cast<size_t>(index) >= current.size())
        throw error(21);
    if (updateCount <= 0)
        throw error(22);
    // Only CurrentDir changes, and the file is rewritten at the end of the batch. Later entries
    // shift down by one, which is why ProcessTaggedFiles does not advance after a deletion.
    current.erase(current.begin() + index);
}

void TFlexCompress::releaseSources()
{
    if (!dirManager)
        return;
    for (TFXCDirArray* array : {&dirManager->CurrentDir, &dirManager->SavedDir})
        for (TDirItem& item : *array) {
            item.SourceStream = nullptr;
            item.SourceData.reset();
            item.StoredSource = nullptr;
        }
}

TFXCAction TFlexCompress::DoOnProcessFileFailure(const std::string& name,
                                                 TFXCProcessOperation operation,
                                                 const EFXCException& error)
{
    // Without a handler, every failure aborts.
    if (!OnProcessFileFailure)
        return fxaAbort;
    TFXCFailure failure;
    failure.FileName = name;
    failure.Operation = operation;
    failure.NativeError = error.NativeError();
    failure.ErrorCode = error.ErrorCode();
    failure.SystemError = error.SystemError();
    failure.Message = error.what();
    failure.Prompt = failure.Message + ". File processing error, possibly disk is full";
    // Only a failed deletion may be ignored.
    failure.CanIgnore = operation == poDelete;
    return OnProcessFileFailure(failure);
}

void TFlexCompress::SetDefaultFailureHandler(FailureHandler handler)
{
    defaultFailureHandler() = std::move(handler);
}

void TFlexCompress::FillDirItem(TDirItem& item, const std::string& path, const struct stat* disk,
                                bool isFolder, uint32_t attributes)
{
    // With no disk status, as for stream sources, the entry is stamped with the current time.
    const std::time_t when = disk ? disk->st_mtime : std::time(nullptr);
    item.Modified = true;
    item.DiskFileName = path;
    // Only files get a disk state; folders and stream entries keep an empty one.
    item.DiskState = disk && !isFolder ? FXCFileState::of(*disk) : FXCFileState{};
    item.CompressionMode = isFolder ? 0 : compressionMode;
    item.SourceStream = nullptr;
    item.SourceData.reset();
    item.ExtraFields.clear();
    item.Comment.clear();
    item.UseZip64 = false;
    item.Zip64CompressedSize = item.Zip64UncompressedSize = item.Zip64LocalHeaderOffset = 0;
    TFXCZipCentralDir& c = item.CentralDir;
    c = TFXCZipCentralDir{};
    c.Signature = dirManager->centralSignature();
    // VersionNeeded and VersionMadeBy depend on which signatures the manager writes.
    c.VersionNeeded = c.VersionMadeBy = dirManager->usesZipSignatures() ? 20 : VersionOwn;
    c.Method = CompMethod();
    FXCDosTime::fromTime(when, c.Date, c.Time);
    c.Crc = Max32;
    c.ExternalAttributes = attributes;
    // A folder entry is stored with no compression and a CRC of 0, whatever the mode.
    if (isFolder) {
        c.Method = MethodStored;
        c.Crc = 0;
        c.Flags = 2;
    }
}

int TFlexCompress::AddFileInit(const std::string& name, bool fromDisk,
                               std::unordered_map<std::string, int>* names, const std::string* base)
{
    // A file found below the base folder needs no path arithmetic.
    std::string stored = base ? FXCNames::PlainNameBelow(name, *base) : std::string();
    const bool plain = !stored.empty();
    const std::string path = plain ? name : FXCNames::ExpandPathUnder(BaseDir, name);
    // One look at the disk gives the kind, the write bits and the time.
    struct stat st = {};
    // Only a disk source is looked at, so a stream entry is never a folder and never read-only.
    const bool found = fromDisk && ::stat(path.c_str(), &st) == 0;
    const bool isFolder = found && S_ISDIR(st.st_mode);
    // A name found below the base folder gets a trailing "/" if it is a folder; any other name is
    // made into a stored name from BaseDir.
    if (plain && isFolder)
        stored += '/';
    else if (!plain)
        stored = FXCNames::StoredName(name, BaseDir, isFolder);
    // -1 tells the caller that no stored name could be formed and nothing was added.
    if (stored.empty())
        return -1;
    uint32_t attributes = AttrArchive;
    if (isFolder)
        attributes = AttrDirectory;
    else if (found && (st.st_mode & 0222) == 0)
        attributes |= AttrReadOnly;
    TFXCDirArray& current = dirManager->CurrentDir;
    int index = -1;
    // A bulk add passes a name index to avoid the manager's lookup for each file.
    if (names) {
        const auto hit = names->find(TFXCDirManager::IndexKey(stored));
        index = hit == names->end() ? -1 : hit->second;
    } else {
        index = dirManager->FileExists(stored);
    }
    // Of entries alike but for letter case, the one spelled as the name is replaced.
    if (index >= 0 && current[static_cast<size_t>(index)].Name != stored)
        if (const int spelt = dirManager->FileSpelt(stored); spelt >= 0)
            index = spelt;
    // An existing entry is updated where it stands, keeping its position in the directory.
    if (index >= 0) {
        current[static_cast<size_t>(index)].Operation = poUpdate;
    } else {
        current.emplace_back();
        current.back().Operation = poAdd;
        index = static_cast<int>(current.size() - 1);
        // The new name goes into the index, so a second hit in the same scan updates this entry
        // instead of adding another.
        if (names)
            names->emplace(TFXCDirManager::IndexKey(stored), index);
    }
    TDirItem& item = current[static_cast<size_t>(index)];
    // Stream entries get no disk file name, and their content comes from SourceStream or
    // SourceData.
    FillDirItem(item, fromDisk ? path : std::string(), found ? &st : nullptr, isFolder, attributes);
    item.setName(stored);
    return index;
}

TFXCOutcome TFlexCompress::AddFromStream(const std::string& name, std::istream& source,
                                         int64_t position, int64_t count, uint32_t attributes,
                                         std::time_t date)
{
    CheckInactive();
    BeginUpdate();
    try {
        // Runs as its own batch. Inside a caller's batch, EndUpdate only lowers the count and
        // writing waits for the caller.
        const int index = AddFileInit(name, false);
        if (index >= 0) {
            TDirItem& item = dirManager->CurrentDir[static_cast<size_t>(index)];
            item.CentralDir.ExternalAttributes = attributes;
            // A date of 0 keeps the current time set by FillDirItem; the attributes passed always
            // replace those FillDirItem set.
            if (date != 0)
                FXCDosTime::fromTime(date, item.CentralDir.Date, item.CentralDir.Time);
            if (count <= 0) {
                // The stream is read only when the update is written, so it must stay valid until
                // EndUpdate or CancelUpdate releases it.
                item.SourceStream = &source;
            } else {
                // Exactly `count` bytes from `position` are copied to memory, then the stream's
                // flags and position are restored; a short read fails with error 33.
                const auto saved = source.tellg();
                auto data = std::make_shared<std::string>(static_cast<size_t>(count), '\0');
                source.seekg(position);
                source.read(data->data(), count);
                const bool complete = source.gcount() == count;
                source.clear();
                source.seekg(saved);
                if (!complete)
                    throw error(33, {name});
                item.SourceData = std::move(data);
            }
        }
        return EndUpdate();
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

TFXCOutcome TFlexCompress::AddFiles(const std::string& mask, int searchAttr,
                                    const std::string& exclusionMask)
{
    CheckInactive();
    std::vector<std::string> exclusions{exclusionMask};
    // The archive's own normalised path is excluded, so a scan of its folder does not add the
    // archive to itself.
    exclusions.push_back(fs::absolute(FileName).lexically_normal().string());
    BeginUpdate();
    try {
        TFXCFileScanner scanner(searchAttr, Options.Recurse, exclusions);
        // The name index is built once for the whole scan.
        TFXCDirManager::NameIndex names = dirManager->IndexNames();
        const std::string base = baseFolder();
        for (const TFXCFileScanner::Found& found : scanner.scan(base, mask))
            AddFileInit(found.path, true, &names, &base);
        return EndUpdate();
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

TFXCEntrySpans TFlexCompress::StoredSpans() const
{
    CheckInactive();
    return TFXCEntrySpans(*archiveStream, dirManager->CurrentDir, dirManager->DirStart);
}

TFXCOutcome TFlexCompress::AddStoredEntries(const TFlexCompress& source,
                                            const std::vector<size_t>& indexes,
                                            std::vector<size_t>& leftOut,
                                            const TFXCEntrySpans* read,
                                            const std::vector<NameStart>* starts)
{
    CheckInactive();
    source.CheckInactive();
    const TFXCDirArray& from = source.dirManager->CurrentDir;
    std::optional<TFXCEntrySpans> readNow;
    if (!read)
        readNow.emplace(source.StoredSpans());
    const TFXCEntrySpans& spans = read ? *read : *readNow;
    BeginUpdate();
    try {
        // `starts`, when given, must have one element per index, or error 16 is raised.
        if (starts && starts->size() != indexes.size())
            throw error(16);
        for (size_t k = 0; k < indexes.size(); ++k) {
            const size_t index = indexes[k];
            if (index >= from.size())
                throw error(16);
            const TFXCEntrySpans::Span& span = spans[index];
            // Entries whose stored data cannot be copied are collected in leftOut for the caller
            // instead of failing the batch.
            if (!span.copyable) {
                leftOut.push_back(index);
                continue;
            }
            TDirItem item = from[index];
            TFXCZipCentralDir& c = item.CentralDir;
            c.Signature = dirManager->centralSignature();
            // Where it lies is this archive's: one file, the offset set when it is written.
            c.DiskNumberStart = 0;
            item.Zip64DiskNumber = 0;
            item.Modified = true;
            item.Operation = poAdd;
            item.SavedIndex = -1;
            item.Tagged = false;
            item.SourceStream = nullptr;
            item.SourceData.reset();
            item.DiskFileName.clear();
            // The data is copied from the source archive's stream at dataStart when written, so
            // the source must stay open until then.
            item.StoredSource = source.archiveStream.get();
            item.StoredDataOffset = span.dataStart;
            item.StoredLocalExtra = span.localExtra;
            // A start of length 0 with an empty string leaves the name as it is.
            if (starts && ((*starts)[k].length != 0 || !(*starts)[k].start.empty()))
                item.replaceNameStart((*starts)[k].length, (*starts)[k].start);
            dirManager->CurrentDir.push_back(std::move(item));
        }
        return EndUpdate();
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

TFXCOutcome TFlexCompress::DeleteFiles(const std::string& mask, int searchAttr,
                                       const std::string& exclusionMask)
{
    CheckInactive();
    // Tagging happens before the batch opens.
    TagFiles(mask, searchAttr, exclusionMask);
    BeginUpdate();
    try {
        const TFXCOutcome deleted = ProcessTaggedFiles(poDelete);
        // On abort, ProcessTaggedFiles has already cancelled the batch and cleared the count, so
        // EndUpdate is skipped.
        if (deleted == TFXCOutcome::Aborted)
            return deleted;
        return combine(deleted, EndUpdate());
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

TFXCOutcome TFlexCompress::ExtractFiles(const std::string& mask, int searchAttr,
                                        const std::string& exclusionMask)
{
    CheckInactive();
    CheckInUpdate();
    TagFiles(mask, searchAttr, exclusionMask);
    return ProcessTaggedFiles(poExtract);
}

TFXCOutcome TFlexCompress::ExtractItems(const std::vector<size_t>& indexes)
{
    CheckInactive();
    CheckInUpdate();
    TFXCDirArray& current = dirManager->CurrentDir;
    // Only the given indexes are tagged; an index past the end fails with error 16 before anything
    // is extracted.
    for (TDirItem& item : current)
        item.Tagged = false;
    for (const size_t index : indexes) {
        if (index >= current.size())
            throw error(16);
        current[index].Tagged = true;
    }
    return ProcessTaggedFiles(poExtract);
}

void TFlexCompress::ExtractToStream(const std::string& name, std::ostream& target)
{
    CheckInactive();
    CheckInUpdate();
    cancelled = false;
    TFXCArchiveItem found;
    // Only the first entry that matches `name` is extracted.
    if (!FindFirst(name, found, faDefault))
        throw error(15, {name});
    ExtractItemToStream(static_cast<size_t>(found.Handle.Index), target);
}

void TFlexCompress::ExtractItemToStream(size_t index, std::ostream& target)
{
    CheckInactive();
    CheckInUpdate();
    cancelled = false;
    // The sink stops decompression as soon as the target stream fails.
    const bool ok = ExtractItem(index, [&target](const char* data, size_t size) {
        target.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(target);
    });
    // Bad data fails with error 8 unless ExtractCorruptedFiles is set.
    if (!ok && !ExtractCorruptedFiles)
        throw error(8);
}

bool TFlexCompress::ExtractItem(size_t index, const TFXCCodec::Sink& sink)
{
    if (index >= dirManager->CurrentDir.size())
        throw error(16);
    return TFXCCodec::InternalDecompressFile(*archiveStream, dirManager->CurrentDir[index], sink);
}

EFXCException TFlexCompress::systemFailure(int native, const std::string& target,
                                           int systemError) const
{
    EFXCException failure = error(native, {target});
    // A zero cause becomes EIO, so the failure always carries a system error.
    failure.SetSystemError(systemError != 0 ? systemError : EIO);
    return failure;
}

bool TFlexCompress::FindFirst(const std::string& mask, TFXCArchiveItem& item, int searchAttr,
                              const std::string& exclusionMask)
{
    CheckInactive();
    std::string m = FXCNames::withSlashes(mask);
    // Backslashes become slashes, and a leading drive part such as "C:" is dropped, since stored
    // names have neither.
    if (m.size() >= 2 && m[1] == ':')
        m.erase(0, 2);
    item.Handle = TInternalSearchRec{};
    item.Handle.Mask = m;
    item.Handle.HasWildcards = m.find_first_of("*?") != std::string::npos;
    item.Handle.SearchAttr = searchAttr;
    item.Handle.ExclusionMask = exclusionMask;
    item.Handle.Index = 0;
    return InternalFind(item);
}

bool TFlexCompress::FindNext(TFXCArchiveItem& item)
{
    CheckInactive();
    ++item.Handle.Index;
    return InternalFind(item);
}

bool TFlexCompress::InternalFind(TFXCArchiveItem& item)
{
    // Searching resumes at Handle.Index, so FindNext (which first increments it) continues after
    // the last hit.
    const TFXCDirArray& current = dirManager->CurrentDir;
    constexpr uint32_t checked = 0x02 | 0x04 | 0x08 | 0x10;
    for (size_t i = static_cast<size_t>(std::max(item.Handle.Index, 0)); i < current.size(); ++i) {
        const TDirItem& entry = current[i];
        std::string name = entry.Name;
        // A folder's trailing "/" is dropped so that it can match by its name.
        if (!name.empty() && name.back() == '/')
            name.pop_back();
        const bool matches =
            FXCMask::IsInternalFileMatchMask(name, item.Handle.Mask) ||
            FXCMask::IsInternalFileMatchMask(FXCNames::fileNamePart(name), item.Handle.Mask);
        const uint32_t attributes = entry.CentralDir.ExternalAttributes & checked;
        // An entry passes only if each checked bit it has is in SearchAttr: attributes 0x12 with
        // SearchAttr 0x02 leave 0x10, so the entry is skipped.
        if (!matches || (attributes & ~static_cast<uint32_t>(item.Handle.SearchAttr)) != 0)
            continue;
        item.Handle.Index = static_cast<int>(i);
        item.FileName = FXCNames::fileNamePart(name);
        item.StoredPath = FXCNames::withBackslashes(FXCNames::folderPart(name));
        item.CompressedSize = entry.compressedSize();
        item.UncompressedSize = entry.uncompressedSize();
        item.CompressionRate = 100;
        // 250 compressed out of 1000 gives 75. Data that grew is clamped to 0, and an empty entry
        // keeps 100.
        if (item.UncompressedSize > 0)
            item.CompressionRate = std::max(
                0.0, (1.0 - double(item.CompressedSize) / double(item.UncompressedSize)) * 100);
        item.Encrypted = (entry.CentralDir.Flags & 1) != 0;
        item.LastModFileTime = entry.CentralDir.Time;
        item.LastModFileDate = entry.CentralDir.Date;
        item.CRC = entry.CentralDir.Crc;
        item.ExternalFileAttributes = entry.CentralDir.ExternalAttributes;
        item.Comment = entry.Comment;
        return true;
    }
    // On a miss, the index moves past the end, so further FindNext calls also fail.
    item.Handle.Index = static_cast<int>(current.size());
    return false;
}

void TFlexCompress::TagFiles(const std::string& mask, int searchAttr,
                             const std::string& exclusionMask)
{
    // Earlier tags are cleared first, so only this mask's matches are processed.
    for (TDirItem& item : dirManager->CurrentDir)
        item.Tagged = false;
    TFXCArchiveItem found;
    for (bool ok = FindFirst(mask, found, searchAttr, exclusionMask); ok; ok = FindNext(found))
        dirManager->CurrentDir[static_cast<size_t>(found.Handle.Index)].Tagged = true;
}

TFXCOutcome TFlexCompress::ProcessTaggedFiles(TFXCProcessOperation operation)
{
    TFXCDirArray& current = dirManager->CurrentDir;
    std::unique_ptr<FXCSafeFolder> base;
    bool leftOut = false;
    cancelled = false;
    processedCount = 0;
    // The total counts tagged entries and drives the overall percent.
    totalCount = static_cast<int>(std::count_if(current.begin(), current.end(),
                                                [](const TDirItem& item) { return item.Tagged; }));
    progressOperation = operation;
    std::unique_ptr<TFXCEntryExtractor> ahead;
    if (operation == poExtract)
        ahead = extractAhead(base);
    size_t i = 0;
    while (i < current.size()) {
        if (!current[i].Tagged) {
            ++i;
            continue;
        }
        current[i].Operation = operation;
        const std::string name = current[i].Name;
        TFXCAction action = fxaIgnore;
        bool done = true;
        bool retry = false;
        do {
            action = fxaIgnore;
            done = true;
            try {
                if (operation == poDelete)
                    DeleteItem(static_cast<int>(i));
                else
                    ExtractTaggedFile(i, base, retry ? nullptr : ahead.get());
            } catch (const EFXCException& e) {
                done = false;
                // A full disk or quota while workers hold files drops the workers and retries at
                // once, without asking the handler.
                if ((e.SystemError() == ENOSPC || e.SystemError() == EDQUOT) && ahead) {
                    // The unnamed files of the entries expanded ahead may be what filled the
                    // disk: they go, and the entry is tried again as without workers before
                    // anyone is asked.
                    ahead.reset();
                    action = fxaRetry;
                } else {
                    action = DoOnProcessFileFailure(name, operation, e);
                }
            }
            retry = true;
        } while (action == fxaRetry);
        // An ignored failure leaves the entry undone, so the result is Incomplete.
        if (!done)
            leftOut = true;
        else
            ++processedCount;
        // Abort or cancel ends the run. For deletions, CancelUpdate also restores the entries
        // deleted so far.
        if (action == fxaAbort || cancelled) {
            ahead.reset();
            CancelUpdate();
            return TFXCOutcome::Aborted;
        }
        // After a successful deletion, the next entry has moved into slot i, so i stays.
        if (operation != poDelete || !done)
            ++i;
    }
    return leftOut ? TFXCOutcome::Incomplete : TFXCOutcome::Completed;
}

std::unique_ptr<TFXCEntryExtractor>
TFlexCompress::extractAhead(std::unique_ptr<FXCSafeFolder>& base)
{
    const int workers = Workers();
    // No workers are used with one worker or nothing tagged.
    if (workers <= 1 || totalCount == 0)
        return nullptr;
    const std::string root = baseFolder();
    // The base folder holds the files being expanded; when it cannot be made, the first
    // entry meets the failure as without workers.
    try {
        base = std::make_unique<FXCSafeFolder>(root);
    } catch (const EFXCException&) {
        return nullptr;
    }
    std::vector<std::pair<size_t, TDirItem>> entries;
    std::vector<std::string> occupied;
    const TFXCDirArray& current = dirManager->CurrentDir;
    for (size_t i = 0; i < current.size(); ++i) {
        const TDirItem& item = current[i];
        if (!item.Tagged)
            continue;
        // Every tagged name is recorded, including folders and names not extracted ahead, so
        // workers know which names are in use.
        occupied.push_back(item.Name);
        if (!isFolderEntry(item) && FXCNames::IsSafeRelativeName(item.Name))
            entries.emplace_back(i, item);
    }
    // One entry is no work to share.
    if (entries.size() < 2)
        return nullptr;
    // Eight workers with three entries give three workers.
    const int useful = static_cast<int>(std::min<size_t>(size_t(workers), entries.size()));
    return std::make_unique<TFXCEntryExtractor>(useful, *archiveStream, root, std::move(entries),
                                                occupied, Options.SetAttributes);
}

void TFlexCompress::ExtractTaggedFile(size_t index, std::unique_ptr<FXCSafeFolder>& base,
                                      TFXCEntryExtractor* ahead)
{
    // The base folder is made on first use, and the same object is shared with later entries
    // through `base`.
    if (!base)
        base = std::make_unique<FXCSafeFolder>(baseFolder());
    const std::string& root = base->path();
    const TDirItem& item = dirManager->CurrentDir[index];
    const std::string& name = item.Name;
    const std::string target = root + "/" + name;
    // Names from the archive are untrusted: nothing may land outside the base folder.
    if (!FXCNames::IsSafeRelativeName(name))
        throw error(19, {target});
    const bool isFolder = isFolderEntry(item);
    const uint64_t declared = item.uncompressedSize();
    uint64_t done = 0;
    const bool reporting = OnFileProgress || OnOverallProgress;
    // Progress is counted from the decompressed pieces; with no handlers, `advance` never cancels.
    const auto advance = [&](size_t size) {
        done += size;
        return !reporting || reportFileProgress(name, done, declared);
    };
    // A small entry is expanded by then: its pieces are told here, in order.
    const bool small = !isFolder && declared <= TFXCEntryExtractor::MemoryLimit;
    std::unique_ptr<TFXCEntryExtractor::Prepared> prepared =
        ahead && small ? ahead->take(index, {}) : nullptr;
    // A placed entry was already written into its final place by a worker.
    if (prepared && prepared->placed) {
        prepared->takenOver = true;
        // Another entry of a name the file system takes for the same may have replaced it.
        if (!ahead->anyNameTaken() || prepared->stillPlaced())
            return takePlaced(*prepared, advance, target);
        prepared.reset();
    }
    std::string folder = FXCNames::folderPart(name);
    // A folder known only by its attributes gets a "/" so that createFolders makes the folder
    // itself.
    if (isFolder && name.back() != '/')
        folder = name + "/";
    const FdCloser dir{base->createFolders(folder)};
    if (dir.fd < 0) {
        // errno is saved before anything else can change it.
        const int cause = errno;
        throw systemFailure(20, root + "/" + folder, cause);
    }
    if (isFolder)
        return;
    const std::string file = FXCNames::fileNamePart(name);
    // The file of the entry's name that was there is replaced only by a complete one.
    std::optional<FXCTargetFile> out;
    try {
        // A 0-byte report lets a cancel stop the entry before any work.
        if (!advance(0))
            throw Cancelled{};
        if (ahead && !small)
            prepared = ahead->take(index, [&advance](size_t size) {
                if (!advance(size))
                    throw Cancelled{};
            });
        else if (prepared)
            for (const size_t size : prepared->chunks)
                if (!advance(size))
                    throw Cancelled{};
        if (prepared) {
            placePrepared(*prepared, dir.fd, out, target);
        } else {
            out.emplace(dir.fd, file);
            if (out->fd() < 0)
                throw systemFailure(19, target, errno);
            int writeError = 0;
            const bool ok = ExtractItem(index, [&](const char* data, size_t size) {
                if (!advance(size))
                    return false;
                errno = 0;
                if (TFXCFile::writeAll(out->fd(), data, size))
                    return true;
                writeError = errno != 0 ? errno : EIO;
                return false;
            });
            // A full disk is no damage of the archive.
            if (writeError != 0)
                throw systemFailure(19, target, writeError);
            // A cancel also makes the sink return false, so it is not reported as bad data.
            if (!ok && !ExtractCorruptedFiles && !cancelled)
                throw error(8);
        }
    } catch (const Cancelled&) {
    }
    // Cancelled: what was made for the entry goes with `out`.
    if (cancelled || !out)
        return;
    // Both access and modification times are set to the entry's stored date.
    const std::time_t when = FXCDosTime::toTime(item.CentralDir.Date, item.CentralDir.Time);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::futimens(out->fd(), times);
    struct stat st = {};
    // A read-only entry loses every write bit, and this happens only when Options.SetAttributes is
    // on.
    if (Options.SetAttributes && (item.CentralDir.ExternalAttributes & AttrReadOnly) != 0 &&
        ::fstat(out->fd(), &st) == 0)
        ::fchmod(out->fd(), st.st_mode & ~mode_t(0222));
    // The output is committed only after the data, times and mode are set.
    if (!out->Commit())
        throw systemFailure(19, target, errno);
}

void TFlexCompress::takePlaced(TFXCPreparedEntry& prepared,
                               const std::function<bool(size_t)>& advance,
                               const std::string& target)
{
    const int dirFd = prepared.folder->fd;
    const std::string file = FXCNames::fileNamePart(prepared.item.Name);
    // Progress is replayed from the recorded piece sizes, so a cancel can still undo the placed
    // file.
    bool going = advance(0);
    for (size_t i = 0; going && i < prepared.chunks.size(); ++i)
        going = advance(prepared.chunks[i]);
    // Only the file the worker made goes: another may have taken its name meanwhile.
    const auto removeOwn = [&] {
        if (prepared.stillPlaced())
            FXCSafeFolder::removeFile(dirFd, file);
    };
    if (!going) {
        removeOwn();
        return;
    }
    // A thrown exception comes first, then a write error, then bad data, which is tolerated when
    // ExtractCorruptedFiles is set.
    if (prepared.error || prepared.writeError != 0 || (!prepared.ok && !ExtractCorruptedFiles)) {
        removeOwn();
        if (prepared.error)
            std::rethrow_exception(prepared.error);
        if (prepared.writeError != 0)
            throw systemFailure(19, target, prepared.writeError);
        throw error(8);
    }
}

void TFlexCompress::placePrepared(TFXCPreparedEntry& prepared, int dirFd,
                                  std::optional<FXCTargetFile>& out, const std::string& target)
{
    const std::string file = FXCNames::fileNamePart(prepared.item.Name);
    // The order of failures is the same as in takePlaced.
    if (prepared.error || prepared.writeError != 0 || (!prepared.ok && !ExtractCorruptedFiles)) {
        // The target is made before the data is found bad, as without workers: a target that
        // cannot be made is the failure told, whatever the data.
        out.emplace(dirFd, file);
        if (out->fd() < 0)
            throw systemFailure(19, target, errno);
        if (prepared.error)
            std::rethrow_exception(prepared.error);
        if (prepared.writeError != 0)
            throw systemFailure(19, target, prepared.writeError);
        throw error(8);
    }
    // The expanded file is given the entry's name as it is.
    if (prepared.fd >= 0) {
        out.emplace(dirFd, file, prepared.fd);
        if (out->fd() >= 0)
            return;
    }
    out.emplace(dirFd, file);
    if (out->fd() < 0)
        throw systemFailure(19, target, errno);
    errno = 0;
    const bool written = prepared.inMemory ? TFXCFile::writeAll(out->fd(), prepared.data.data(),
                                                                prepared.data.size())
                                           : TFXCFile::copyDescriptor(prepared.fd, out->fd());
    if (!written)
        throw systemFailure(19, target, errno);
}
