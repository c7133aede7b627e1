#include "drawing/TOpenGLPanel.h"

#include "drawing/DrawingFile.h"
#include "drawing/EmfCanvas.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/PainterCanvas.h"
#include "drawing/ShapeMath.h"
#include "drawing/TCanvasPanel.h"
#include "platform/picture/EmfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>

namespace {

// A drawing file holds at most this much; anything longer is no drawing.
constexpr qint64 kLargestDrawingFile = 256LL * 1024 * 1024;

QString cannotWrite(const QString& path, const QString& detail)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), detail);
}

} // namespace

TOpenGLPanel::TOpenGLPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_context.ShapeZoom = 1.0;
}

TOpenGLPanel::~TOpenGLPanel() = default;

void TOpenGLPanel::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TOpenGLPanel::SetBackColor(TColor color)
{
    BackColor = color;
    m_context.ShapeBackColor = color;
}

void TOpenGLPanel::SetTool(DrawTool tool)
{
    if (tool == dtSelect)
        RememberedTool = dtSelect;
    Tool = tool;
}

OGLShape* TOpenGLPanel::InsertBelowPinned(std::unique_ptr<OGLShape> shape)
{
    const size_t pinned = size_t(std::clamp<int32_t>(PinnedTopCount, 0, int32_t(Shapes.size())));
    const auto at = Shapes.end() - std::ptrdiff_t(pinned);
    return Shapes.insert(at, std::move(shape))->get();
}

bool TOpenGLPanel::IsShown(size_t index) const
{
    if (index >= Shapes.size())
        return false;
    return !Shapes[index]->Hidden || (SingleEditMode && index == size_t(CurrentIndex));
}

void TOpenGLPanel::Paint(QPainter& painter)
{
    PainterCanvas canvas(painter);
    canvas.SetBrush(BackColor);
    canvas.SetPen(ShapeMath::Complement(BackColor), 2);
    canvas.Rectangle(QPoint(0, 0), QPoint(width(), height()));
    for (const auto& shape : Shapes) {
        if (shape->Hidden)
            continue;
        if (shape->Selected)
            shape->DrawSelected(canvas);
        else
            shape->Draw(canvas);
    }
    const auto frames = [&] {
        canvas.SetBrushSolid(false);
        canvas.SetPen(ShapeMath::Complement(BackColor), 1, ShapeCanvas::PenStyle::Dot);
        canvas.Rectangle(PressPoint, PreviousPoint);
        canvas.Rectangle(PressPoint, CurrentPoint);
    };
    if (BandVisible && (Tool == dtSelect || Tool == dtCrop || Tool == dtZoom) && !ShiftDown)
        frames();
    if (Tool == dtCrop && CropFrameShown && !ShiftDown)
        frames();
    if (SingleEditMode && CurrentIndex >= 0 && size_t(CurrentIndex) < Shapes.size())
        Shapes[size_t(CurrentIndex)]->DrawSelected(canvas);
    if (OnPaint)
        OnPaint(painter);
}

void TOpenGLPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

QImage TOpenGLPanel::RenderToImage()
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

QSize TOpenGLPanel::HostSize() const
{
    if (m_host)
        return m_host->size();
    return parentWidget() ? parentWidget()->size() : QSize();
}

void TOpenGLPanel::SetBoundsFromView()
{
    SetBounds(ShapeMath::Trunc(ViewLeft), ShapeMath::Trunc(ViewTop), ShapeMath::Trunc(ViewWidth),
              ShapeMath::Trunc(ViewHeight));
}

void TOpenGLPanel::ApplyZoomToShown(double z)
{
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (IsShown(i))
            Shapes[i]->ApplyZoom(z);
    }
}

