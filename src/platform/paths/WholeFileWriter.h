#pragma once

#include <QByteArray>
#include <QString>

class WholeFileBatch;

// Writes a file whole or not at all: the bytes go to a temporary file beside it (unnamed
// where the file system allows, else named by FileReplace::TempName), are written, checked
// and synced once, and only then take its name; then the folder is synced, or left to the
// batch when one is given. A link is followed: the file it points to is replaced. On any
// failure the file stays as it was, byte for byte, and Error() and Reason() tell what the
// system said.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString& path, WholeFileBatch* batch = nullptr);
    // A write not committed is dropped.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Writes bytes to the temporary file and syncs it; the file itself is not touched yet.
    bool Write(const QByteArray& bytes);
    // The written bytes take the file's name.
    bool Commit();
    // Write, then Commit.
    bool Save(const QByteArray& bytes);

    // The system's error number of the step that failed; 0 while none did.
    int Error() const { return error; }
    // The system's text for it.
    QString Reason() const { return reason; }
    // Whether the disk or the quota is full.
    bool NoSpace() const;

private:
    bool Open();
    bool OpenNamed(int mode);
    bool TakeName();
    bool Fail();
    void Drop();

    QString path;
    WholeFileBatch* batch;
    // The file to replace, links followed, and its folder.
    QString target;
    QString folder;
    int fd = -1;
    // The temporary file's name; empty while it has none.
    QString temp;
    bool written = false;
    int error = 0;
    QString reason;
};
