#pragma once

#include <QIcon>
#include <QPointer>
#include <QToolButton>

class TformWithButton;

// The flat button that stands for one open document window in the main window's bottom
// bar: a click brings the window up maximised, a double click closes it, a right click opens
// the main window's popup of document commands for it.
class DhSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    DhSpeedButton(QWidget* parent, bool isDocument, TformWithButton* window);

    // The window as a worksheet window; null for an outside document.
    TformWithButton* document() const { return isDocument ? window.data() : nullptr; }

    int Tag = 0;
    bool isDocument = false;
    QPointer<TformWithButton> window;

    // The caption as the bar shows it: at most maxBytes bytes of the legacy encoding, cut
    // before a character that would not fit whole, followed by "...".
    static QString CutCaption(const QString& caption, int maxBytes);
    // "DocGlyph": a page with a folded corner and lines of text, 16 by 16.
    static QIcon DocGlyph();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ButtonClick();
};
