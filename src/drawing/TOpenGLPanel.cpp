/*
 * Holds the drawing as the ordered Shapes list, together with the canvas widget's view state: the
 * zoomed View rectangle, the zoom-1 Base rectangle, and the zoom in m_context that shapes are
 * scaled by. Mouse input goes to CanvasGestures, edit commands to CanvasShapeCommands, painting to
 * CanvasPainter, and file input and output to CanvasFiles; all four are created with the panel and
 * given its CanvasAccess view. Zooming and cropping move and resize the widget inside its host and
 * set the host's scroll bars directly through SetBar. Text is typed into a QLineEdit laid over the
 * canvas and becomes an OGLTexture when it is finished.
 */
#include "drawing/TOpenGLPanel.h"

#include "core/MessageBox.h"
#include "drawing/CanvasFiles.h"
#include "drawing/CanvasGestures.h"
#include "drawing/CanvasPainter.h"
#include "drawing/CanvasShapeCommands.h"
#include "drawing/DrawingFile.h"
#include "drawing/EmfCanvas.h"
#include "drawing/LegacyField.h"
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
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The helpers keep references to this panel, which owns them through unique_ptr, so they are
// destroyed with it.
TOpenGLPanel::TOpenGLPanel(QWidget* parent)
    : QWidget(parent),
      m_gestures(std::make_unique<CanvasGestures>(*this, static_cast<CanvasAccess&>(*this))),
      m_commands(std::make_unique<CanvasShapeCommands>(*this, static_cast<CanvasAccess&>(*this))),
      m_painter(std::make_unique<CanvasPainter>(*this)),
      m_files(std::make_unique<CanvasFiles>(*this, static_cast<CanvasAccess&>(*this)))
{
    // The panel declares that it paints every pixel itself, so Qt does not clear the background
    // first; mouse tracking makes MouseMove run with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_context.ShapeZoom = 1.0;
}

TOpenGLPanel::~TOpenGLPanel() = default;

void TOpenGLPanel::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes are raised to 0 before they reach the widget geometry.
    setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TOpenGLPanel::SetBackColor(TColor color)
{
    BackColor = color;
    m_context.ShapeBackColor = color;
}

void TOpenGLPanel::SetTool(DrawTool tool)
{
    FinishTextEdit();
    if (tool == dtSelect)
        RememberedTool = dtSelect;
    Tool = tool;
}

OGLShape* TOpenGLPanel::InsertBelowPinned(std::unique_ptr<OGLShape> shape)
{
    // The last PinnedTopCount shapes stay at the end of the list and a new shape goes just before
    // them: with 5 shapes and 2 pinned it lands at index 3. A count below 0 or above the size is
    // clamped first.
    const size_t pinned = size_t(std::clamp<int32_t>(PinnedTopCount, 0, int32_t(Shapes.size())));
    const auto at = Shapes.end() - std::ptrdiff_t(pinned);
    return Shapes.insert(at, std::move(shape))->get();
}

bool TOpenGLPanel::IsShown(size_t index) const
{
    if (index >= Shapes.size())
        return false;
    // An index past the end counts as not shown.
    return !Shapes[index]->Hidden;
}

int TOpenGLPanel::IndexOf(const OGLShape* shape) const
{
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (Shapes[i].get() == shape)
            return int(i);
    }
    return -1;
}

void TOpenGLPanel::SetModified(bool modified)
{
    // modifiedChanged fires only on a real change, so repeated SetModified(true) calls emit once.
    const bool changed = Modified != modified;
    Modified = modified;
    if (changed)
        emit modifiedChanged(modified);
}

void TOpenGLPanel::Paint(QPainter& painter)
{
    m_painter->Paint(painter);
}

QImage TOpenGLPanel::RenderToImage()
{
    return m_painter->RenderToImage();
}

void TOpenGLPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

QSize TOpenGLPanel::HostSize() const
{
    // Without a host panel the parent's size is used, and with neither the size is empty.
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
    // Hidden shapes are not rescaled here.
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (IsShown(i))
            Shapes[i]->ApplyZoom(z);
    }
}

