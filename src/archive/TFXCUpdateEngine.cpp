#include "archive/TFXCUpdateEngine.h"

#include "archive/EFXCException.h"
#include "archive/FXCNames.h"
#include "archive/TFXCCodec.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFXCEntryCompressor.h"
#include "archive/TFXCFile.h"
#include "archive/TFXCSource.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using namespace FXC;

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
    const size_t n = std::min(dir.SavedDir.size(), dir.CurrentDir.size());
    for (size_t i = 0; i < n; ++i)
        if (dir.CurrentDir[i].Modified || dir.CurrentDir[i].Name != dir.SavedDir[i].Name ||
            dir.CurrentDir[i].SavedIndex != static_cast<int>(i))
            return i;
    return n;
}

uint64_t TFXCUpdateEngine::cutOffsetFor(size_t k) const
{
    if (k < dir.SavedDir.size())
        return dir.SavedDir[k].localHeaderOffset();
    if (dir.SavedDir.empty())
        return static_cast<uint64_t>(dir.StubSize);
    return dir.DirStart;
}

bool TFXCUpdateEngine::entriesSplitAt(size_t k) const
{
    for (size_t i = 0; i < dir.SavedDir.size(); ++i)
        if ((dir.SavedDir[i].localHeaderOffset() >= cutOffset) != (i >= k))
            return false;
    return true;
}

