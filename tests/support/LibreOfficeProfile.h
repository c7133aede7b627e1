#pragma once

#include <QString>

// A LibreOffice user profile kept in the build tree for later runs: LibreOffice spends
// seconds setting up a new one. The profiles of a kind form a pool, and each is held by one
// process at a time (two LibreOffice processes on one profile get in each other's way), so
// tests side by side take different ones.
class LibreOfficeProfile
{
public:
    // kind names the pool; settings are the <item> elements of registrymodifications.xcu a
    // new profile of the kind starts with.
    LibreOfficeProfile(const QString& kind, const QString& settings);
    ~LibreOfficeProfile();
    LibreOfficeProfile(const LibreOfficeProfile&) = delete;
    LibreOfficeProfile& operator=(const LibreOfficeProfile&) = delete;

    // The profile's folder, empty when none could be taken.
    QString folder() const { return path; }
    // soffice's argument that runs it with this profile.
    QString argument() const;
    // After a run of LibreOffice that went well: the profile is whole and kept for the next
    // run; without it, the next that takes the profile makes it anew.
    void keep() const;

private:
    bool take(int slot, bool wait);
    void prepare(const QString& settings) const;

    QString pool;
    QString path;
    int lock = -1;
};
