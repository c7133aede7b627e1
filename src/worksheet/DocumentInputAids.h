#pragma once

#include "worksheet/CellEditRules.h"
#include "worksheet/DatePopup.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>
#include <set>
#include <tuple>

class QAction;
class QPushButton;
class TformDocument;

// The input rules and aids of a worksheet window's cells: finishing an edit, picking from a
// drop-down list, deleting contents, pasting, and what a newly selected cell offers (check
// boxes driving other cells, merged drop-down items, the date calendar, the remark and
// sample buttons).
class DocumentInputAids : public QObject
{
    Q_OBJECT

public:
    explicit DocumentInputAids(TformDocument* window);

    void docCellEditFinish(QString& text, int& approve);
    void docCellDropCellSelected(int col, int row);
    void docCellAllowDelCell(int col, int row, int& approve);
    void docCellAllowClearCell(int col, int row, int& approve);
    void docCellSelChanged(int oldCol, int oldRow, int newCol, int newRow);
    // The user ticked or cleared a check box: its rules write the cells it drives.
    void docCellToggleCell(int col, int row);
    void calPickerClick(const QDate& date);
    // A text into the current cell through the edit rules, as one undo step.
    void PasteText(const QString& text, const QString& caption);
    // The remark and sample buttons' commands.
    void btnRemarksClick();
    void actCellSampleExecute();
    // "设置专用评语": one remark as a specific remark of every selected cell, which become
    // remark cells in the worksheet and in its library template.
    void actSetSpecRemarksExecute();

    DatePopup* calPicker = nullptr;
    QPushButton* btnRemarks = nullptr;
    QPushButton* btnCellSample = nullptr;
    QAction* actSetSpecRemarks = nullptr;

private:
    CellEditRules::Hooks makeHooks();
    bool Editing() const;
    void AskPropertyUpdate(int col, int row, int sheet, const QString& value);
    void LearnRemark(int col, int row, const QString& text);
    std::optional<double> RecordKey(const QString& field) const;
    // The library template's file of this worksheet; empty when there is none.
    QString TemplateFile(double originPt) const;
    // The calendar of a date cell, beside it.
    void ShowCalendar(int col, int row);
    // The date the calendar opens on: the cell's own, else the one last picked, else today.
    static QDate CalendarDate(const QString& cellText);
    void PlaceAtCorner(QPushButton* button, int col, int row);
    bool HasSamples(int sheet, int col, int row);
    // The remark and sample buttons at the cell's corner, when it has remarks or samples.
    void ShowCellButtons(int col, int row);

    TformDocument* window;
    CellEditRules rules;
    // The cell the calendar was opened for, as (sheet, col, row).
    std::tuple<int, int, int> calendarCell{-1, -1, -1};
    // Template cells with sample texts, as (sheet, col, row); read on first use.
    std::optional<std::set<std::tuple<int, int, int>>> sampleMarkers;
};
