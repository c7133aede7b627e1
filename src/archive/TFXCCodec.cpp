#include "archive/TFXCCodec.h"

#include "archive/EFXCException.h"
#include "archive/FXCRecords.h"
#include "archive/TDirItem.h"
#include "archive/TFXCFile.h"
#include "archive/TFXCSource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t ChunkSize = 256 * 1024;
// No writer uses blocks above 1.5 MiB; a larger block size is taken as damage.
constexpr uint32_t MaxBlockSize = 16 * 1024 * 1024;

struct InflateEnd
{
    void operator()(z_stream* z) const
    {
        inflateEnd(z);
        delete z;
    }
};

struct CompressorFree
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Compresses blocks one at a time, each into a complete zlib stream of its own. The
// compressor of a level is made once: setting one up costs more than a small block.
class BlockDeflater
{
public:
    bool compress(int level, const char* data, size_t size, std::vector<char>& out, size_t& length)
    {
        if (level < 1 || level > 9)
            return false;
        std::unique_ptr<libdeflate_compressor, CompressorFree>& c = compressors[size_t(level)];
        if (!c)
            c.reset(libdeflate_alloc_compressor(level));
        if (!c)
            return false;
        // Grown only: zeroing a buffer at every block would cost more than reusing it.
        out.resize(std::max(out.size(), libdeflate_zlib_compress_bound(c.get(), size)));
        length = libdeflate_zlib_compress(c.get(), data, size, out.data(), out.size());
        return length > 0;
    }

private:
    std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 10> compressors;
};

// Expands whole blocks held in memory; each thread keeps one.
libdeflate_decompressor* blockInflater()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

// An uninitialised byte buffer: zeroing would cost more than the data it holds.
class Buffer
{
public:
    explicit Buffer(size_t size) : bytes(new char[size]), length(size) {}
    char* data() { return bytes.get(); }
    size_t size() const { return length; }
    // Room for at least `size` bytes; what it held is dropped when it grows.
    void reserve(size_t size)
    {
        if (size > length) {
            bytes.reset(new char[size]);
            length = size;
        }
    }

private:
    std::unique_ptr<char[]> bytes;
    size_t length;
};
using Inflater = std::unique_ptr<z_stream, InflateEnd>;

Inflater makeInflater(int windowBits)
{
    auto* z = new z_stream{};
    if (inflateInit2(z, windowBits) != Z_OK) {
        delete z;
        return nullptr;
    }
    return Inflater(z);
}

// Data up to this size is expanded in one piece, read whole into memory first; larger or
// oddly sized data streams through small buffers, so no declared size makes a large
// allocation. Every block the writers make fits.
constexpr uint64_t WholeLimit = 2 * 1024 * 1024;
// Compressed data a little larger than what it expands to (stored blocks) still fits.
constexpr uint64_t WholeInputLimit = WholeLimit + WholeLimit / 16;
// Room read beyond a local header for its name and extra field along with a small entry.
constexpr uint64_t LocalFieldsRoom = 1024;

// Reads a bounded range of the archive and passes expanded bytes on, counting and checking
// them against the declared size so that no input can make it produce more.
class EntryReader
{
public:
    EntryReader(const TFXCFile& file, uint64_t start, uint64_t size, uint64_t declared,
                const TFXCCodec::Sink& sink)
        : file(file), start(start), next(start), end(start + size), declared(declared), sink(sink),
          input(static_cast<size_t>(std::clamp<uint64_t>(size, 1, ChunkSize))),
          output(static_cast<size_t>(std::clamp<uint64_t>(declared + 1, 4096, ChunkSize)))
    {
    }

    uint64_t remaining() const { return end - next; }
    uint64_t produced() const { return total; }
    uint32_t crc() const { return crcValue; }

    // The whole range, already read by the caller: reads are taken from it.
    void setWindow(const char* data) { window = data; }

    // The next `count` bytes where they are held already, moving past them; else nullptr.
    const char* held(size_t count)
    {
        if (!window || remaining() < count)
            return nullptr;
        const char* at = window + (next - start);
        next += count;
        return at;
    }

