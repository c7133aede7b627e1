/*
 * Rewrites an archive in place for one update. run finds the first entry whose name, position or
 * content differs from the saved directory, saves everything from there on in a temporary tail
 * file, and truncates the archive at that point. It then walks the current entries: modified ones
 * are compressed by writeEntryData or copied as stored by writeStoredEntry, and the rest get their
 * old bytes back from the tail through CopyEntryBack. A failing entry goes to the failure handler
 * for retry, ignore or abort. Abort, cancellation or an exception ends in RollbackUpdate.
 */
#include "archive/TFXCUpdateEngine.h"

#include "archive/EFXCException.h"
#include "archive/FXCDosTime.h"
#include "archive/FXCNames.h"
#include "archive/TFXCCodec.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFXCEntryCompressor.h"
#include "archive/TFXCFile.h"
#include "archive/TFXCSource.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

using namespace FXC;

namespace {

// An entry of one block is put together in memory and written with one write; what is not
// committed is dropped when it goes.
class StagedEntry
{
public:
    // Only an entry that fits within one block of its compression mode is staged; a larger one
    // goes straight to the archive as it is compressed.
    StagedEntry(TFXCFile& file, bool small) : file(file)
    {
        if (small)
            file.stage();
    }
    // Any exit without a successful commit, an exception included, discards the staged bytes, so a
    // failed small entry leaves nothing in the file.
    ~StagedEntry()
    {
        if (file.staging())
            file.dropStaged();
    }
    StagedEntry(const StagedEntry&) = delete;
    StagedEntry& operator=(const StagedEntry&) = delete;

    // An entry that was never staged is already in the file, so committing it succeeds at once.
    bool commit() { return !file.staging() || file.commitStaged(); }

private:
    TFXCFile& file;
};

} // namespace

TFXCUpdateEngine::TFXCUpdateEngine(TFXCFile& file, TFXCDirManager& manager, FailureHandler handler,
                                   bool flush)
    : archive(file), dir(manager), onFailure(std::move(handler)), flushBuffers(flush)
{
}

TFXCUpdateEngine::~TFXCUpdateEngine() = default;

EFXCException TFXCUpdateEngine::error(int native, const std::vector<std::string>& args) const
{
    return EFXCException(native, args, ComponentName);
}

size_t TFXCUpdateEngine::FindFirstChangedIndex() const
{
    // Compares only positions both lists share. Example: saved A,B,C and current A,C give 1, since
    // C now sits where B was; saved A,B,C with D appended gives 3, so no old entry has to move.
    const size_t n = std::min(dir.SavedDir.size(), dir.CurrentDir.size());
    for (size_t i = 0; i < n; ++i)
        if (dir.CurrentDir[i].Modified || dir.CurrentDir[i].Name != dir.SavedDir[i].Name ||
            dir.CurrentDir[i].SavedIndex != static_cast<int>(i))
            return i;
    return n;
}

uint64_t TFXCUpdateEngine::cutOffsetFor(size_t k) const
{
    // The cut is where the first changed entry's local header starts. Past the last saved entry it
    // is the old central directory, or the end of the stub when the archive has no entries.
    if (k < dir.SavedDir.size())
        return dir.SavedDir[k].localHeaderOffset();
    if (dir.SavedDir.empty())
        return static_cast<uint64_t>(dir.StubSize);
    return dir.DirStart;
}

bool TFXCUpdateEngine::entriesSplitAt(size_t k) const
{
    // Every saved entry before k must lie before the cut and every one from k on at or after it.
    // Example: offsets 0, 300, 100 with k 1 and cut 300 fail at entry 2, which comes after k but
    // lies before the cut.
    for (size_t i = 0; i < dir.SavedDir.size(); ++i)
        if ((dir.SavedDir[i].localHeaderOffset() >= cutOffset) != (i >= k))
            return false;
    return true;
}

void TFXCUpdateEngine::CopyTailToTempFile()
{
    // The tail runs from the cut to the current end of the file, old central directory included,
    // and is created in the archive's own folder.
    const uint64_t from = cutOffset;
    const uint64_t size = archive.size();
    if (from > size)
        throw error(35);
    const std::string folder = std::filesystem::path(archive.path()).parent_path().string();
    tail = TFXCFile::createTemp(folder);
    if (!tail->copyFrom(archive, from, size - from))
        throw error(46);
}

