/*
 * Reads and writes the binary drawing format. It holds a header of canvas geometry, a 32-bit shape
 * count, and one record per shape: a kind byte and a fixed-size image sized by ImageSize. A
 * trailing 32-bit pinned-top count ends the file. Read checks each bound before use and builds
 * shapes only for records not flagged hidden. It assigns out only on full success and otherwise
 * sets reason.
 */
#include "drawing/DrawingFile.h"

#include "drawing/ByteWriter.h"
#include "drawing/LegacyField.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "platform/picture/ByteReader.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kRecordHead = 20;
// The smallest record bounds how many records the remaining bytes can hold.
constexpr int kSmallestRecord = 1 + 100;

double f64At(ByteReader& r, qsizetype at)
{
    // The first word gives the low half of the bits, copied unchanged into a double, so NaN and
    // infinities reach the range checks.
    const uint64_t bits = uint64_t(r.u32(at)) | (uint64_t(r.u32(at + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

QPoint pointAt(ByteReader& r, qsizetype at)
{
    return QPoint(r.i32(at), r.i32(at + 4));
}

bool coordinateOk(double v)
{
    return std::isfinite(v) && std::abs(v) <= DrawingFile::kMaxCoordinate;
}

bool pointOk(QPoint p)
{
    return coordinateOk(p.x()) && coordinateOk(p.y());
}

bool sideOk(double v)
{
    // Rejects zero, negative, NaN and oversized sides.
    return std::isfinite(v) && v >= 1 && v <= DrawingFile::kMaxCanvasSide;
}

bool widthOk(float w)
{
    return std::isfinite(w) && w >= DrawingFile::kMinPenWidth && w <= DrawingFile::kMaxPenWidth;
}

// One record's image; null with a reason when its values are out of bounds.
std::unique_ptr<OGLShape> buildShape(ShapeKind kind, ByteReader& image, const ShapeContext& context,
                                     QString& reason, int number)
{
    // Puts the 1-based shape number and cause in reason and yields null, which Read treats as
    // fatal.
    const auto fail = [&](const QString& why) {
        reason = QStringLiteral("第%1个图形%2").arg(number).arg(why);
        return nullptr;
    };
    if (kind == ShapeKind::Text) {
        const QPoint pos = pointAt(image, 344);
        if (!pointOk(pos))
            return fail(QStringLiteral("的坐标超出范围"));
        const QByteArray text(image.data() + kRecordHead, 255);
        const QByteArray name(image.data() + 284, 52);
        return std::make_unique<OGLTexture>(
            context, LegacyField::Decode(text, OGLTexture::kMaxTextBytes), pos.x(), pos.y(),
            image.u8(275), image.u32(276), image.i32(280),
            LegacyField::Decode(name, OGLTexture::kMaxFontNameBytes), image.i32(336),
            image.u8(340));
    }
    // Every other kind starts with two points at the same offsets. Lines place colour and width
    // differently from filled kinds.
    const QPoint p1 = pointAt(image, 20);
    const QPoint p2 = pointAt(image, 28);
    if (!pointOk(p1) || !pointOk(p2))
        return fail(QStringLiteral("的坐标超出范围"));
    if (kind == ShapeKind::Line) {
        const float width = image.f32(40);
        if (!widthOk(width))
            return fail(QStringLiteral("的线宽无效"));
        return std::make_unique<OGLLine>(context, p1, p2, image.u32(36), width);
    }
    const ShapeFillMode fillMode = image.u8(36);
    const TColor penColor = image.u32(40);
    const TColor fillColor = image.u32(44);
    const float width = image.f32(48);
    if (!widthOk(width))
        return fail(QStringLiteral("的线宽无效"));
    switch (kind) {
    case ShapeKind::Rectangle:
        return std::make_unique<OGLRectangle>(context, p1, p2, fillMode, penColor, fillColor,
                                              width);
    case ShapeKind::Ellipse:
        return std::make_unique<OGLEllipse>(context, p1, p2, fillMode, penColor, fillColor, width);
    // Any kind not matched above builds a semi-ellipse.
    default:
        return std::make_unique<OGLSemiEllipse>(context, p1, p2, fillMode, penColor, fillColor,
                                                width);
    }
}

} // namespace

// Zero marks a kind byte Read rejects.
int DrawingFile::ImageSize(uint8_t kind)
{
    switch (kind) {
    case 1:
        return 384;
    case 2:
        return 100;
    case 3:
        return 156;
    case 4:
        return 216;
    case 5:
        return 152;
    default:
        return 0;
    }
}

QByteArray DrawingFile::Write(const DrawingHeader& header,
                              const std::vector<const OGLShape*>& shapes, int32_t pinnedTopCount)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.u8(header.Align);
    out.i32(header.Left);
    out.i32(header.Top);
    out.i32(header.Width);
    out.i32(header.Height);
    out.f64(header.BaseLeft);
    out.f64(header.BaseTop);
    out.f64(header.BaseWidth);
    out.f64(header.BaseHeight);
    out.u8(header.Cropped ? 1 : 0);
    out.u32(uint32_t(shapes.size()));
    for (const OGLShape* shape : shapes) {
        out.u8(uint8_t(shape->Kind()));
        shape->WriteImage(out);
    }
    out.i32(pinnedTopCount);
    return bytes;
}

bool DrawingFile::Read(const QByteArray& bytes, const ShapeContext& context, DrawingData& out,
                       QString& reason)
{
    ByteReader r(bytes);
    if (!r.has(0, kHeaderSize + 4)) {
        reason = QStringLiteral("文件不完整");
        return false;
    }
    DrawingData data;
    DrawingHeader& h = data.Header;
    h.Align = r.u8(0);
    h.Left = r.i32(1);
    h.Top = r.i32(5);
    h.Width = r.i32(9);
    h.Height = r.i32(13);
    h.BaseLeft = f64At(r, 17);
    h.BaseTop = f64At(r, 25);
    h.BaseWidth = f64At(r, 33);
    h.BaseHeight = f64At(r, 41);
    h.Cropped = r.u8(49) != 0;
    if (!sideOk(h.Width) || !sideOk(h.Height) || !sideOk(h.BaseWidth) || !sideOk(h.BaseHeight)) {
        reason = QStringLiteral("画布尺寸无效");
        return false;
    }
    if (!coordinateOk(h.Left) || !coordinateOk(h.Top) || !coordinateOk(h.BaseLeft) ||
        !coordinateOk(h.BaseTop)) {
        reason = QStringLiteral("画布位置超出范围");
        return false;
    }

    const uint32_t count = r.u32(kHeaderSize);
    qsizetype at = kHeaderSize + 4;
    // Rejects counts the remaining bytes could not hold even at the smallest record size. For
    // example, with 1010 bytes between the count and the trailer, at most 10 records fit.
    if (count > uint64_t(bytes.size() - at - 4) / kSmallestRecord) {
        reason = QStringLiteral("图形数目与文件长度不符");
        return false;
    }
    // Whether each record was hidden, to lower the pinned count by the hidden ones.
    std::vector<bool> hidden;
    hidden.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int number = int(i) + 1;
        const uint8_t kind = r.u8(at);
        const int size = ImageSize(kind);
        if (size == 0) {
            reason = QStringLiteral("第%1个图形的类型%2无效").arg(number).arg(kind);
            return false;
        }
        // The whole image must lie within the bytes before the fixed-offset reads of buildShape.
        if (!r.has(at + 1, size)) {
            reason = QStringLiteral("第%1个图形的数据不完整").arg(number);
            return false;
        }
        ByteReader image = r.sub(at + 1, size);
        at += 1 + size;
        // Hidden records are counted and skipped past, but no shape is built, so they vanish from
        // the loaded drawing.
        const bool isHidden = image.u8(5) != 0;
        hidden.push_back(isHidden);
        if (isHidden)
            continue;
        std::unique_ptr<OGLShape> shape =
            buildShape(ShapeKind(kind), image, context, reason, number);
        if (!shape)
            return false;
        const bool grouped = image.u8(7) != 0;
        const int32_t groupId = image.i32(12);
        // A negative group id leaves the shape ungrouped even when flagged.
        if (grouped && groupId >= 0) {
            shape->Grouped = true;
            shape->GroupId = groupId;
        }
        data.Shapes.push_back(std::move(shape));
    }
    if (!r.has(at, 4)) {
        reason = QStringLiteral("文件不完整");
        return false;
    }
    const int32_t pinned = r.i32(at);
    if (pinned < 0 || uint32_t(pinned) > count) {
        reason = QStringLiteral("置顶图形数目无效");
        return false;
    }
    // The pinned shapes are the last pinned records, and each hidden one among them lowers the
    // count. With 6 records, 2 pinned and record 6 hidden, the result is 1.
    int32_t shownPinned = pinned;
    for (uint32_t i = count - uint32_t(pinned); i < count; ++i)
        shownPinned -= hidden[i] ? 1 : 0;
    data.PinnedTopCount = shownPinned;
    out = std::move(data);
    return true;
}
