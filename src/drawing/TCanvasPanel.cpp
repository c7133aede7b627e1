#include "drawing/TCanvasPanel.h"

#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QScrollBar>

TCanvasPanel::TCanvasPanel(QWidget* parent) : QWidget(parent)
{
    GLPanel = new TOpenGLPanel(this);
    GLPanel->SetHost(this);
    GLPanel->move(0, 0);
    ScrollBarHori = new QScrollBar(Qt::Horizontal, this);
    ScrollBarVert = new QScrollBar(Qt::Vertical, this);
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
    LayOutBars();
    GLPanel->resize(std::max(0, width() - kBarSize), std::max(0, height() - kBarSize));
}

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
