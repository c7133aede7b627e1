#pragma once

#include <QStringList>
#include <optional>

class ProjectFile;
class QWidget;

// The questions before a project opens: whether its file can be read, its project password,
// the conversion of the old format; and the two dialogs that describe a new project.
class ProjectOpenDialogs
{
public:
    explicit ProjectOpenDialogs(QWidget* parent) : parent(parent) {}

    // Reads the project file's properties, asks for its password and converts an old
    // format; false when it cannot open (after its message) or the clerk cancelled.
    bool Unlock(ProjectFile& project);

    // The new project's disciplines and property lines; nothing when cancelled.
    struct NewProject
    {
        int mask = 0;
        QStringList properties;
    };
    std::optional<NewProject> AskNew();

private:
    bool convertOldFormat(ProjectFile& project);

    QWidget* parent;
};
