#pragma once

#include <QString>

// The worksheet file as the clerk last saved it, while saves the clerk did not ask for (an
// auto-save) write over it: the first of them keeps the file aside in its folder under a
// temporary name, which no archive takes, so that a close without saving can put it back.
// The record's verdict of that save goes with it.
class SavedWorksheetFile
{
public:
    SavedWorksheetFile() = default;
    // Removes a file still kept aside.
    ~SavedWorksheetFile();
    SavedWorksheetFile(const SavedWorksheetFile&) = delete;
    SavedWorksheetFile& operator=(const SavedWorksheetFile&) = delete;

    // file holds what the clerk saved, or what was loaded, with the record's verdict.
    void Saved(const QString& file, bool verdict);
    // Before a save the clerk did not ask for: keeps the file aside unless it is kept
    // already. False when it could not be kept, with errno telling why.
    bool KeepAside();
    // A save has written over the file since the clerk saved it.
    bool Overwritten() const { return !aside.isEmpty(); }
    // Puts the kept file back over the file; false when it could not (it stays aside).
    bool PutBack();
    bool Jj() const { return jj; }

private:
    void Drop();

    QString path;
    QString aside;
    bool jj = true;
};
