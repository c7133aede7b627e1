#pragma once

#include <QDockWidget>
#include <QPoint>

class QLabel;
class QMainWindow;
class QRubberBand;
class QToolButton;

// The left panel that holds the navigation window. Its title bar is the drag handle: drawn
// out of the panel the window floats on top of the main window and the panel collapses;
// drawn back over the panel's edge a preview a quarter of the width shows where it lands,
// and dropping there docks it again.
class NavigatorDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit NavigatorDock(QMainWindow* main);

    // The site test: a point (global) on the panel or within a few pixels of it.
    bool OverDockSite(const QPoint& global) const;
    // Where the window would land, in the main window's coordinates.
    QRect DropPreviewRect() const;
    // A floating frame (global) moved and cut to lie on the main window's screen.
    QRect OnScreen(const QRect& frame) const;

    QWidget* titleBar = nullptr;
    QLabel* titleCaption = nullptr;
    QToolButton* btnClose = nullptr;
    QRubberBand* dropPreview = nullptr;

signals:
    // Dropped back onto the panel.
    void docked();
    // The close button or the system close of the floating window.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void dragTo(const QPoint& global);
    void drop(const QPoint& global);
    void floatingChanged(bool floating);

    QMainWindow* main;
    QPoint pressPoint;
    QPoint pressGlobal;
    bool pressed = false;
    bool dragging = false;
};
