/*
 * Works out a picture's format from its leading bytes alone. detectPictureFormat tries the fixed
 * signatures of the raster formats first, then the EMF and WMF header checks, and SVG last. The
 * SVG test only needs a '<' as the first non-space character and "<svg" somewhere in the first
 * 4096 bytes, so it is the loosest check. pictureFormatSuffix maps each format back to a file
 * suffix, and Unknown maps to none.
 */
#include "platform/picture/PictureFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool startsWith(const QByteArray& data, const char* magic, qsizetype length)
{
    // Data that is too short is rejected before std::equal reads, so a truncated file is never
    // read past its end.
    return data.size() >= length && std::equal(magic, magic + length, data.constData());
}

bool looksLikeSvg(const QByteArray& data)
{
    // An XML prolog or comments may come first; the root element must be <svg.
    const QByteArray head = data.left(4096);
    qsizetype at = 0;
    // A UTF-8 byte order mark is skipped before looking for the first non-space character.
    if (head.startsWith("\xEF\xBB\xBF"))
        at = 3;
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head.at(at))))
        ++at;
    if (at >= head.size() || head.at(at) != '<')
        return false;
    const qsizetype svg = head.indexOf("<svg", at);
    return svg >= 0;
}

// Reads a little-endian 32-bit value. It does not check bounds, so callers check the data size
// before calling it.
uint32_t u32At(const QByteArray& data, qsizetype offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool looksLikeEmf(const QByteArray& data)
{
    return data.size() >= 88 && u32At(data, 0) == 1 && u32At(data, 40) == 0x464D4520;
}

bool looksLikeWmf(const QByteArray& data)
{
    // This is the same key WmfPlayer uses to recognise a placeable header, and 22 bytes is that
    // header's length as WmfWriter writes it.
    if (data.size() >= 22 && u32At(data, 0) == 0x9AC6CDD7)
        return true;
    // A plain metafile header: type 1 (memory) or 2 (disk), header size 9 words.
    if (data.size() < 18)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    // The first three little-endian 16-bit words of a plain header are the type, the header size
    // and the version.
    const int type = p[0] | (p[1] << 8);
    const int headerWords = p[2] | (p[3] << 8);
    const int version = p[4] | (p[5] << 8);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x100 || version == 0x300);
}

} // namespace

PictureFormat detectPictureFormat(const QByteArray& data)
{
    if (startsWith(data, "\x89PNG\r\n\x1A\n", 8))
        return PictureFormat::Png;
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return PictureFormat::Gif;
    // Data shorter than 26 bytes is not counted as a bitmap, even when it starts with "BM".
    if (startsWith(data, "BM", 2) && data.size() >= 26)
        return PictureFormat::Bmp;
    if (looksLikeEmf(data))
        return PictureFormat::Emf;
    if (looksLikeWmf(data))
        return PictureFormat::Wmf;
    if (looksLikeSvg(data))
        return PictureFormat::Svg;
    return PictureFormat::Unknown;
}

QString pictureFormatSuffix(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png:
        return QStringLiteral("png");
    case PictureFormat::Jpeg:
        return QStringLiteral("jpg");
    case PictureFormat::Gif:
        return QStringLiteral("gif");
    case PictureFormat::Bmp:
        return QStringLiteral("bmp");
    case PictureFormat::Svg:
        return QStringLiteral("svg");
    case PictureFormat::Emf:
        return QStringLiteral("emf");
    case PictureFormat::Wmf:
        return QStringLiteral("wmf");
    case PictureFormat::Unknown:
        break;
    }
    return {};
}
