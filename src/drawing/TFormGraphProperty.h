#pragma once

#include <QColor>
#include <QDialog>

class QPushButton;
class QRadioButton;

// The line dialog of the drawing editor: a line colour and a width of 1 to 4 pixels.
class TFormGraphProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TFormGraphProperty(QWidget* parent = nullptr);

    QColor LineColor() const { return lineColor; }
    void SetLineColor(const QColor& color);
    // 1 to 4.
    int LineWidth() const;
    void SetLineWidth(int width);

    void pnlLineColorClick();

    QPushButton* pnlLineColor = nullptr;
    QRadioButton* rbWidth[4] = {};

protected:
    // Centred on the screen, not on the form that opens it.
    void showEvent(QShowEvent* event) override;

private:
    QColor lineColor = Qt::black;
};