void TOpenGLPanel::SetZoom(double z)
{
    const double zoom = m_context.ShapeZoom;
    // Once the zoom is above 10, only a smaller zoom is accepted: from 12, 14.4 is refused and 10
    // accepted, while from 9, 10.8 still passes. Zero, negative and NaN values are refused.
    if (!(z > 0 && (zoom <= 10 || z < zoom)))
        return;
    // Zoom 1 restores the Base rectangle exactly and disables both bars, leaving nothing to
    // scroll.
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
        // The view grows about the widget's current centre: a widget at 0 with width 400, zoomed
        // to 1.2 from a base width of 400, becomes 480 wide at ViewLeft -40.
        const int l = x(), t = y(), w = width(), h = height();
        ViewWidth = BaseWidth * z;
        ViewHeight = BaseHeight * z;
        m_context.ShapeZoom = z;
        ApplyZoomToShown(z);
        ViewLeft = l - (ViewWidth - w) * 0.5;
        ViewTop = t - (ViewHeight - h) * 0.5;
        SetBoundsFromView();
        // The grown view can overhang the host, so the bars and position are adjusted afterwards.
        FitToHost();
    }
    update();
}

void TOpenGLPanel::FitToHost()
{
    const QSize host = HostSize();
    // On each axis the bar is enabled only while the canvas runs past the host, with the canvas's
    // start and end as its range and its centre as the position.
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
        // A canvas overhanging both host edges is left where it is.
        if (s < 0 && e > hostSide)
            return;
        const long long gap = std::llabs(hostSide - e);
        const long long over = std::llabs(s);
        // Otherwise the canvas moves by the shorter of two distances: its start's overhang or its
        // end's gap to the host edge. With host 400, start -20 and end 300 the shift is 20, so the
        // canvas starts at 0.
        const long long shift = gap < over ? hostSide - e : -s;
        if (horizontal) {
            ViewLeft += double(shift);
            move(ShapeMath::Add(x(), int(shift)), y());
        } else {
            ViewTop += double(shift);
            move(x(), ShapeMath::Add(y(), int(shift)));
        }
        // The bar is set again from the moved position.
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
    // The ratio fills the host with the rectangle along its tighter side: host 400 by 300 and a
    // 100 by 50 rectangle give min(4, 6) = 4.
    const double r = std::min(double(host.width()) / (double(x2) - x1),
                              double(host.height()) / (double(y2) - y1));
    // The rectangle's centre is taken back to zoom 1 before the zoom changes, then scaled by the
    // zoom actually in force, which stays the old one if SetZoom refused.
    const int cx = ShapeMath::Trunc(ShapeMath::Mid(x1, x2) / m_context.ShapeZoom);
    const int cy = ShapeMath::Trunc(ShapeMath::Mid(y1, y2) / m_context.ShapeZoom);
    SetZoom(m_context.ShapeZoom * r);
    const int px = ShapeMath::Trunc(m_context.ShapeZoom * cx);
    const int py = ShapeMath::Trunc(m_context.ShapeZoom * cy);
    // That centre point is placed in the middle of the host.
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
    // The Base rectangle is the crop at zoom 1, centred on the view: at zoom 2, a view 200 wide at
    // left 10 gives BaseWidth 100 and BaseLeft 60.
    BaseWidth = ViewWidth / m_context.ShapeZoom;
    BaseHeight = ViewHeight / m_context.ShapeZoom;
    BaseLeft = (ViewWidth - BaseWidth) * 0.5 + ViewLeft;
    BaseTop = (ViewHeight - BaseHeight) * 0.5 + ViewTop;
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (IsShown(i))
            Shapes[i]->ShiftOrigin(l0, t0, x(), y());
    }
    if (m_host) {
        // The cropped canvas fits inside its old bounds, so both bars are disabled.
        TCanvasPanel::SetBar(m_host->ScrollBarHori, false, 0, 0, 0);
        TCanvasPanel::SetBar(m_host->ScrollBarVert, false, 0, 0, 0);
    }
    return true;
}

void TOpenGLPanel::CropToSelection()
{
    // Only a frame dragged with the crop tool is applied, by its own corners.
    if (CropFrameShown && CropToRect(CropFrom.x(), CropFrom.y(), CropTo.x(), CropTo.y())) {
        Cropped = true;
        SetModified(true);
    }
    // The frame is cleared whether or not the crop was applied.
    CropFrameShown = false;
    update();
}

bool TOpenGLPanel::HasSelection() const
{
    return CountSelected() > 0;
}

bool TOpenGLPanel::HasSingleSelection() const
{
    return CountSelected() == 1;
}

int TOpenGLPanel::CountSelected() const
{
    // Only shown shapes count, so a selected hidden shape enables nothing.
    return int(std::count_if(Shapes.begin(), Shapes.end(),
                             [](const auto& s) { return s->Selected && Shown(s.get()); }));
}

