#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TFXCFile;
class TFXCSource;
struct TDirItem;

enum TFXCCompressionLevel { clNone, clFastest, clNormal, clMax };

// The entry data: the codec header and its length-prefixed zlib blocks (written and read),
// and the stored and deflated data of standard ZIP entries (read only).
class TFXCCodec
{
public:
    struct Result
    {
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t crc = 0;
        // A progress handler stopped the writing; the entry is incomplete.
        bool cancelled = false;
    };
    // Receives expanded data; false stops the entry as failed.
    using Sink = std::function<bool(const char* data, size_t size)>;
    // Source bytes consumed so far of the total; false cancels.
    using Progress = std::function<bool(uint64_t done, uint64_t size)>;

    static uint32_t BlockSizeForMode(int mode);
    static TFXCCompressionLevel CompressionLevelForMode(int mode);
    static int CompressionModeForLevel(TFXCCompressionLevel level);
    static uint32_t CRC32Buffer(uint32_t crc, const void* data, size_t size);

    // The stored form of `n` source bytes: `data` (compressed, or raw in mode 0) of `length`
    // bytes, and the CRC-32 of the source bytes.
    struct Block
    {
        const char* data = nullptr;
        size_t length = 0;
        uint32_t crc = 0;
    };
    // Fills the block of the next `n` source bytes; false when the source comes short or the
    // block cannot be compressed.
    using BlockSupply = std::function<bool(size_t n, Block& block)>;

    // Compresses one block into the first `length` bytes of `out` (grown as needed) as a
    // zlib stream of its own at level `mode` (1 to 9).
    static bool CompressBlock(int mode, const char* data, size_t size, std::vector<char>& out,
                              size_t& length);

    // Writes the entry data of `source` at the file's position and leaves the position after
    // it. Native 34 when the source or the file comes short or a block cannot be compressed.
    static Result InternalCompressFile(TFXCSource& source, TFXCFile& file, int mode,
                                       const Progress& progress = {});
    // The same with the blocks of a source of `sourceSize` bytes given by `supply`.
    static Result WriteBlocks(uint64_t sourceSize, const BlockSupply& supply, TFXCFile& file,
                              int mode, const Progress& progress = {});

    // Expands the entry into `sink`. False when the data fails a check or runs past what
    // the directory declares; native 55 for deflate64.
    static bool InternalDecompressFile(const TFXCFile& file, const TDirItem& item,
                                       const Sink& sink);
};
