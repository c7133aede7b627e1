#pragma once

#include <QString>

#include <functional>

class CellDocument;
class CellViewAccess;
class TCell;

// The user's commands on the sheets of a TCell's document: inserting, deleting, copying,
// appending from a file and renaming, each one undo step.
class CellSheetCommands
{
public:
    CellSheetCommands(TCell& cellView, CellViewAccess& viewAccess);

    // count new empty sheets before sheet; the first becomes current.
    void insert(int sheet, int count);
    void remove(int first, int count);
    void copy(int target, int source);
    // Appends the sheets of a file (count -1: all); 1 done. prepare finishes the new sheets
    // (from firstNew on) within the same step.
    int appendFromFile(const QString& path, const QString& password, int first, int count,
                       const std::function<void(int firstNew)>& prepare);
    void setLabel(int sheet, const QString& label);

private:
    TCell& view;
    CellViewAccess& access;
    CellDocument& doc;
};
