/*
 * Hosts the OpenGL drawing panel inside a silver surround, with a horizontal and a vertical scroll
 * bar. Resizing lays the bars along the bottom and right edges and, unless the panel is cropped,
 * stretches the panel over the rest. Scroll actions move the panel widget itself. Drawing keys set
 * the panel's Shift, Ctrl and A flags, call its selection and keypad actions, and repaint it.
 */
#include "drawing/TCanvasPanel.h"

#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QKeyEvent>
#include <QScrollBar>

TCanvasPanel::TCanvasPanel(QWidget* parent) : QWidget(parent)
{
    GLPanel = new TOpenGLPanel(this);
    GLPanel->SetHost(this);
    GLPanel->move(0, 0);
    ScrollBarHori = new QScrollBar(Qt::Horizontal, this);
    ScrollBarVert = new QScrollBar(Qt::Vertical, this);
    // Both bars start disabled, with an empty range.
    for (QScrollBar* bar : {ScrollBarHori, ScrollBarVert})
        SetBar(bar, false, 0, 0, 0);
    // The bar's value is still the old position when an action is triggered.
    connect(ScrollBarHori, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarHoriScroll(ScrollBarHori->sliderPosition()); });
    connect(ScrollBarVert, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarVertScroll(ScrollBarVert->sliderPosition()); });
    QPalette surround = palette();
    surround.setColor(QPalette::Window, QColor(192, 192, 192)); // clSilver
    setPalette(surround);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    LayOutBars();
    GLPanel->resize(std::max(0, width() - kBarSize), std::max(0, height() - kBarSize));
}

// Blocking signals keeps these programmatic changes from reaching the scroll handlers. A max below
// min collapses the range to min.
void TCanvasPanel::SetBar(QScrollBar* bar, bool enabled, int min, int max, int position)
{
    const QSignalBlocker blocker(bar);
    bar->setRange(min, std::max(min, max));
    bar->setValue(position);
    bar->setEnabled(enabled);
}

void TCanvasPanel::LayOutBars()
{
    ScrollBarVert->setGeometry(width() - kBarSize, 0, kBarSize, std::max(0, height() - kBarSize));
    ScrollBarHori->setGeometry(0, height() - kBarSize, std::max(0, width() - kBarSize), kBarSize);
}

// When uncropped, the panel returns to the origin, and its view and base rectangles match the area
// the bars leave free. A bar shorter than the panel is enabled over 0 to the panel's size, with
// the slider centred. This test uses the panel size from before the resize below.
void TCanvasPanel::Resize()
{
    LayOutBars();
    TOpenGLPanel& canvas = *GLPanel;
    if (!canvas.Cropped) {
        canvas.move(0, 0);
        canvas.ViewLeft = canvas.BaseLeft = 0;
        canvas.ViewTop = canvas.BaseTop = 0;
    }
    if (ScrollBarHori->width() < canvas.width())
        SetBar(ScrollBarHori, true, 0, canvas.width(), canvas.width() / 2);
    if (ScrollBarVert->height() < canvas.height())
        SetBar(ScrollBarVert, true, 0, canvas.height(), canvas.height() / 2);
    if (!canvas.Cropped) {
        const int w = std::max(0, width() - kBarSize);
        const int h = std::max(0, height() - kBarSize);
        canvas.resize(w, h);
        canvas.ViewWidth = canvas.BaseWidth = w;
        canvas.ViewHeight = canvas.BaseHeight = h;
    }
}

void TCanvasPanel::resizeEvent(QResizeEvent*)
{
    Resize();
}

void TCanvasPanel::ScrollBarHoriScroll(int newPosition)
{
    TOpenGLPanel& canvas = *GLPanel;
    // Each slider unit moves the panel half a pixel the other way: a value of 100 going to 110
    // lowers ViewLeft by 5. ViewLeft keeps the fraction, and only the position passed to move is
    // truncated.
    canvas.ViewLeft += (double(ScrollBarHori->value()) - newPosition) * 0.5;
    canvas.move(ShapeMath::Trunc(canvas.ViewLeft), canvas.y());
    canvas.update();
}

