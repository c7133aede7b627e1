/*
 * Makes and reads the canvas's files. Each export clears the selection, saves the view through
 * CanvasAccess, sets the panel to zoom 1, renders or serialises the shown shapes, then restores
 * the view, so output never depends on the user's zoom. The Save methods finish any open text edit
 * and pass the bytes to WriteAtomically, which refuses empty output. LoadFromFile parses into
 * DrawingData first and changes the panel only when parsing succeeds.
 */
#include "drawing/CanvasFiles.h"

#include "drawing/CanvasAccess.h"
#include "drawing/DrawingFile.h"
#include "drawing/EmfCanvas.h"
#include "drawing/PainterCanvas.h"
#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/picture/EmfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// A drawing file holds at most this much; anything longer is no drawing.
constexpr qint64 kLargestDrawingFile = 256LL * 1024 * 1024;

// Message for a failed write, with the path in the platform's own separators.
QString cannotWrite(const QString& path, const QString& detail)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), detail);
}

} // namespace

QSize CanvasFiles::ExportSize() const
{
    // The truncated base size, at least 1 pixel each way, so an empty or sub-pixel drawing still
    // gives a usable picture size.
    return QSize(std::max(1, ShapeMath::Trunc(panel.BaseWidth)),
                 std::max(1, ShapeMath::Trunc(panel.BaseHeight)));
}

QByteArray CanvasFiles::MetafileBytes()
{
    access.ClearSelection();
    const auto view = access.TakeView();
    panel.SetZoom(1.0);
    const QSize size = ExportSize();
    EmfWriter emf(size);
    {
        EmfCanvas canvas(emf);
        canvas.SetBrush(panel.BackColor);
        canvas.SetPen(panel.BackColor, 1);
        // Pen and brush both take the back colour, so the whole export area is filled first; the
        // shown shapes are then drawn in list order.
        canvas.Rectangle(QPoint(0, 0), QPoint(size.width(), size.height()));
        for (size_t i = 0; i < panel.Shapes.size(); ++i) {
            if (panel.IsShown(i))
                panel.Shapes[i]->DrawToCanvas(canvas);
        }
    }
    // Empty bytes here are reported by WriteAtomically as a failed picture.
    const QByteArray bytes = emf.finish();
    access.RestoreView(view);
    return bytes;
}

QImage CanvasFiles::BitmapImage()
{
    access.ClearSelection();
    const auto view = access.TakeView();
    panel.SetZoom(1.0);
    const QSize size = ExportSize();
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.SetBrush(panel.BackColor);
        canvas.SetPen(panel.BackColor, 1);
        canvas.Rectangle(QPoint(0, 0), QPoint(size.width(), size.height()));
        for (size_t i = 0; i < panel.Shapes.size(); ++i) {
            if (panel.IsShown(i))
                panel.Shapes[i]->DrawToBitmap(canvas);
        }
    }
    access.RestoreView(view);
    return image;
}

QByteArray CanvasFiles::SaveToBytes()
{
    access.ClearSelection();
    const auto view = access.TakeView();
    panel.SetZoom(1.0);
    DrawingHeader header;
    header.Align = panel.Align;
    header.Left = panel.x();
    header.Top = panel.y();
    header.Width = panel.width();
    header.Height = panel.height();
    header.BaseLeft = panel.BaseLeft;
    header.BaseTop = panel.BaseTop;
    header.BaseWidth = panel.BaseWidth;
    header.BaseHeight = panel.BaseHeight;
    header.Cropped = panel.Cropped;
    std::vector<const OGLShape*> shown;
    int32_t pinned = 0;
    // PinnedTopCount is clamped to 0..size and counts shapes at the end of the list. With 5 shapes
    // and a count of 2, firstPinned is 3, so shapes 3 and 4 are pinned. Hidden shapes are skipped
    // and not counted: if shape 4 is hidden, the file gets 4 shapes with 1 pinned.
    const size_t firstPinned =
        panel.Shapes.size() -
        size_t(std::clamp<int32_t>(panel.PinnedTopCount, 0, int32_t(panel.Shapes.size())));
    for (size_t i = 0; i < panel.Shapes.size(); ++i) {
        if (!panel.IsShown(i))
            continue;
        shown.push_back(panel.Shapes[i].get());
        pinned += i >= firstPinned ? 1 : 0;
    }
    const QByteArray bytes = DrawingFile::Write(header, shown, pinned);
    access.RestoreView(view);
    return bytes;
}