    bool readExact(unsigned char* buffer, size_t count)
    {
        if (const char* at = held(count)) {
            std::memcpy(buffer, at, count);
            return true;
        }
        if (remaining() < count || file.readAt(next, buffer, count) != count)
            return false;
        next += count;
        return true;
    }

    bool emit(const char* data, size_t count)
    {
        if (count > declared - total)
            return false;
        total += count;
        crcValue = libdeflate_crc32(crcValue, data, count);
        return sink(data, count);
    }

    // Copies `count` bytes unchanged.
    bool copy(uint64_t count)
    {
        while (count > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(count, input.size()));
            const char* at = held(n);
            if (!at && !readExact(reinterpret_cast<unsigned char*>(input.data()), n))
                return false;
            if (!emit(at ? at : input.data(), n))
                return false;
            count -= n;
        }
        return true;
    }

    // Whether `count` bytes of input that should expand to `expected` bytes are taken whole.
    static bool fitsWhole(uint64_t count, uint64_t expected)
    {
        return expected > 0 && expected <= WholeLimit && count <= WholeInputLimit;
    }

    // Expands `count` bytes of input, one complete stream (zlib-wrapped or raw deflate), to
    // exactly `expected` bytes in one piece. Data the one-piece decoder refuses goes through
    // `z` as streamed data would, so both ways accept the same data.
    bool inflateWhole(z_stream& z, bool zlibWrapped, size_t count, size_t expected, bool& ok)
    {
        const char* in = held(count);
        if (!in) {
            input.reserve(count);
            if (!readExact(reinterpret_cast<unsigned char*>(input.data()), count))
                return ok = false;
            in = input.data();
        }
        output.reserve(expected);
        libdeflate_decompressor* d = blockInflater();
        const libdeflate_result rc =
            !d ? LIBDEFLATE_BAD_DATA
            : zlibWrapped
                ? libdeflate_zlib_decompress(d, in, count, output.data(), expected, nullptr)
                : libdeflate_deflate_decompress(d, in, count, output.data(), expected, nullptr);
        if (rc == LIBDEFLATE_SUCCESS) {
            ok = emit(output.data(), expected);
            return ok;
        }
        return inflate(z, count, expected, ok, in);
    }

    // Inflates `count` bytes of input, read from the file or, when given, from `held`;
    // `outLimit` bounds what this stream may produce. Returns whether the stream reached
    // its end.
    bool inflate(z_stream& z, uint64_t count, uint64_t outLimit, bool& ok,
                 const char* held = nullptr)
    {
        ok = true;
        uint64_t out = 0;
        int rc = Z_OK;
        if (held) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(held));
            z.avail_in = static_cast<uInt>(count);
            count = 0;
        }
        for (;;) {
            if (z.avail_in == 0 && count > 0) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(count, input.size()));
                if (!readExact(reinterpret_cast<unsigned char*>(input.data()), n))
                    return ok = false;
                count -= n;
                z.next_in = reinterpret_cast<Bytef*>(input.data());
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = static_cast<uInt>(output.size());
            const size_t room = z.avail_out;
            rc = ::inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return ok = false;
            const size_t made = room - z.avail_out;
            out += made;
            if (out > outLimit || !emit(output.data(), made))
                return ok = false;
            if (rc == Z_STREAM_END)
                break;
            // Input used up and nothing held back: the stream is cut short.
            if (z.avail_in == 0 && count == 0 && z.avail_out != 0)
                break;
        }
        next += count; // input after the end of the stream is not needed
        return rc == Z_STREAM_END;
    }

private:
    const TFXCFile& file;
    const uint64_t start;
    const char* window = nullptr;
    uint64_t next;
    uint64_t end;
    uint64_t declared;
    const TFXCCodec::Sink& sink;
    // Bounded by the entry's own sizes, so small entries need small buffers.
    Buffer input;
    Buffer output;
    uint64_t total = 0;
    uint32_t crcValue = 0;
};

