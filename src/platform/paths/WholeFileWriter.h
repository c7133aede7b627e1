#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

// Writes a file whole or not at all: the bytes go to a temporary file beside it, are written,
// checked and synced, and only then take its name. On any failure the file stays as it was,
// byte for byte, and Error() and Reason() tell what the system said.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString& path);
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
    bool Fail(const QString& fallback);

    std::unique_ptr<QSaveFile> file;
    bool written = false;
    int error = 0;
    QString reason;
};
