#include "worksheet/SavedWorksheetFile.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

SavedWorksheetFile::~SavedWorksheetFile()
{
    Drop();
}

void SavedWorksheetFile::Saved(const QString& file, bool verdict)
{
    Drop();
    path = file;
    jj = verdict;
}

bool SavedWorksheetFile::KeepAside()
{
    if (Overwritten() || path.isEmpty() || !QFileInfo::exists(path))
        return true;
    // Saves replace the file whole: a second name keeps the old content.
    const QString name = FileReplace::TempName(QFileInfo(path).absolutePath());
    if (!name.isEmpty() &&
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0) {
        aside = name;
        return true;
    }
    // Where the folder takes no links, a copy; errno is then the copy's.
    aside = FileReplace::CopyBeside(path, path);
    return !aside.isEmpty();
}

bool SavedWorksheetFile::PutBack()
{
    if (!Overwritten())
        return true;
    if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    aside.clear();
    FileReplace::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

void SavedWorksheetFile::Drop()
{
    if (Overwritten())
        QFile::remove(aside);
    aside.clear();
}
