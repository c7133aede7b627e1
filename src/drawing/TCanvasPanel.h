#pragma once

#include <QWidget>

class QKeyEvent;
class QScrollBar;
class TOpenGLPanel;

// The panel around the canvas: silver, with a 16-pixel scroll bar along the bottom and
// the right edge. An uncropped canvas follows the panel's size; the bars move the canvas
// half the distance of the thumb.
class TCanvasPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarSize = 16;

    explicit TCanvasPanel(QWidget* parent = nullptr);

    TOpenGLPanel* GLPanel = nullptr;
    QScrollBar* ScrollBarHori = nullptr;
    QScrollBar* ScrollBarVert = nullptr;

    // Sets a bar without moving the canvas.
    static void SetBar(QScrollBar* bar, bool enabled, int min, int max, int position);

    void ScrollBarHoriScroll(int newPosition);
    void ScrollBarVertScroll(int newPosition);
    // Lays out the bars and fits an uncropped canvas to the panel; runs on every resize.
    void Resize();

    // The keyboard of the drawing: modifier state, Ctrl+A, arrows, Delete on the press;
    // keypad lines and Backspace on the release.
    void CNKeyDown(QKeyEvent& event);
    void CNKeyUp(QKeyEvent& event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void LayOutBars();
};
