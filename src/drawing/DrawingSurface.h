#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class TCanvasPanel;
class TOpenGLPanel;

// A drawing canvas in its host panel, of a given canvas size, with a white background as
// the editor sets it; not shown. For loading, saving, exporting and rendering a drawing
// without the editor around it.
class DrawingSurface
{
public:
    explicit DrawingSurface(QSize canvasSize);
    ~DrawingSurface();

    TCanvasPanel& Host() { return *m_host; }
    TOpenGLPanel& Canvas();

    // The canvas as it shows on screen.
    QImage Render();

private:
    std::unique_ptr<TCanvasPanel> m_host;
};
