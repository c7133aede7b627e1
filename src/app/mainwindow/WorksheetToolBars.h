#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class CellDocument;
class QAction;
class TformMain;
class WorksheetCommands;
class WorksheetTarget;

// Wires the main window's cell tool bars, zoom commands and edit-mode items to the worksheet
// in front; with none there, the commands do nothing. Only the user's own changes of the
// controls act; the worksheet window may set them to show a cell.
class WorksheetToolBars : public QObject
{
public:
    explicit WorksheetToolBars(TformMain& main);

    // The worksheet window in front, or null.
    WorksheetTarget* CurrentWorksheet() const;
    // The line style of the border tool bar: 2 "细线" to 8 "点点划线".
    int LineStyle() const;
    // 限制编辑 (full false) or 完全编辑 chosen by the user.
    void mnuLimitedEditClick(bool full);
    // The font, size, style, alignment and wrap of a cell in the tool bars.
    void ShowCellFont(const CellDocument& doc, int col, int row, int sheet) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void withCommands(const std::function<void(WorksheetCommands&)>& command);
    void wireCellFormat();
    void wireCellBorder();
    void wireCellInput();
    void wireZoom();
    void wireEditMode();
    void drawLineClick(QAction* item, int index);
    void clearLineClick(QAction* item, int index);
    void applyAlignment();
    void setEditChecks(bool full);

    TformMain& main;
    QPointer<QObject> sizeEdit;
};