void TOpenGLPanel::SetZoom(double z)
{
    const double zoom = m_context.ShapeZoom;
    if (!(z > 0 && (zoom <= 10 || z < zoom)))
        return;
    if (z == 1.0) {
        m_context.ShapeZoom = 1.0;
        ViewLeft = BaseLeft;
        ViewTop = BaseTop;
        ViewWidth = BaseWidth;
        ViewHeight = BaseHeight;
        SetBoundsFromView();
        if (m_host) {
            TCanvasPanel::SetBar(m_host->ScrollBarHori, false, 0, 0, 0);
            TCanvasPanel::SetBar(m_host->ScrollBarVert, false, 0, 0, 0);
        }
        ApplyZoomToShown(1.0);
    } else {
        const int l = x(), t = y(), w = width(), h = height();
        ViewWidth = BaseWidth * z;
        ViewHeight = BaseHeight * z;
        m_context.ShapeZoom = z;
        ApplyZoomToShown(z);
        ViewLeft = l - (ViewWidth - w) * 0.5;
        ViewTop = t - (ViewHeight - h) * 0.5;
        SetBoundsFromView();
        FitToHost();
    }
    update();
}

void TOpenGLPanel::FitToHost()
{
    const QSize host = HostSize();
    const auto fitAxis = [this](int hostSide, bool horizontal) {
        const auto start = [&] { return horizontal ? x() : y(); };
        const auto side = [&] { return horizontal ? width() : height(); };
        QScrollBar* bar =
            m_host ? (horizontal ? m_host->ScrollBarHori : m_host->ScrollBarVert) : nullptr;
        const auto setBar = [&] {
            const long long s = start(), e = s + side();
            const bool out = s < 0 || e > hostSide;
            if (bar)
                TCanvasPanel::SetBar(bar, out, start(), ShapeMath::Add(start(), side()),
                                     ShapeMath::Trunc(start() + side() * 0.5));
            return out;
        };
        if (!setBar())
            return;
        const long long s = start(), e = s + side();
        if (s < 0 && e > hostSide)
            return;
        const long long gap = std::llabs(hostSide - e);
        const long long over = std::llabs(s);
        const long long shift = gap < over ? hostSide - e : -s;
        if (horizontal) {
            ViewLeft += double(shift);
            move(ShapeMath::Add(x(), int(shift)), y());
        } else {
            ViewTop += double(shift);
            move(x(), ShapeMath::Add(y(), int(shift)));
        }
        setBar();
    };
    fitAxis(host.width(), true);
    fitAxis(host.height(), false);
}

void TOpenGLPanel::ZoomToRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (x1 < 0 || y1 < 0 || x2 > width() || y2 > height())
        return;
    // A rectangle without area has no ratio to zoom by.
    if (x1 == x2 || y1 == y2)
        return;
    const QSize host = HostSize();
    const double r = std::min(double(host.width()) / (double(x2) - x1),
                              double(host.height()) / (double(y2) - y1));
    const int cx = ShapeMath::Trunc(ShapeMath::Mid(x1, x2) / m_context.ShapeZoom);
    const int cy = ShapeMath::Trunc(ShapeMath::Mid(y1, y2) / m_context.ShapeZoom);
    SetZoom(m_context.ShapeZoom * r);
    const int px = ShapeMath::Trunc(m_context.ShapeZoom * cx);
    const int py = ShapeMath::Trunc(m_context.ShapeZoom * cy);
    const int left = ShapeMath::Add(host.width() / 2, -px);
    const int top = ShapeMath::Add(host.height() / 2, -py);
    move(left, top);
    ViewLeft = left;
    ViewTop = top;
    FitToHost();
    update();
}

bool TOpenGLPanel::CropToRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (x1 < 0 || y1 < 0 || x2 > width() || y2 > height())
        return false;
    // A canvas of no pixel at zoom 1 could be neither shown nor saved.
    if ((x2 - x1) / m_context.ShapeZoom < 1 || (y2 - y1) / m_context.ShapeZoom < 1)
        return false;
    const int l0 = x(), t0 = y();
    SetBounds(ShapeMath::Add(x1, l0), ShapeMath::Add(y1, t0), x2 - x1, y2 - y1);
    ViewLeft = x();
    ViewTop = y();
    ViewWidth = width();
    ViewHeight = height();
    BaseWidth = ViewWidth / m_context.ShapeZoom;
    BaseHeight = ViewHeight / m_context.ShapeZoom;
    BaseLeft = (ViewWidth - BaseWidth) * 0.5 + ViewLeft;
    BaseTop = (ViewHeight - BaseHeight) * 0.5 + ViewTop;
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (IsShown(i))
            Shapes[i]->ShiftOrigin(l0, t0, x(), y());
    }
    if (m_host) {
        TCanvasPanel::SetBar(m_host->ScrollBarHori, false, 0, 0, 0);
        TCanvasPanel::SetBar(m_host->ScrollBarVert, false, 0, 0, 0);
    }
    return true;
}