bool CanvasFiles::WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // Nothing is written for empty bytes, so a file already at path stays as it was.
    if (bytes.isEmpty()) {
        if (error)
            *error = cannotWrite(path, QStringLiteral("图片生成失败"));
        return false;
    }
    WholeFileWriter file(path);
    if (!file.Save(bytes)) {
        if (error)
            *error = cannotWrite(path, file.Reason());
        return false;
    }
    return true;
}

bool CanvasFiles::SaveToMetafile(const QString& path, QString* error)
{
    panel.FinishTextEdit();
    return WriteAtomically(path, MetafileBytes(), error);
}

bool CanvasFiles::SaveToBitmap(const QString& path, QString* error)
{
    panel.FinishTextEdit();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The BMP is encoded in memory; a failed encode leaves bytes empty, which WriteAtomically
    // refuses.
    buffer.open(QIODevice::WriteOnly);
    BitmapImage().save(&buffer, "BMP");
    return WriteAtomically(path, bytes, error);
}

bool CanvasFiles::SaveToFile(const QString& path, QString* error)
{
    panel.FinishTextEdit();
    return WriteAtomically(path, SaveToBytes(), error);
}

bool CanvasFiles::LoadFromFile(const QString& path, QString* error)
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
    // The size is checked before readAll, so an oversized file is refused without being read into
    // memory.
    if (file.size() > kLargestDrawingFile)
        return fail(QStringLiteral("绘图文件“%1”已损坏：文件过大").arg(shown));
    const QByteArray bytes = file.readAll();
    DrawingData data;
    QString reason;
    // Shapes are built against the canvas's context; they are read at zoom 1.
    const double zoom = panel.Context().ShapeZoom;
    panel.Context().ShapeZoom = 1.0;
    if (!DrawingFile::Read(bytes, panel.Context(), data, reason)) {
        panel.Context().ShapeZoom = zoom;
        return fail(QStringLiteral("绘图文件“%1”已损坏：%2").arg(shown, reason));
    }
    // The parse succeeded. Before the list is replaced, the text edit, shape menu, clipboard,
    // current and edited shape and the Last pointers are reset, so none of them is left on the old
    // shapes.
    panel.CancelTextEdit();
    delete panel.ShapeMenu;
    panel.ClipboardShapes.clear();
    panel.EditedText = nullptr;
    panel.CurrentShape = nullptr;
    panel.Shapes = std::move(data.Shapes);
    panel.LastLine = nullptr;
    panel.LastRectangle = nullptr;
    panel.LastEllipse = nullptr;
    panel.LastSemiEllipse = nullptr;
    panel.LastText = nullptr;
    panel.SingleEditMode = false;
    // Each loaded shape goes to RememberLast in list order, and NextGroupId rises past every
    // loaded group id: groups 3 and 7 give at least 8, so new groups never reuse a loaded id.
    for (const auto& shape : panel.Shapes) {
        access.RememberLast(shape.get());
        if (shape->Grouped)
            panel.NextGroupId = std::max(panel.NextGroupId, ShapeMath::Add(shape->GroupId, 1));
    }
    const DrawingHeader& h = data.Header;
    panel.Align = h.Align;
    panel.SetBounds(h.Left, h.Top, h.Width, h.Height);
    // The view rectangle starts equal to the stored bounds.
    panel.ViewLeft = h.Left;
    panel.ViewTop = h.Top;
    panel.ViewWidth = h.Width;
    panel.ViewHeight = h.Height;
    panel.BaseLeft = h.BaseLeft;
    panel.BaseTop = h.BaseTop;
    panel.BaseWidth = h.BaseWidth;
    panel.BaseHeight = h.BaseHeight;
    panel.Cropped = h.Cropped;
    panel.PinnedTopCount = data.PinnedTopCount;
    panel.SetModified(false);
    // Shapes were read at zoom 1; the previous zoom is applied again only when it was not 1.
    if (zoom != 1.0)
        panel.SetZoom(zoom);
    panel.update();
    emit panel.editStateChanged();
    return true;
}
