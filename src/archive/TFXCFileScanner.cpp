/*
 * Finds the disk files and folders that a mask names. Each folder is listed sorted by name, its
 * files taken first and then its subfolders entered depth first. A relative mask is expanded under
 * the start folder. An absolute mask without wildcards that names a regular file is taken without
 * listing anything. A folder matched with the directory attribute set is taken with everything
 * below it, while recursion carries the mask into the other subfolders. Exclusions are checked for
 * every path taken and every folder entered, and results gather in `found`, which each scan clears
 * first.
 */
#include "archive/TFXCFileScanner.h"

#include "archive/FXCMask.h"
#include "archive/FXCNames.h"
#include "archive/FXCRecords.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool hasWildcards(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

struct Listing
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// The folder's items in name order, as the Windows search lists them; links to folders are
// not entered, so a link cycle cannot run away.
Listing list(const std::string& folder)
{
    Listing out;
    std::error_code ec;
    // An error opening or reading the folder ends the listing quietly with what was gathered.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        // is_regular_file follows the link, so a link to a file counts as a file, while links to
        // folders and broken links are skipped.
        if (it->is_symlink(sec)) {
            if (it->is_regular_file(sec))
                out.files.push_back(name);
        } else if (it->is_directory(sec)) {
            out.folders.push_back(name);
        } else if (it->is_regular_file(sec)) {
            out.files.push_back(name);
        }
    }
    // This is byte order, so upper-case names sort before lower-case ones.
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.folders.begin(), out.folders.end());
    return out;
}

int fileAttributes(const std::string& path)
{
    struct stat st = {};
    // A file is read-only when no one has write permission; a file that stat cannot read counts as
    // writable.
    const bool readOnly = ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    return FXC::AttrArchive | (readOnly ? FXC::AttrReadOnly : 0);
}

} // namespace

TFXCFileScanner::TFXCFileScanner(int attr, bool rec, std::vector<std::string> excl)
    : searchAttr(attr), recurse(rec), exclusions(std::move(excl))
{
}

std::vector<TFXCFileScanner::Found> TFXCFileScanner::scan(const std::string& folder,
                                                          const std::string& mask)
{
    found.clear();
    AddFilesUnder(folder, FXCNames::withSlashes(mask), recurse);
    return found;
}

void TFXCFileScanner::AddFilesUnder(const std::string& folder, const std::string& mask, bool rec)
{
    if (mask.empty())
        return;
    const bool relative = mask.front() != '/';
    const std::string fullMask = relative ? FXCNames::ExpandPathUnder(folder, mask) : mask;
    const std::string maskFolder = FXCNames::folderPart(fullMask);
    const std::string maskName = FXCNames::fileNamePart(fullMask);
    // A wildcard-free path that is not a regular file, such as a folder, falls through to listing.
    if (!relative && !hasWildcards(fullMask)) {
        std::error_code ec;
        if (fs::is_regular_file(fullMask, ec)) {
            ConsiderFoundFile(fullMask, false);
            return;
        }
    }
    const Listing items = list(maskFolder);
    // The directory bit is dropped for files; a file is taken when it has any of the remaining
    // attributes asked for.
    const int fileAttr = searchAttr & ~FXC::AttrDirectory;
    // Every file carries the archive bit: asking for it needs no look at the file.
    const bool anyFile = (fileAttr & FXC::AttrArchive) != 0;
    for (const std::string& name : items.files) {
        const std::string path = maskFolder + name;
        if (FXCMask::IsInternalFileMatchMask(name, maskName) &&
            (anyFile || (fileAttributes(path) & fileAttr) != 0))
            ConsiderFoundFile(path, false);
    }
    if ((searchAttr & FXC::AttrDirectory) == 0 && !rec)
        return;
    for (const std::string& name : items.folders) {
        const std::string path = maskFolder + name;
        if (IsExcluded(path))
            continue;
        // A second try with a dot appended lets a folder name without a dot meet a mask that needs
        // one, such as T against T.*.
        const bool named =
            FXCMask::MatchesMask(name, maskName) || FXCMask::MatchesMask(name + ".", maskName);
        if ((searchAttr & FXC::AttrDirectory) != 0 && named) {
            // ConsiderFoundFile returns false for an excluded folder, so nothing below it is
            // searched.
            if (ConsiderFoundFile(path, true))
                AddFilesUnder(path, "*.*", true);
        } else if (rec) {
            if (mask.find('/') == std::string::npos)
                AddFilesUnder(path, mask, rec);
            else if (hasWildcards(maskName))
                AddFilesUnder(path, maskName, rec);
        }
    }
}

bool TFXCFileScanner::IsExcluded(const std::string& path) const
{
    return std::any_of(exclusions.begin(), exclusions.end(), [&](const std::string& mask) {
        return IsExternalFileMatchMask(path, mask);
    });
}

bool TFXCFileScanner::IsExternalFileMatchMask(const std::string& path,
                                              const std::string& mask) const
{
    // An empty mask excludes nothing and "*.*" excludes everything. A mask with a slash is tested
    // against the whole path, with exact equality as a second try, and otherwise only the file
    // name is tested.
    if (mask.empty())
        return false;
    if (mask == "*.*")
        return true;
    if (mask.find('/') != std::string::npos)
        return FXCMask::MatchesMask(path, mask) || path == mask;
    return FXCMask::MatchesMask(FXCNames::fileNamePart(path), mask);
}

bool TFXCFileScanner::ConsiderFoundFile(const std::string& path, bool isFolder)
{
    if (IsExcluded(path))
        return false;
    found.push_back(Found{path, isFolder});
    return true;
}
