#pragma once

#include "platform/paths/WholeFileWriter.h"

#include <QString>

// Copies a file as WholeFileWriter writes one: the source is read whole, its bytes are written
// beside the target, checked and synced, and only then take the target's name. On any
// failure the target stays as it was, byte for byte, and Error() and Reason() tell what the
// system said.
class CheckedCopy
{
public:
    // With a batch, the target's folder is synced when the batch is.
    CheckedCopy(const QString& source, const QString& target, WholeFileBatch* batch = nullptr);

    // Reads the source and writes its bytes beside the target; the target is not touched yet.
    bool Write();
    // The copy takes the target's name.
    bool Commit();
    // Write, then Commit.
    bool Run();

    // The system's error number of the step that failed; 0 while none did.
    int Error() const;
    // The system's text for it.
    QString Reason() const;
    // Whether the disk or the quota is full.
    bool NoSpace() const;

private:
    bool Fail(int number, const QString& text);

    QString source;
    WholeFileWriter writer;
    int readError = 0;
    QString readReason;
};
