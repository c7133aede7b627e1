#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "特殊字符": six pages of characters in grids of 13 columns and 7 rows; the one chosen is
// shown large.
class TformSpecialChar : public QDialog
{
    Q_OBJECT

public:
    struct Page
    {
        QString caption;
        QString grid;
        QString characters;
    };
    static constexpr int gridCols = 13;
    static constexpr int gridRows = 7;
    // The pages in tab order.
    static QList<Page> Pages();

    explicit TformSpecialChar(QWidget* owner = nullptr);

    // The character of the selected cell on the shown page; empty for an empty cell.
    QString Selected() const;
    QTableWidget* Grid(int page) const { return grids.value(page); }

    QTabWidget* pgc1 = nullptr;
    QLabel* lbl = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QList<QTableWidget*> grids;
};
