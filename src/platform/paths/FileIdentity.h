#pragma once

#include <QString>
#include <cstddef>
#include <functional>

// What a file was when this program last wrote or read it: size, modification time and a
// hash of its content. Two identities are equal only when all three are.
class FileIdentity
{
public:
    // The identity of path now; empty (IsValid false) when it cannot be read.
    static FileIdentity Of(const QString& path);
    // The identity of the regular file open as fd, read from where it stands to its end;
    // each piece read is handed to sink too, and reading stops with an empty identity when
    // sink returns false. A copy made through sink takes the identity in the same pass.
    static FileIdentity Read(int fd,
                             const std::function<bool(const char* data, size_t size)>& sink = {});
    // An identity whose parts were taken elsewhere (mtime in nanoseconds since the epoch,
    // hash as ContentHash gives it).
    static FileIdentity Known(qint64 size, qint64 mtimeNs, const QString& hash);
    // An identity no file has: the file it stands for is not known to be anywhere, so any file
    // at its path is another.
    static FileIdentity NoFile();
    // The text form kept in settings ("size:mtime-ns:hash"); an unreadable text gives an
    // empty identity.
    static FileIdentity FromText(const QString& text);
    QString ToText() const;

    bool IsValid() const { return !hash.isEmpty(); }
    bool SameContent(const FileIdentity& other) const
    {
        return IsValid() && size == other.size && hash == other.hash;
    }
    bool operator==(const FileIdentity& other) const
    {
        return SameContent(other) && mtime == other.mtime;
    }
    // Whether path has this size and modification time now; its content is not read.
    bool MatchesStat(const QString& path) const;
    qint64 Size() const { return size; }
    // Nanoseconds since the epoch.
    qint64 ModifiedNs() const { return mtime; }

private:
    qint64 size = -1;
    qint64 mtime = 0;
    QString hash;
};