bool TOpenGLPanel::AnyShapeAt(int x, int y)
{
    return std::any_of(Shapes.begin(), Shapes.end(),
                       [x, y](const auto& s) { return Shown(s.get()) && s->Contains(x, y); });
}

void TOpenGLPanel::ClearSelection()
{
    // Hidden shapes lose their selection too.
    for (auto& shape : Shapes)
        shape->Selected = false;
}

TOpenGLPanel::ViewSnapshot TOpenGLPanel::TakeView() const
{
    // A missing bar is recorded as disabled with all values 0.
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
    // Shown shapes are rescaled to the saved zoom, and the bars are restored through SetBar
    // without moving the canvas.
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

QByteArray TOpenGLPanel::MetafileBytes()
{
    return m_files->MetafileBytes();
}

QImage TOpenGLPanel::BitmapImage()
{
    return m_files->BitmapImage();
}

QByteArray TOpenGLPanel::SaveToBytes()
{
    return m_files->SaveToBytes();
}

bool TOpenGLPanel::SaveToMetafile(const QString& path, QString* error)
{
    return m_files->SaveToMetafile(path, error);
}

bool TOpenGLPanel::SaveToBitmap(const QString& path, QString* error)
{
    return m_files->SaveToBitmap(path, error);
}

bool TOpenGLPanel::SaveToFile(const QString& path, QString* error)
{
    return m_files->SaveToFile(path, error);
}

bool TOpenGLPanel::LoadFromFile(const QString& path, QString* error)
{
    return m_files->LoadFromFile(path, error);
}

void TOpenGLPanel::EndSingleEdit()
{
    if (!SingleEditMode)
        return;
    // The shape's own single-edit flag is cleared along with the panel's mode, when a current
    // shape exists.
    if (CurrentShape)
        CurrentShape->SingleEdit = false;
    SingleEditMode = false;
}

void TOpenGLPanel::RestoreRememberedTool()
{
    // Gives back a tool lent to the select tool; choosing the select tool through SetTool set
    // RememberedTool to dtSelect, so nothing is restored then.
    if (Tool == dtSelect && RememberedTool != dtSelect)
        Tool = RememberedTool;
}

void TOpenGLPanel::RememberLast(OGLShape* shape)
{
    switch (shape->Kind()) {
    case ShapeKind::Line:
        LastLine = static_cast<OGLLine*>(shape);
        break;
    case ShapeKind::Rectangle:
        LastRectangle = static_cast<OGLRectangle*>(shape);
        break;
    case ShapeKind::Ellipse:
        LastEllipse = static_cast<OGLEllipse*>(shape);
        break;
    case ShapeKind::SemiEllipse:
        LastSemiEllipse = static_cast<OGLSemiEllipse*>(shape);
        break;
    case ShapeKind::Text:
        LastText = static_cast<OGLTexture*>(shape);
        break;
    }
}

OGLShape* TOpenGLPanel::AddZoomed(std::unique_ptr<OGLShape> shape)
{
    // New shapes are built in zoom-1 coordinates and scaled to the zoom in force before they join
    // the list, where they also become the last shape of their kind.
    if (m_context.ShapeZoom != 1.0)
        shape->ApplyZoom(m_context.ShapeZoom);
    RememberLast(shape.get());
    return InsertBelowPinned(std::move(shape));
}

int TOpenGLPanel::CountTexts() const
{
    return int(std::count_if(Shapes.begin(), Shapes.end(), [](const auto& s) {
        return Shown(s.get()) && s->Kind() == ShapeKind::Text;
    }));
}

OGLTexture* TOpenGLPanel::FirstText() const
{
    for (const auto& s : Shapes) {
        if (Shown(s.get()) && s->Kind() == ShapeKind::Text)
            return static_cast<OGLTexture*>(s.get());
    }
    return nullptr;
}

OGLTexture* TOpenGLPanel::FirstSelectedText() const
{
    for (const auto& s : Shapes) {
        if (Shown(s.get()) && s->Selected && s->Kind() == ShapeKind::Text)
            return static_cast<OGLTexture*>(s.get());
    }
    return nullptr;
}

void TOpenGLPanel::mousePressEvent(QMouseEvent* event)
{
    // The modifier state is stored before the gesture runs, so Shift and Ctrl checks see this
    // event's keys.
    ShiftDown = event->modifiers() & Qt::ShiftModifier;
    CtrlDown = event->modifiers() & Qt::ControlModifier;
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), p.x(), p.y());
}

