/*
 * Builds a hidden host panel sized to the canvas plus its bars, lays it out and whitens its
 * canvas; Render then returns the canvas as an image.
 */
#include "drawing/DrawingSurface.h"

#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"

DrawingSurface::DrawingSurface(QSize canvasSize) : m_host(std::make_unique<TCanvasPanel>())
{
    m_host->resize(canvasSize + QSize(TCanvasPanel::kBarSize, TCanvasPanel::kBarSize));
    m_host->Resize();
    Canvas().SetBackColor(0xFFFFFF);
}

DrawingSurface::~DrawingSurface() = default;

TOpenGLPanel& DrawingSurface::Canvas()
{
    return *m_host->GLPanel;
}

QImage DrawingSurface::Render()
{
    return Canvas().RenderToImage();
}
