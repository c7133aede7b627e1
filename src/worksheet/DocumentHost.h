#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class ProjectFile;
class QWidget;
class TCell;

// What the worksheet commands need of the window that shows the worksheet: its control,
// its mode and the program's edit mode, its modified mark, its record in the project
// table, and the steps the window runs after the worksheet changed.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    virtual TCell* HostCell() const = 0;
    // 1 edit, 2 template preview, 3 worksheet preview.
    virtual std::uint8_t HostMode() const = 0;
    // The main window's "完全编辑" is checked.
    virtual bool HostFullEdit() const = 0;
    virtual void SetModified(bool flag) = 0;
    // A field of the worksheet's record in the project table; empty when the record or
    // the table cannot be read.
    virtual std::optional<double> RecordKey(const QString& field) const = 0;
    virtual void RefreshPropertyCells() = 0;
    // Sheets, rows or columns went or came back: the worksheet's verdict follows.
    virtual void SheetsChanged() = 0;
    // Judges a value written by a command, without asking.
    virtual void JudgeSilently(int col, int row, int sheet, const QString& text) = 0;
    // The text appended to the current cell through the edit rules, as a paste is.
    virtual void AppendText(const QString& text) = 0;
    virtual QWidget* DialogParent() = 0;
    // The project and the worksheet's Pt that its cells' drawing files are named by; none
    // for a worksheet outside a project.
    virtual const ProjectFile* HostProject() const { return nullptr; }
    virtual double HostPt() const { return 0; }
};
