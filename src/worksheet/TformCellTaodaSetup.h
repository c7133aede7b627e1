#pragma once

#include <QDialog>

#include <map>
#include <tuple>

class CellDocument;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TCell;

// "套打设置": the worksheet's cells in the colours of their print states (white always
// printed, light grey hidden in overlay prints, yellow hidden in prints, dark grey never
// printed); a right click sets the state of the selected cells. The dialog works on a copy;
// ApplyStates brings the chosen states into the window's document afterwards.
class TformCellTaodaSetup : public QDialog
{
    Q_OBJECT

public:
    TformCellTaodaSetup(const CellDocument& source, double printScale, QWidget* parent = nullptr);

    // Paints every cell of the copy in its state's colour and locks the copy.
    void ShowPrintStates();
    // Gives the selected cells of the current sheet a state (0 to 3).
    void s1Click(int state);
    // Opens pm1 at the pointer.
    void cellMouseRClick();
    // The preview of the selected cells as 打印选择区域 prints them.
    void N5Click();
    // Writes the states chosen here into target's document as one undo step (only the
    // "PrintVisible" notes that differ). True when anything was written.
    bool ApplyStates(TCell& target) const;

    TCell* cell = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pm1 = nullptr;
    QAction* s1 = nullptr;
    QAction* s2 = nullptr;
    QAction* s3 = nullptr;
    QAction* s4 = nullptr;
    QAction* N5 = nullptr;

private:
    double m_printScale;
    // (sheet, col, row) -> state chosen in this dialog.
    std::map<std::tuple<int, int, int>, int> m_chosen;
};