void TOpenGLPanel::CropToSelection()
{
    if (CropToRect(PressPoint.x(), PressPoint.y(), CurrentPoint.x(), CurrentPoint.y()))
        Cropped = true;
    CropFrameShown = false;
    update();
}

bool TOpenGLPanel::HasSelection() const
{
    return std::any_of(Shapes.begin(), Shapes.end(), [](const auto& s) { return s->Selected; });
}

bool TOpenGLPanel::HasSingleSelection() const
{
    return std::count_if(Shapes.begin(), Shapes.end(), [](const auto& s) { return s->Selected; }) ==
           1;
}

bool TOpenGLPanel::AnyShapeAt(int x, int y)
{
    return std::any_of(Shapes.begin(), Shapes.end(),
                       [x, y](const auto& s) { return s->Contains(x, y); });
}

void TOpenGLPanel::ClearSelection()
{
    for (auto& shape : Shapes)
        shape->Selected = false;
}

TOpenGLPanel::ViewSnapshot TOpenGLPanel::TakeView() const
{
    const auto bar = [](const QScrollBar* b) {
        return b ? ViewSnapshot::Bar{b->isEnabled(), b->minimum(), b->maximum(), b->value()}
                 : ViewSnapshot::Bar{false, 0, 0, 0};
    };
    return ViewSnapshot{m_context.ShapeZoom,
                        ViewLeft,
                        ViewTop,
                        ViewWidth,
                        ViewHeight,
                        geometry(),
                        bar(m_host ? m_host->ScrollBarHori : nullptr),
                        bar(m_host ? m_host->ScrollBarVert : nullptr)};
}

void TOpenGLPanel::RestoreView(const ViewSnapshot& view)
{
    m_context.ShapeZoom = view.Zoom;
    ApplyZoomToShown(view.Zoom);
    ViewLeft = view.Left;
    ViewTop = view.Top;
    ViewWidth = view.Width;
    ViewHeight = view.Height;
    setGeometry(view.Geometry);
    if (m_host) {
        const auto& h = view.Horizontal;
        const auto& v = view.Vertical;
        TCanvasPanel::SetBar(m_host->ScrollBarHori, h.Enabled, h.Min, h.Max, h.Position);
        TCanvasPanel::SetBar(m_host->ScrollBarVert, v.Enabled, v.Min, v.Max, v.Position);
    }
    update();
}

QSize TOpenGLPanel::ExportSize() const
{
    return QSize(std::max(1, ShapeMath::Trunc(BaseWidth)),
                 std::max(1, ShapeMath::Trunc(BaseHeight)));
}

QByteArray TOpenGLPanel::MetafileBytes()
{
    ClearSelection();
    const ViewSnapshot view = TakeView();
    SetZoom(1.0);
    const QSize size = ExportSize();
    EmfWriter emf(size);
    {
        EmfCanvas canvas(emf);
        canvas.SetBrush(BackColor);
        canvas.SetPen(BackColor, 1);
        canvas.Rectangle(QPoint(0, 0), QPoint(size.width(), size.height()));
        for (size_t i = 0; i < Shapes.size(); ++i) {
            if (IsShown(i))
                Shapes[i]->DrawToCanvas(canvas);
        }
    }
    const QByteArray bytes = emf.finish();
    RestoreView(view);
    return bytes;
}

QImage TOpenGLPanel::BitmapImage()
{
    ClearSelection();
    const ViewSnapshot view = TakeView();
    SetZoom(1.0);
    const QSize size = ExportSize();
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.SetBrush(BackColor);
        canvas.SetPen(BackColor, 1);
        canvas.Rectangle(QPoint(0, 0), QPoint(size.width(), size.height()));
        for (size_t i = 0; i < Shapes.size(); ++i) {
            if (IsShown(i))
                Shapes[i]->DrawToBitmap(canvas);
        }
    }
    RestoreView(view);
    return image;
}