void TFXCUpdateEngine::CopyTailToTempFile()
{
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
    if (k < dir.SavedDir.size())
        CopyTailToTempFile();
    if (cutOffset > archive.size())
        throw error(35);

    planEntries(k);
    bool aborted = false;
    bool leftOut = false;
    total = static_cast<int>(std::count_if(dir.CurrentDir.begin(), dir.CurrentDir.end(),
                                           [](const TDirItem& item) { return item.Modified; }));
    try {
        if (!archive.truncate(cutOffset))
            throw error(46);
        archive.seek(cutOffset);
        for (size_t i = k; i < dir.CurrentDir.size();) {
            if (OnSettled)
                OnSettled(archive.position());
            TFXCAction action = fxaIgnore;
            bool written = true;
            bool retry = false;
            do {
                action = fxaIgnore;
                written = true;
                TDirItem& item = dir.CurrentDir[i];
                if (item.Modified && item.Operation != poRename && item.Operation != poChangeAttr &&
                    item.Operation != poChangeComment)
                    written = WriteEntry(i, retry, action);
                else
                    CopyEntryBack(i);
                retry = true;
            } while (action == fxaRetry);
            if (action == fxaAbort || cancelled) {
                aborted = true;
                break;
            }
            if (written) {
                ++i;
                continue;
            }
            leftOut = true;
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
    tail.reset();
    if (flushBuffers)
        archive.flush();
    return leftOut ? TFXCOutcome::Incomplete : TFXCOutcome::Completed;
}

void TFXCUpdateEngine::planEntries(size_t k)
{
    if (Workers <= 1)
        return;
    // Entries written from a caller's stream stay on this thread: the stream is the caller's.
    std::vector<TFXCEntryCompressor::Plan> plans;
    for (size_t i = k; i < dir.CurrentDir.size(); ++i) {
        const TDirItem& item = dir.CurrentDir[i];
        if (!item.Modified || item.Operation == poRename || item.Operation == poChangeAttr ||
            item.Operation == poChangeComment || item.SourceStream ||
            (!item.SourceData && item.isFolder()))
            continue;
        plans.push_back({item.Name, item.SourceData, item.SourceData ? "" : item.DiskFileName,
                         item.CompressionMode});
    }
    if (!plans.empty())
        compressor = std::make_unique<TFXCEntryCompressor>(Workers, std::move(plans));
}

bool TFXCUpdateEngine::WriteEntry(size_t i, bool retry, TFXCAction& action)
{
    TDirItem& item = dir.CurrentDir[i];
    const uint64_t offset = archive.position();
    try {
        writeEntryData(item, retry);
        ++processed;
        return true;
    } catch (const EFXCException& e) {
        // Drop what the failed attempt wrote, so neither a retry nor the next entry leaves
        // unreferenced bytes behind.
        archive.truncate(offset);
        archive.seek(offset);
        const std::string name =
            item.Operation == poAdd && !item.DiskFileName.empty() ? item.DiskFileName : item.Name;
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
    if (compressor && !retry && compressor->planned(nextPlan, item.Name)) {
        ahead = true;
        size = compressor->begin(nextPlan++);
    } else if (item.SourceData) {
        source = TFXCSource::fromData(item.SourceData);
    } else if (item.SourceStream) {
        source = TFXCSource::fromStream(*item.SourceStream, item.Name);
    } else if (!item.isFolder()) {
        source = TFXCSource::fromFile(item.DiskFileName);
    }
    if (source)
        size = source->size();

    const uint64_t offset = archive.position();
    item.UseZip64 = false;
    item.setLocalHeaderOffset(offset);
    const bool zip64 = size >= Max32 || offset >= Max32;
    if (zip64 && Zip64Mode == zmDisabled)
        throw error(43, {item.DiskFileName});
    const bool standard = dir.usesZipSignatures();
    const uint16_t version = standard ? (zip64 ? 45 : 20) : (zip64 ? VersionOwnZip64 : VersionOwn);
    item.CentralDir.VersionNeeded = item.CentralDir.VersionMadeBy = version;

    const std::string name =
        item.RawNameValid ? item.RawName : FXCNames::encode(item.Name, item.CentralDir.Flags);
    TFXCZipFileHeader local;
    local.Signature = dir.localSignature();
    local.VersionNeeded = version;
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
    if (!source && !ahead)
        return;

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
    if (result.cancelled) {
        cancelled = true;
        return;
    }
    // A file that changed size while it was read is not stored in part, whoever read it.
    const TFXCSource* read = ahead ? compressor->begunSource() : source.get();
    const uint64_t now = read ? read->currentSize() : size;
    if (now != size)
        throw error(34, {std::to_string(now), std::to_string(result.uncompressedSize)});
    if (Zip64Mode == zmDisabled && result.compressedSize >= Max32)
        throw error(41, {item.DiskFileName});
    item.CentralDir.Crc = result.crc;
    item.setCompressedSize(result.compressedSize);
    item.setUncompressedSize(result.uncompressedSize);
    local.Crc = result.crc;
    local.CompressedSize = item.CentralDir.CompressedSize;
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
}

uint64_t TFXCUpdateEngine::tailEntryLength(const TDirItem& saved, uint64_t at) const
{
    unsigned char raw[LocalHeaderSize];
    if (tail->readAt(at, raw, sizeof raw) != sizeof raw)
        throw error(35);
    const TFXCZipFileHeader local = TFXCZipFileHeader::decode(raw);
    uint64_t length =
        LocalHeaderSize + local.NameLength + local.ExtraLength + saved.compressedSize();
    if ((local.Flags & 8) != 0) {
        // A data descriptor follows, with or without its signature, with 64-bit sizes
        // when the entry uses ZIP64.
        unsigned char sig[4];
        const bool signed4 =
            tail->readAt(at + length, sig, 4) == 4 && get32(sig) == DataDescriptorSignature;
        length += (signed4 ? 4 : 0) + 4 + (saved.UseZip64 ? 16 : 8);
    }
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
    if (item.Operation == poUpdate)
        item = saved;
    const uint64_t oldOffset = saved.localHeaderOffset();
    if (oldOffset < cutOffset)
        throw error(7);
    const uint64_t at = oldOffset - cutOffset;
    const uint64_t length = tailEntryLength(saved, at);
    item.setLocalHeaderOffset(archive.position());
    if (!archive.copyFrom(*tail, at, length))
        throw error(46);
}

void TFXCUpdateEngine::RollbackUpdate()
{
    dir.CurrentDir = dir.SavedDir;
    if (tail) {
        archive.seek(cutOffset);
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
    archive.truncate(cutOffset);
    archive.seek(cutOffset);
    dir.SaveDir();
}