void TCanvasPanel::ScrollBarVertScroll(int newPosition)
{
    TOpenGLPanel& canvas = *GLPanel;
    canvas.ViewTop += (double(ScrollBarVert->value()) - newPosition) * 0.5;
    canvas.move(canvas.x(), ShapeMath::Trunc(canvas.ViewTop));
    canvas.update();
}

namespace {

// The keys the drawing uses; every other key goes on to the form (Esc closes it).
bool IsDrawingKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_A:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        // Digits count only from the keypad, so top-row digits still reach the form.
        return (event.modifiers() & Qt::KeypadModifier) && event.key() >= Qt::Key_0 &&
               event.key() <= Qt::Key_9;
    }
}

} // namespace

void TCanvasPanel::keyPressEvent(QKeyEvent* event)
{
    // An ignored event passes on to the parent widget.
    if (!IsDrawingKey(*event)) {
        event->ignore();
        return;
    }
    CNKeyDown(*event);
}

void TCanvasPanel::keyReleaseEvent(QKeyEvent* event)
{
    if (!IsDrawingKey(*event)) {
        event->ignore();
        return;
    }
    CNKeyUp(*event);
}

void TCanvasPanel::focusOutEvent(QFocusEvent* event)
{
    // Keys released while the focus is elsewhere are never seen here.
    GLPanel->ShiftDown = GLPanel->CtrlDown = GLPanel->AKeyDown = false;
    GLPanel->update();
    QWidget::focusOutEvent(event);
}

void TCanvasPanel::CNKeyDown(QKeyEvent& event)
{
    TOpenGLPanel& canvas = *GLPanel;
    const int key = event.key();
    // Each press sets both flags from this event alone, so a release that was missed is corrected
    // by the next key. The arrow keys move the selection one pixel and keep acting while they
    // repeat.
    canvas.ShiftDown = key == Qt::Key_Shift || (event.modifiers() & Qt::ShiftModifier);
    canvas.CtrlDown = key == Qt::Key_Control || (event.modifiers() & Qt::ControlModifier);
    if (key == Qt::Key_A)
        canvas.AKeyDown = true;
    if (canvas.CtrlDown && key == Qt::Key_A)
        canvas.SelectAll();
    switch (key) {
    case Qt::Key_Left:
        canvas.MoveSelectionBy(-1, 0);
        break;
    case Qt::Key_Up:
        canvas.MoveSelectionBy(0, -1);
        break;
    case Qt::Key_Right:
        canvas.MoveSelectionBy(1, 0);
        break;
    case Qt::Key_Down:
        canvas.MoveSelectionBy(0, 1);
        break;
    case Qt::Key_Delete:
        // On the press only, so one key deletes once.
        if (!event.isAutoRepeat())
            canvas.DeleteSelection();
        break;
    default:
        break;
    }
    canvas.update();
}

void TCanvasPanel::CNKeyUp(QKeyEvent& event)
{
    TOpenGLPanel& canvas = *GLPanel;
    const int key = event.key();
    // The key being released is excluded, so its own flag clears even if this event still reports
    // its modifier. Keypad 1 to 9 act on release, and repeats are skipped, so a held key acts
    // once. Keypad 0 passes the filter but does nothing here.
    canvas.ShiftDown = key != Qt::Key_Shift && (event.modifiers() & Qt::ShiftModifier);
    canvas.CtrlDown = key != Qt::Key_Control && (event.modifiers() & Qt::ControlModifier);
    if (key == Qt::Key_A)
        canvas.AKeyDown = false;
    if (!event.isAutoRepeat()) {
        if ((event.modifiers() & Qt::KeypadModifier) && key >= Qt::Key_1 && key <= Qt::Key_9)
            canvas.DrawByKeypad(key - Qt::Key_0);
        else if (key == Qt::Key_Backspace)
            canvas.HideTopLine();
    }
    canvas.update();
}