void TOpenGLPanel::mouseMoveEvent(QMouseEvent* event)
{
    ShiftDown = event->modifiers() & Qt::ShiftModifier;
    CtrlDown = event->modifiers() & Qt::ControlModifier;
    const QPoint p = event->position().toPoint();
    MouseMove(p.x(), p.y());
}

void TOpenGLPanel::mouseReleaseEvent(QMouseEvent* event)
{
    ShiftDown = event->modifiers() & Qt::ShiftModifier;
    CtrlDown = event->modifiers() & Qt::ControlModifier;
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), p.x(), p.y());
}

void TOpenGLPanel::DeleteSelection()
{
    m_commands->DeleteSelection();
}

void TOpenGLPanel::CutSelection()
{
    m_commands->CutSelection();
}

void TOpenGLPanel::CopySelection()
{
    m_commands->CopySelection();
}

void TOpenGLPanel::PasteClipboard()
{
    m_commands->PasteClipboard();
}

void TOpenGLPanel::SelectAll()
{
    m_commands->SelectAll();
}

void TOpenGLPanel::GroupClick()
{
    m_commands->GroupClick();
}

void TOpenGLPanel::UngroupClick()
{
    m_commands->UngroupClick();
}

void TOpenGLPanel::BringToTopClick()
{
    m_commands->BringToTopClick();
}

void TOpenGLPanel::PickShape(OGLShape* shape)
{
    m_commands->PickShape(shape);
}

void TOpenGLPanel::ApplyFontToSelectedTexts(const ShapeFont& font, TColor color)
{
    m_commands->ApplyFontToSelectedTexts(font, color);
}

void TOpenGLPanel::ApplyLineToSelection(TColor color, int width)
{
    m_commands->ApplyLineToSelection(color, width);
}

void TOpenGLPanel::ShowShapeMenu(int x, int y)
{
    m_commands->ShowShapeMenu(x, y);
}

void TOpenGLPanel::MoveSelectionBy(int dx, int dy)
{
    m_commands->MoveSelectionBy(dx, dy);
}

void TOpenGLPanel::HideTopLine()
{
    m_commands->HideTopLine();
}

void TOpenGLPanel::DrawByKeypad(int digit)
{
    m_commands->DrawByKeypad(digit);
}

void TOpenGLPanel::MouseDown(Qt::MouseButton button, int x, int y)
{
    m_gestures->MouseDown(button, x, y);
}

void TOpenGLPanel::MouseMove(int x, int y)
{
    m_gestures->MouseMove(x, y);
}

void TOpenGLPanel::MouseUp(Qt::MouseButton button, int x, int y)
{
    m_gestures->MouseUp(button, x, y);
}

QPoint TOpenGLPanel::ConstrainLine(QPoint p0, QPoint p1)
{
    return CanvasGestures::ConstrainLine(p0, p1);
}

QPoint TOpenGLPanel::ConstrainSquare(QPoint p0, QPoint p1)
{
    return CanvasGestures::ConstrainSquare(p0, p1);
}

bool TOpenGLPanel::FindSnap(QPoint& snapFrom, QPoint& snapTo)
{
    return m_gestures->FindSnap(snapFrom, snapTo);
}

void TOpenGLPanel::SelectInRect(QPoint p1, QPoint p2)
{
    m_gestures->SelectInRect(p1, p2);
}

void TOpenGLPanel::contextMenuEvent(QContextMenuEvent* event)
{
    // The right press has shown the one menu of the canvas already.
    event->accept();
}

QWidget* TOpenGLPanel::EditorParent()
{
    // The text box goes on the parent when there is one, and positions are then mapped between it
    // and the canvas.
    return parentWidget() ? parentWidget() : this;
}