bool readCodecEntry(EntryReader& reader, uint64_t declared)
{
    unsigned char raw[FXC::CodecHeaderSize];
    if (!reader.readExact(raw, sizeof raw))
        return false;
    const TFXCCodecHeader header = TFXCCodecHeader::decode(raw);
    if (header.BlockCount == 0)
        return true;
    if (header.Algorithm != 0 || header.Cipher != -1 || header.Mode > 9 || header.BlockSize == 0 ||
        header.BlockSize > MaxBlockSize || header.BlockCount > reader.remaining() / 4)
        return false;
    Inflater z = header.Mode == 0 ? nullptr : makeInflater(MAX_WBITS);
    if (header.Mode != 0 && !z)
        return false;
    for (uint32_t block = 0; block < header.BlockCount; ++block) {
        unsigned char prefix[4];
        if (!reader.readExact(prefix, 4))
            return false;
        const uint32_t length = FXC::get32(prefix);
        const uint64_t expected =
            std::min<uint64_t>(header.BlockSize, declared - reader.produced());
        if (length > reader.remaining() || expected == 0)
            return false;
        const uint64_t before = reader.produced();
        if (header.Mode == 0) {
            if (length != expected || !reader.copy(length))
                return false;
        } else {
            bool ok = true;
            inflateReset(z.get());
            z->avail_in = 0;
            const bool ended =
                EntryReader::fitsWhole(length, expected)
                    ? reader.inflateWhole(*z, true, length, static_cast<size_t>(expected), ok)
                    : reader.inflate(*z, length, expected, ok);
            if (!ended || !ok)
                return false;
        }
        if (reader.produced() - before != expected)
            return false;
    }
    return true;
}

bool readStandardEntry(EntryReader& reader, uint16_t method, uint64_t compressed, uint64_t declared)
{
    if (method == FXC::MethodStored)
        return reader.copy(compressed);
    Inflater z = makeInflater(-MAX_WBITS);
    if (!z)
        return false;
    bool ok = true;
    if (EntryReader::fitsWhole(compressed, declared))
        reader.inflateWhole(*z, false, static_cast<size_t>(compressed),
                            static_cast<size_t>(declared), ok);
    else
        reader.inflate(*z, compressed, UINT64_MAX, ok);
    return ok;
}

} // namespace

uint32_t TFXCCodec::BlockSizeForMode(int mode)
{
    if (mode >= 1 && mode <= 3)
        return 0x80000;
    if (mode >= 7 && mode <= 9)
        return 0x180000;
    return 0x100000;
}

TFXCCompressionLevel TFXCCodec::CompressionLevelForMode(int mode)
{
    if (mode <= 0)
        return clNone;
    if (mode <= 3)
        return clFastest;
    if (mode <= 6)
        return clNormal;
    return clMax;
}

int TFXCCodec::CompressionModeForLevel(TFXCCompressionLevel level)
{
    switch (level) {
    case clNone:
        return 0;
    case clFastest:
        return 1;
    case clNormal:
        return 6;
    case clMax:
        return 9;
    }
    return 1;
}

uint32_t TFXCCodec::CRC32Buffer(uint32_t crc, const void* data, size_t size)
{
    return libdeflate_crc32(crc, data, size);
}

bool TFXCCodec::CompressBlock(int mode, const char* data, size_t size, std::vector<char>& out,
                              size_t& length)
{
    // Each worker keeps its deflate state: setting one up costs more than a small block.
    thread_local BlockDeflater deflater;
    return deflater.compress(mode, data, size, out, length);
}

TFXCCodec::Result TFXCCodec::InternalCompressFile(TFXCSource& source, TFXCFile& file, int mode,
                                                  const Progress& progress)
{
    const uint64_t sourceSize = source.size();
    std::vector<char> in(std::min<uint64_t>(BlockSizeForMode(mode), sourceSize));
    std::vector<char> out;
    BlockDeflater deflater;
    const BlockSupply supply = [&](size_t n, Block& block) {
        if (source.read(in.data(), n) != n)
            return false;
        block.crc = CRC32Buffer(0, in.data(), n);
        if (mode == 0) {
            block.data = in.data();
            block.length = n;
            return true;
        }
        if (!deflater.compress(mode, in.data(), n, out, block.length))
            return false;
        block.data = out.data();
        return true;
    };
    return WriteBlocks(sourceSize, supply, file, mode, progress);
}

