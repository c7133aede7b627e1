#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class QTreeWidgetItem;
class TCell;

// The contents window ("目录"): the table of contents of a folder node, made from the
// contents template, which the user may reformat, extend, print and export. Nothing of it
// is saved.
class TformContentList : public QDialog
{
    Q_OBJECT

public:
    explicit TformContentList(QWidget* parent = nullptr);

    // Opens the contents template and fills it from node (none: the bare template). False,
    // after naming the template in a message, when it cannot be opened.
    bool LoadContents(const QTreeWidgetItem* node, bool complete);
    static QString TemplatePath();

    void cellContentListMouseLClick(int col, int row, int upDown);
    void cellContentListMenuStart(int col, int row, int area);
    void cellContentListMenuCommand(int col, int row, int id);
    void Combo_FontNameChange();
    void Combo_FontSizeChange();
    void TB_FontStyleBoldClick();
    void TB_BackColorClick();
    void toolbtnCellWrapClick();
    void TB_FontAlignLeftClick();
    void btnPrintClick();
    void btnPreviewClick();
    void btnExportExcelClick();

    TCell* cellContentList = nullptr;
    QToolBar* tlbCellFormat = nullptr;
    QComboBox* Combo_FontName = nullptr;
    QComboBox* Combo_FontSize = nullptr;
    QAction* TB_FontStyleBold = nullptr;
    QAction* TB_FontStyleItalic = nullptr;
    QAction* TB_FontStyleUnderline = nullptr;
    QAction* TB_BackColor = nullptr;
    QAction* toolbtnCellWrap = nullptr;
    QAction* TB_FontAlignLeft = nullptr;
    QAction* TB_FontAlignBet1 = nullptr;
    QAction* TB_FontAlignRight = nullptr;
    QAction* TB_FontAligntop = nullptr;
    QAction* TB_FontAlignBet2 = nullptr;
    QAction* TB_FontAlignbottom = nullptr;
    QAction* btnExportExcel = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void createToolBar();
    // Applies fn(col, row) to every selected cell of the current sheet, then redraws.
    template <typename Fn>
    void forSelection(Fn&& fn);
};
