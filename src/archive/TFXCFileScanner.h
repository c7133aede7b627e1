#pragma once

#include <string>
#include <vector>

// Collects the disk files and folders that a mask names below a folder, with the Windows
// search rules the archive's callers rely on ("*.cll" also in subfolders, "T.*" also the
// folder T with everything below it).
class TFXCFileScanner
{
public:
    struct Found
    {
        std::string path; // full path
        bool isFolder = false;
    };

    // `exclusions`: masks and full paths that are never taken.
    TFXCFileScanner(int searchAttr, bool recurse, std::vector<std::string> exclusions);

    std::vector<Found> scan(const std::string& folder, const std::string& mask);

private:
    void AddFilesUnder(const std::string& folder, const std::string& mask, bool recurse);
    bool ConsiderFoundFile(const std::string& path, bool isFolder);
    bool IsExcluded(const std::string& path) const;
    bool IsExternalFileMatchMask(const std::string& path, const std::string& mask) const;

    int searchAttr;
    bool recurse;
    std::vector<std::string> exclusions;
    std::vector<Found> found;
};