TFXCCodec::Result TFXCCodec::WriteBlocks(uint64_t sourceSize, const BlockSupply& supply,
                                         TFXCFile& file, int mode, const Progress& progress)
{
    const uint64_t headerAt = file.position();
    TFXCCodecHeader header;
    header.BlockSize = BlockSizeForMode(mode);
    header.Mode = static_cast<uint8_t>(mode);
    std::string bytes;
    header.encode(bytes);
    auto shortOf = [&](uint64_t consumed) {
        return EFXCException(34, {std::to_string(sourceSize), std::to_string(consumed)});
    };
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        throw shortOf(0);

    uint64_t consumed = 0;
    uint64_t total = FXC::CodecHeaderSize;
    uint32_t crc = 0;
    bool cancelled = false;
    while (consumed < sourceSize) {
        if (progress && !progress(consumed, sourceSize)) {
            cancelled = true;
            break;
        }
        const size_t n =
            static_cast<size_t>(std::min<uint64_t>(header.BlockSize, sourceSize - consumed));
        Block block;
        if (!supply(n, block))
            throw shortOf(consumed);
        crc = static_cast<uint32_t>(crc32_combine(crc, block.crc, static_cast<z_off_t>(n)));
        std::string prefix;
        FXC::put32(prefix, static_cast<uint32_t>(block.length));
        if (file.write(prefix.data(), 4) != 4 ||
            file.write(block.data, block.length) != block.length)
            throw shortOf(consumed);
        total += 4 + block.length;
        consumed += n;
        ++header.BlockCount;
    }
    header.TotalSize = static_cast<uint32_t>(total);
    header.UncompressedSize = static_cast<uint32_t>(sourceSize);
    header.Crc = crc;
    bytes.clear();
    header.encode(bytes);
    if (file.writeAt(headerAt, bytes.data(), bytes.size()) != bytes.size())
        throw shortOf(consumed);
    if (progress && !cancelled)
        progress(consumed, sourceSize);
    return Result{total, sourceSize, crc, cancelled};
}

bool TFXCCodec::InternalDecompressFile(const TFXCFile& file, const TDirItem& item, const Sink& sink)
{
    const uint64_t offset = item.localHeaderOffset();
    const uint64_t fileSize = file.size();
    if (offset > fileSize)
        return false;
    const uint64_t compressed = item.compressedSize();
    // A small entry is read in one piece with its local header, name and extra field.
    std::unique_ptr<char[]> span;
    size_t spanLength = 0;
    if (compressed <= WholeInputLimit) {
        const auto wanted = static_cast<size_t>(std::min<uint64_t>(
            FXC::LocalHeaderSize + LocalFieldsRoom + compressed, fileSize - offset));
        span.reset(new char[wanted]);
        spanLength = file.readAt(offset, span.get(), wanted);
    }
    unsigned char raw[FXC::LocalHeaderSize];
    if (spanLength >= sizeof raw)
        std::memcpy(raw, span.get(), sizeof raw);
    else if (file.readAt(offset, raw, sizeof raw) != sizeof raw)
        return false;
    const TFXCZipFileHeader local = TFXCZipFileHeader::decode(raw);
    const uint64_t dataStart = offset + FXC::LocalHeaderSize + local.NameLength + local.ExtraLength;
    if (dataStart > fileSize || compressed > fileSize - dataStart)
        return false;
    const uint64_t declared = item.uncompressedSize();
    const uint16_t method = item.CentralDir.Method;
    if (method == FXC::MethodDeflate64)
        throw EFXCException(55);

    EntryReader reader(file, dataStart, compressed, declared, sink);
    if (dataStart + compressed <= offset + spanLength)
        reader.setWindow(span.get() + (dataStart - offset));
    bool ok = false;
    if (method == FXC::MethodStored || method == FXC::MethodDeflated)
        ok = readStandardEntry(reader, method, compressed, declared);
    else if (item.CentralDir.VersionNeeded > 10)
        ok = readCodecEntry(reader, declared);
    return ok && reader.produced() == declared && reader.crc() == item.CentralDir.Crc;
}