QByteArray TOpenGLPanel::SaveToBytes()
{
    ClearSelection();
    const ViewSnapshot view = TakeView();
    SetZoom(1.0);
    DrawingHeader header;
    header.Align = Align;
    header.Left = x();
    header.Top = y();
    header.Width = width();
    header.Height = height();
    header.BaseLeft = BaseLeft;
    header.BaseTop = BaseTop;
    header.BaseWidth = BaseWidth;
    header.BaseHeight = BaseHeight;
    header.Cropped = Cropped;
    std::vector<const OGLShape*> shown;
    int32_t pinned = 0;
    const size_t firstPinned =
        Shapes.size() - size_t(std::clamp<int32_t>(PinnedTopCount, 0, int32_t(Shapes.size())));
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (!IsShown(i))
            continue;
        shown.push_back(Shapes[i].get());
        pinned += i >= firstPinned ? 1 : 0;
    }
    const QByteArray bytes = DrawingFile::Write(header, shown, pinned);
    RestoreView(view);
    return bytes;
}

bool TOpenGLPanel::WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (bytes.isEmpty()) {
        if (error)
            *error = cannotWrite(path, QStringLiteral("图片生成失败"));
        return false;
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = cannotWrite(path, file.errorString());
        return false;
    }
    return true;
}

bool TOpenGLPanel::SaveToMetafile(const QString& path, QString* error)
{
    return WriteAtomically(path, MetafileBytes(), error);
}

bool TOpenGLPanel::SaveToBitmap(const QString& path, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BitmapImage().save(&buffer, "BMP");
    return WriteAtomically(path, bytes, error);
}

bool TOpenGLPanel::SaveToFile(const QString& path, QString* error)
{
    return WriteAtomically(path, SaveToBytes(), error);
}

bool TOpenGLPanel::LoadFromFile(const QString& path, QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开绘图文件“%1”：%2").arg(shown, file.errorString()));
    if (file.size() > kLargestDrawingFile)
        return fail(QStringLiteral("绘图文件“%1”已损坏：文件过大").arg(shown));
    const QByteArray bytes = file.readAll();
    DrawingData data;
    QString reason;
    // Shapes are built against this canvas's context; they are read at zoom 1.
    const double zoom = m_context.ShapeZoom;
    m_context.ShapeZoom = 1.0;
    if (!DrawingFile::Read(bytes, m_context, data, reason)) {
        m_context.ShapeZoom = zoom;
        return fail(QStringLiteral("绘图文件“%1”已损坏：%2").arg(shown, reason));
    }
    ClipboardShapes.clear();
    Shapes = std::move(data.Shapes);
    LastLine = nullptr;
    LastRectangle = nullptr;
    LastEllipse = nullptr;
    LastSemiEllipse = nullptr;
    LastText = nullptr;
    SingleEditMode = false;
    CurrentIndex = 0;
    for (const auto& shape : Shapes) {
        switch (shape->Kind()) {
        case ShapeKind::Line:
            LastLine = static_cast<OGLLine*>(shape.get());
            break;
        case ShapeKind::Rectangle:
            LastRectangle = static_cast<OGLRectangle*>(shape.get());
            break;
        case ShapeKind::Ellipse:
            LastEllipse = static_cast<OGLEllipse*>(shape.get());
            break;
        case ShapeKind::SemiEllipse:
            LastSemiEllipse = static_cast<OGLSemiEllipse*>(shape.get());
            break;
        case ShapeKind::Text:
            LastText = static_cast<OGLTexture*>(shape.get());
            break;
        }
        if (shape->Grouped)
            NextGroupId = std::max(NextGroupId, ShapeMath::Add(shape->GroupId, 1));
    }
    const DrawingHeader& h = data.Header;
    Align = h.Align;
    SetBounds(h.Left, h.Top, h.Width, h.Height);
    ViewLeft = h.Left;
    ViewTop = h.Top;
    ViewWidth = h.Width;
    ViewHeight = h.Height;
    BaseLeft = h.BaseLeft;
    BaseTop = h.BaseTop;
    BaseWidth = h.BaseWidth;
    BaseHeight = h.BaseHeight;
    Cropped = h.Cropped;
    PinnedTopCount = data.PinnedTopCount;
    Modified = false;
    if (zoom != 1.0)
        SetZoom(zoom);
    update();
    return true;
}