void TOpenGLPanel::OpenTextEditor(int x, int y, const ShapeFont& font, TColor color, int width,
                                  const QString& text)
{
    // The old box is taken out of the event filter before it is deleted.
    if (TextEditor) {
        TextEditor->removeEventFilter(this);
        delete TextEditor.data();
    }
    // Opening a box forgets any text being edited, so finishing it adds a new text unless
    // EditedText is set again.
    EditedText = nullptr;
    QWidget* parent = EditorParent();
    auto* editor = new QLineEdit(parent);
    const QFont qfont = font.ToQFont();
    editor->setFont(qfont);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, ShapeMath::ToQColor(color));
    editor->setPalette(palette);
    // A thin border: without one the box is white on the white canvas and cannot be seen.
    editor->setFrame(false);
    editor->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid #808080;background:white;padding:0px;}"));
    const QPoint at = parent == this ? QPoint(x, y) : mapTo(parent, QPoint(x, y));
    // The box is at least as tall as the font's pixel height: with Height -12 and a line height of
    // 15 it is 17 pixels.
    const int height = std::max(-font.Height, QFontMetrics(qfont).height() + 2);
    editor->setGeometry(at.x(), at.y(), std::max(1, width), height);
    editor->setText(text);
    // A text holds what the file can keep: whole characters up to the byte limit.
    connect(editor, &QLineEdit::textChanged, editor, [editor](const QString& typed) {
        const QString kept = LegacyField::Fit(typed, OGLTexture::kMaxTextBytes);
        if (kept != typed) {
            // After trimming, the cursor is kept where it was, but not past the end of the
            // shortened text.
            const int cursor = std::min(editor->cursorPosition(), int(kept.size()));
            editor->setText(kept);
            editor->setCursorPosition(cursor);
        }
    });
    // The filter catches Enter and Escape in the box.
    editor->installEventFilter(this);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    TextEditor = editor;
}

void TOpenGLPanel::CommitTextEditor()
{
    QWidget* parent = EditorParent();
    const QPoint at = parent == this ? TextEditor->pos() : mapFrom(parent, TextEditor->pos());
    const double z = m_context.ShapeZoom;
    // The box's position is brought back to canvas coordinates and then to zoom 1, because
    // AddZoomed rescales the new text to the current zoom.
    const QPoint p = ShapeMath::PointerToZoom1(at, z);
    AddZoomed(std::make_unique<OGLTexture>(m_context, TextEditor->text(), p.x(), p.y(),
                                           Font.Charset, FontColor, Font.Height, Font.Name,
                                           Font.Size, Font.Style));
    SetModified(true);
}

void TOpenGLPanel::FinishTextEdit()
{
    // A hidden box means nothing is being edited, so a second call does nothing.
    if (!TextEditor || TextEditor->isHidden())
        return;
    OGLTexture* edited = EditedText;
    EditedText = nullptr;
    const QString typed = TextEditor->text();
    // Empty text is dropped; an existing text is changed only if it is still in Shapes and its
    // text differs.
    if (!typed.isEmpty()) {
        if (!edited) {
            CommitTextEditor();
        } else if (IndexOf(edited) >= 0 && typed != edited->GetText()) {
            edited->SetText(typed);
            SetModified(true);
        }
    }
    TextEditor->hide();
    update();
}

void TOpenGLPanel::CancelTextEdit()
{
    // The typed text is discarded and no shape changes.
    EditedText = nullptr;
    if (TextEditor)
        TextEditor->hide();
    update();
}

bool TOpenGLPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a box being destroyed still sends events here.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) ||
        watched != TextEditor.data())
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    // The box keeps Enter and Escape from the window's shortcuts.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        if (key == Qt::Key_Escape)
            CancelTextEdit();
        else
            FinishTextEdit();
        // Focus returns to the canvas's parent so the dialog's keys work again.
        if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        // Listeners such as the form's edit actions update after the edit ends.
        emit editStateChanged();
    }
    // Both event types are consumed here, so they reach neither the box nor the window.
    return true;
}

void TOpenGLPanel::StepZoom(int step)
{
    FinishTextEdit();
    const auto stepped = [this](int n) {
        return n == 0 ? m_stepBase : m_stepBase * std::pow(1.2, n);
    };
    // Another zoom (the zoom tool, a refusal) starts counting afresh from the zoom in force.
    if (stepped(m_steps) != m_context.ShapeZoom) {
        m_stepBase = m_context.ShapeZoom;
        m_steps = 0;
    }
    // Steps multiply by 1.2 from m_stepBase: with base 1 and 2 steps the zoom is 1.44, and one
    // more step gives 1.728.
    const double z = stepped(m_steps + step);
    SetZoom(z);
    // The count advances only when SetZoom accepted z, so a refused step is not counted.
    if (m_context.ShapeZoom == z)
        m_steps += step;
}

void TOpenGLPanel::ZoomIn()
{
    StepZoom(1);
}

void TOpenGLPanel::ZoomOut()
{
    StepZoom(-1);
}

void TOpenGLPanel::ZoomBack()
{
    FinishTextEdit();
    SetZoom(1.0);
    // The step count restarts from zoom 1, matching the zoom just set.
    m_stepBase = 1.0;
    m_steps = 0;
}
