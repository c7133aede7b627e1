#pragma once

#include <QWidget>
#include <array>

class QCheckBox;

// The 18 discipline check boxes in three columns and six rows, filled row by row in bit
// order. Bit k of a mask belongs to box k.
class DisciplineBoxes : public QWidget
{
    Q_OBJECT

public:
    static constexpr int count = 18;

    explicit DisciplineBoxes(QWidget* parent = nullptr);

    QCheckBox* box(int bit) const { return boxes[size_t(bit)]; }
    int mask() const;
    // Enables every box and ticks those whose bit is set.
    void setMask(int mask);
    // Ticks every unticked box and unticks every ticked one.
    void invert();

    // The caption of bit k's discipline.
    static QString caption(int bit);

signals:
    // A box was clicked by the user.
    void boxClicked(int bit);

private:
    std::array<QCheckBox*, count> boxes{};
};
