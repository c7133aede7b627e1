#pragma once

#include <string>

// Writes below one base folder only: every folder is entered without following symbolic
// links (FXCTargetFile makes the files in them fresh, never through a link).
class FXCSafeFolder
{
public:
    // Creates the base folder when it is missing; native 20, with the errno, when that fails.
    explicit FXCSafeFolder(const std::string& base);
    ~FXCSafeFolder();
    FXCSafeFolder(const FXCSafeFolder&) = delete;
    FXCSafeFolder& operator=(const FXCSafeFolder&) = delete;

    // The base folder as given.
    const std::string& path() const { return basePath; }
    // Creates the folders of `relativeFolder` ("a/b/") with their missing parents and
    // returns a descriptor of the last one (the caller closes it), or -1 (errno set).
    int createFolders(const std::string& relativeFolder) const;
    // A descriptor of the existing folder `relativeFolder` below `baseFd`, entered without
    // following links and without making any (the caller closes it); -1 when it is missing.
    static int openFolders(int baseFd, const std::string& relativeFolder);
    static void removeFile(int dirFd, const std::string& name);

private:
    std::string basePath;
    int baseFd = -1;
};