TFXCOutcome TFXCUpdateEngine::run()
{
    size_t k = FindFirstChangedIndex();
    cutOffset = cutOffsetFor(k);
    if (!entriesSplitAt(k)) {
        // The directory's order is not the file's order (another tool's archive): rewrite
        // every entry from the lowest one, so no kept entry lies after the cut.
        k = 0;
        for (const TDirItem& item : dir.SavedDir)
            cutOffset = std::min(cutOffset, item.localHeaderOffset());
    }
    // A tail is needed only when old entries lie after the cut; a pure append cuts at the old
    // directory, which SaveDir writes again.
    if (k < dir.SavedDir.size())
        CopyTailToTempFile();
    if (cutOffset > archive.size())
        throw error(35);

    // Plans are made from the same k as the loop below and in the same order, so writeEntryData
    // can take them one by one.
    planEntries(k);
    bool aborted = false;
    bool leftOut = false;
    total = static_cast<int>(std::count_if(dir.CurrentDir.begin(), dir.CurrentDir.end(),
                                           [](const TDirItem& item) { return item.Modified; }));
    try {
        // From here on the file differs from its saved state, so every failure below must end in
        // RollbackUpdate.
        if (!archive.truncate(cutOffset))
            throw error(46);
        archive.seek(cutOffset);
        for (size_t i = k; i < dir.CurrentDir.size();) {
            if (OnSettled)
                OnSettled(archive.position());
            // retry is false only on the first attempt at each entry: that attempt may use the
            // read-ahead data, and later ones read the source again.
            TFXCAction action = fxaIgnore;
            bool written = true;
            bool retry = false;
            do {
                action = fxaIgnore;
                written = true;
                TDirItem& item = dir.CurrentDir[i];
                // Renames and attribute or comment changes keep the old bytes, since only the
                // directory record differs, so such entries are copied back from the tail.
                if (item.Modified && item.Operation != poRename && item.Operation != poChangeAttr &&
                    item.Operation != poChangeComment)
                    written = WriteEntry(i, retry, action);
                else
                    CopyEntryBack(i);
                retry = true;
            } while (action == fxaRetry);
            // A cancellation from the progress callback counts as Abort, even when the entry it
            // came from was written.
            if (action == fxaAbort || cancelled) {
                aborted = true;
                break;
            }
            if (written) {
                ++i;
                continue;
            }
            leftOut = true;
            // An ignored new entry is removed, and i stays put because the next entry shifts into
            // its place; an ignored existing entry falls back to its saved bytes and record.
            if (dir.CurrentDir[i].Operation == poAdd) {
                dir.CurrentDir.erase(dir.CurrentDir.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                dir.CurrentDir[i].Operation = poUpdate;
                CopyEntryBack(i);
                ++i;
            }
        }
        compressor.reset();
        if (!aborted)
            dir.SaveDir();
    } catch (...) {
        compressor.reset();
        RollbackUpdate();
        throw;
    }
    if (aborted) {
        RollbackUpdate();
        return TFXCOutcome::Aborted;
    }
    // The tail is released only after the new directory is saved; until then it holds the only
    // copy of the old entries.
    tail.reset();
    if (flushBuffers)
        archive.flush();
    return leftOut ? TFXCOutcome::Incomplete : TFXCOutcome::Completed;
}

void TFXCUpdateEngine::planEntries(size_t k)
{
    // With one worker nothing is read ahead, and writeEntryData reads every entry itself.
    if (Workers <= 1)
        return;
    // Entries written from a caller's stream stay on this thread: the stream is the caller's.
    std::vector<TFXCEntryCompressor::Plan> plans;
    for (size_t i = k; i < dir.CurrentDir.size(); ++i) {
        const TDirItem& item = dir.CurrentDir[i];
        // Only entries that writeEntryData would read from memory or a disk file are planned. A
        // folder with data is planned; one without data is not.
        if (!item.Modified || item.Operation == poRename || item.Operation == poChangeAttr ||
            item.Operation == poChangeComment || item.SourceStream || item.StoredSource ||
            (!item.SourceData && item.isFolder()))
            continue;
        plans.push_back({item.Name, item.SourceData, item.SourceData ? "" : item.DiskFileName,
                         item.CompressionMode, item.DiskState.known, item.DiskState.size});
    }
    if (!plans.empty())
        compressor = std::make_unique<TFXCEntryCompressor>(Workers, std::move(plans));
}

bool TFXCUpdateEngine::WriteEntry(size_t i, bool retry, TFXCAction& action)
{
    TDirItem& item = dir.CurrentDir[i];
    const uint64_t offset = archive.position();
    try {
        if (item.StoredSource)
            writeStoredEntry(item);
        else
            writeEntryData(item, retry);
        ++processed;
        return true;
    } catch (const EFXCException& e) {
        // Drop what the failed attempt wrote, so neither a retry nor the next entry leaves
        // unreferenced bytes behind.
        archive.truncate(offset);
        archive.seek(offset);
        // A new entry taken from disk is reported by its disk path, any other entry by its name in
        // the archive.
        const std::string name =
            item.Operation == poAdd && !item.DiskFileName.empty() ? item.DiskFileName : item.Name;
        // With no handler, a failure aborts the whole update.
        action = onFailure ? onFailure(name, item.Operation, e) : fxaAbort;
        return false;
    }
}

void TFXCUpdateEngine::writeEntryData(TDirItem& item, bool retry)
{
    // A first attempt takes the entry read and compressed ahead; a retry reads it anew here.
    std::unique_ptr<TFXCSource> source;
    bool ahead = false;
    uint64_t size = 0;
    // planned checks by name that the next plan belongs to this entry; begin returns the size read
    // for it.
    if (compressor && !retry && compressor->planned(nextPlan, item.Name)) {
        ahead = true;
        size = compressor->begin(nextPlan++);
    } else if (item.SourceData) {
        source = TFXCSource::fromData(item.SourceData);
    } else if (item.SourceStream) {
        source = TFXCSource::fromStream(*item.SourceStream, item.Name);
    } else if (!item.isFolder()) {
        // Retry takes the file as it is now.
        if (retry)
            relist(item);
        source = TFXCSource::fromFile(item.DiskFileName);
    }
    if (source)
        size = source->size();
    // The entry stands for the file as it was listed: one changed since is not stored, by
    // either engine, however far it was read ahead.
    const bool read = ahead || source;
    const FXCFileState opened =
        ahead ? compressor->openedState() : (source ? source->openedState() : FXCFileState{});
    const FXCFileState expected = read ? expectedState(item, opened) : FXCFileState{};
    // When the listed state is unknown the opened state is expected, so only a change made while
    // reading can fail the later check.
    if (read && !opened.sameContent(expected))
        throw error(34, {std::to_string(size), "0"});

    const uint64_t offset = archive.position();
    item.UseZip64 = false;
    item.setLocalHeaderOffset(offset);
    // ZIP64 is needed when either the size or the header's offset reaches Max32, since the 32-bit
    // fields cannot hold them.
    const bool zip64 = size >= Max32 || offset >= Max32;
    if (zip64 && Zip64Mode == zmDisabled)
        throw error(43, {item.DiskFileName});
    const bool standard = dir.usesZipSignatures();
    // Standard signatures get version 45 with ZIP64 and 20 without, as the ZIP format defines; the
    // archive's own signatures get its own numbers.
    const uint16_t version = standard ? (zip64 ? 45 : 20) : (zip64 ? VersionOwnZip64 : VersionOwn);
    item.CentralDir.VersionNeeded = item.CentralDir.VersionMadeBy = version;

    const std::string name =
        item.RawNameValid ? item.RawName : FXCNames::encode(item.Name, item.CentralDir.Flags);
    StagedEntry staged(archive, size <= TFXCCodec::BlockSizeForMode(item.CompressionMode));
    TFXCZipFileHeader local;
    local.Signature = dir.localSignature();
    local.VersionNeeded = version;
    // This first header is a placeholder: CRC and compressed size are set below once the data is
    // written. Zeros hold room for the ZIP64 sizes when the uncompressed size reaches Max32.
    local.Flags = 0;
    local.Method = item.CentralDir.Method;
    local.Time = item.CentralDir.Time;
    local.Date = item.CentralDir.Date;
    local.Crc = item.CentralDir.Crc;
    local.UncompressedSize = size >= Max32 ? Max32 : static_cast<uint32_t>(size);
    local.NameLength = static_cast<uint16_t>(name.size());
    local.ExtraLength = local.UncompressedSize == Max32 ? LocalZip64BlockSize : 0;
    std::string bytes;
    local.encode(bytes);
    bytes += name;
    bytes.append(local.ExtraLength, '\0');
    if (archive.write(bytes.data(), bytes.size()) != bytes.size())
        throw error(34, {std::to_string(size), "0"});
    // A folder has no data, so its header alone is the whole entry.
    if (!source && !ahead) {
        if (!staged.commit())
            throw error(34, {std::to_string(size), "0"});
        return;
    }

    TFXCCodec::Progress progress;
    if (OnProgress)
        progress = [&](uint64_t done, uint64_t sourceSize) {
            return OnProgress(item, done, sourceSize, processed, total);
        };
    const TFXCCodec::Result result =
        ahead
            ? TFXCCodec::WriteBlocks(
                  size,
                  [this](size_t n, TFXCCodec::Block& block) { return compressor->next(n, block); },
                  archive, item.CompressionMode, progress)
            : TFXCCodec::InternalCompressFile(*source, archive, item.CompressionMode, progress);
    // A cancelled entry returns without an error; its staged bytes are dropped, and run then rolls
    // back the whole update.
    if (result.cancelled) {
        cancelled = true;
        return;
    }
    // Nor one changed while it was read: the data would be a mix that never existed.
    if (read) {
        const FXCFileState now = ahead ? compressor->stateNow() : source->currentState();
        if (!now.sameContent(expected))
            throw error(34, {std::to_string(now.size), std::to_string(result.uncompressedSize)});
    }
    // With ZIP64 off, a compressed size that reached Max32 fails here even though the uncompressed
    // size fit.
    if (Zip64Mode == zmDisabled && result.compressedSize >= Max32)
        throw error(41, {item.DiskFileName});
    item.CentralDir.Crc = result.crc;
    item.setCompressedSize(result.compressedSize);
    item.setUncompressedSize(result.uncompressedSize);
    local.Crc = result.crc;
    local.CompressedSize = item.CentralDir.CompressedSize;
    // The header is written again at the entry's offset with the real values; its ZIP64 extra is
    // tag 1, length 16 and the two 64-bit sizes, filling the zeros written before.
    bytes.clear();
    local.encode(bytes);
    bytes += name;
    if (local.ExtraLength != 0) {
        put16(bytes, 1);
        put16(bytes, 16);
        put64(bytes, result.uncompressedSize);
        put64(bytes, result.compressedSize);
    }
    if (archive.writeAt(offset, bytes.data(), bytes.size()) != bytes.size())
        throw error(34, {std::to_string(size), std::to_string(size)});
    // Nothing of the entry is in the file before this: a write that falls short fails it as
    // the first write of its data would.
    if (!staged.commit())
        throw error(34, {std::to_string(size), "0"});
}

void TFXCUpdateEngine::writeStoredEntry(TDirItem& item)
{
    const TFXCZipCentralDir& c = item.CentralDir;
    // Max32 in either directory size marks that the real sizes are in a ZIP64 extra field.
    const bool zip64 = c.CompressedSize == Max32 || c.UncompressedSize == Max32;
    const uint64_t offset = archive.position();
    item.UseZip64 = zip64;
    item.setLocalHeaderOffset(offset);
    if ((zip64 || offset >= Max32) && Zip64Mode == zmDisabled)
        throw error(43, {item.Name});
    const uint64_t size = item.compressedSize();
    // A new local header from the directory's values, so both agree whatever the old one
    // held; the extra blocks other than ZIP64 are kept.
    std::string extra;
    if (zip64) {
        put16(extra, 1);
        put16(extra, 16);
        put64(extra, item.uncompressedSize());
        put64(extra, size);
    }
    // The kept extra blocks are dropped when they would push the field past its 16-bit length
    // limit of 0xFFFF.
    if (extra.size() + item.StoredLocalExtra.size() <= 0xFFFF)
        extra += item.StoredLocalExtra;
    const std::string name =
        item.RawNameValid ? item.RawName : FXCNames::encode(item.Name, c.Flags);
    TFXCZipFileHeader local;
    static_cast<EntryFields&>(local) = static_cast<const EntryFields&>(c);
    local.Signature = dir.localSignature();
    if (zip64)
        local.CompressedSize = local.UncompressedSize = Max32;
    local.NameLength = static_cast<uint16_t>(name.size());
    local.ExtraLength = static_cast<uint16_t>(extra.size());
    std::string bytes;
    local.encode(bytes);
    bytes += name;
    bytes += extra;
    if (archive.write(bytes.data(), bytes.size()) != bytes.size() ||
        !archive.copyFrom(*item.StoredSource, item.StoredDataOffset, size))
        throw error(46);
    // The descriptor is 16 bytes with 32-bit sizes, or 24 with ZIP64.
    if ((c.Flags & 8) != 0) {
        // The entry says a data descriptor follows its data: one with the directory's values.
        bytes.clear();
        put32(bytes, DataDescriptorSignature);
        put32(bytes, c.Crc);
        if (zip64) {
            put64(bytes, size);
            put64(bytes, item.uncompressedSize());
        } else {
            put32(bytes, c.CompressedSize);
            put32(bytes, c.UncompressedSize);
        }
        if (archive.write(bytes.data(), bytes.size()) != bytes.size())
            throw error(46);
    }
    // A stored entry is reported once, as fully done, and false from the callback cancels the
    // update.
    if (OnProgress && !OnProgress(item, size, size, processed, total))
        cancelled = true;
}

FXCFileState TFXCUpdateEngine::expectedState(const TDirItem& item, const FXCFileState& opened)
{
    // Example: a file listed with a known state is checked against that listing. When either state
    // is unknown the opened state is expected, and it matches itself at the first check.
    return item.DiskState.known && opened.known ? item.DiskState : opened;
}

void TFXCUpdateEngine::relist(TDirItem& item)
{
    struct stat st = {};
    // A path that is gone or is no longer a regular file leaves the state unknown, and fromFile
    // then throws for it.
    if (::stat(item.DiskFileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        item.DiskState = {};
        return;
    }
    item.DiskState = FXCFileState::of(st);
    FXCDosTime::fromTime(st.st_mtime, item.CentralDir.Date, item.CentralDir.Time);
}

uint64_t TFXCUpdateEngine::tailEntryLength(const TDirItem& saved, uint64_t at) const
{
    unsigned char raw[LocalHeaderSize];
    if (tail->readAt(at, raw, sizeof raw) != sizeof raw)
        throw error(35);
    const TFXCZipFileHeader local = TFXCZipFileHeader::decode(raw);
    // The compressed size comes from the saved directory record rather than from the local header.
    uint64_t length =
        LocalHeaderSize + local.NameLength + local.ExtraLength + saved.compressedSize();
    if ((local.Flags & 8) != 0) {
        // A data descriptor follows, with or without its signature, with 64-bit sizes
        // when the entry uses ZIP64.
        unsigned char sig[4];
        const bool signed4 =
            tail->readAt(at + length, sig, 4) == 4 && get32(sig) == DataDescriptorSignature;
        // Example: without ZIP64, a descriptor with its signature adds 16 bytes and one without
        // adds 12; with ZIP64 they add 24 and 20.
        length += (signed4 ? 4 : 0) + 4 + (saved.UseZip64 ? 16 : 8);
    }
    // An entry that would run past the end of the tail throws native 35 instead of copying bytes
    // that are not there.
    const uint64_t available = tail->size() - at;
    if (length > available)
        throw error(35);
    return length;
}

void TFXCUpdateEngine::CopyEntryBack(size_t i)
{
    TDirItem& item = dir.CurrentDir[i];
    if (item.SavedIndex < 0 || item.SavedIndex >= static_cast<int>(dir.SavedDir.size()) || !tail)
        throw error(7);
    const TDirItem& saved = dir.SavedDir[static_cast<size_t>(item.SavedIndex)];
    // An ignored update falls back entirely to its saved record; a rename or another metadata
    // change keeps its new record and only takes the old bytes.
    if (item.Operation == poUpdate)
        item = saved;
    const uint64_t oldOffset = saved.localHeaderOffset();
    if (oldOffset < cutOffset)
        throw error(7);
    // Tail positions are file positions less the cut. Example: a cut at 1000 and an entry at 1500
    // give tail offset 500.
    const uint64_t at = oldOffset - cutOffset;
    const uint64_t length = tailEntryLength(saved, at);
    // The record points at where the entry now lands, which differs from its old offset whenever
    // earlier entries changed size.
    item.setLocalHeaderOffset(archive.position());
    if (!archive.copyFrom(*tail, at, length))
        throw error(46);
}

void TFXCUpdateEngine::RollbackUpdate()
{
    dir.CurrentDir = dir.SavedDir;
    if (tail) {
        archive.seek(cutOffset);
        // Truncating at the cut and appending the whole tail makes the file byte for byte what it
        // was before the update.
        const bool restored =
            archive.truncate(cutOffset) && archive.copyFrom(*tail, 0, tail->size());
        if (!restored) {
            // Keep the only copy of the old tail for the user.
            const std::string kept = tail->path();
            tail->keep();
            tail.reset();
            throw std::runtime_error(
                "The archive could not be restored; its previous content is kept in \"" + kept +
                "\"");
        }
        tail.reset();
        archive.seekEnd();
        return;
    }
    // Without a tail, the cut was at the old directory or at the end of the stub. The truncation
    // removes only what this update wrote, and SaveDir writes the saved directory again.
    archive.truncate(cutOffset);
    archive.seek(cutOffset);
    dir.SaveDir();
}
