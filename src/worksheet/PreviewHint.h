#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>

class QLabel;
class QWidget;

// The yellow hint over a preview window that tells how to add or edit the worksheet; the
// user may drag it out of the way.
class PreviewHint : public QObject
{
    Q_OBJECT

public:
    // Makes the hidden label on window.
    explicit PreviewHint(QWidget* window);

    QLabel* Label() const { return label; }
    // Puts the hint in the middle of the window.
    void Center();
    // The hint of mode (2 template preview, otherwise worksheet preview), on top.
    void Show(std::uint8_t mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MouseDown(QPoint pos);
    void MouseMove(QPoint pos);

    QLabel* label = nullptr;
    bool dragging = false;
    QPoint dragStart;
    QPoint dragStartPos;
    QPoint dragLast;
};
