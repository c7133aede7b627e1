#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the main window needs of the navigation window: the window to dock, and the
// commands that make or open a project on a new tab. The navigation window implements it
// and hands itself to the main window.
class ProjectNavigator
{
public:
    virtual ~ProjectNavigator() = default;

    // The dockable window ("formContent").
    virtual QWidget* window() = 0;
    // Run the new-project wizard, or open a project file; true when a project was made or
    // opened (an open project is only activated).
    virtual bool NewProject() = 0;
    virtual bool OpenProject(const QString& fileName) = 0;
    virtual int PageCount() const = 0;
    // Imports worksheets of another project file into the active project.
    virtual void ImportFromProject() = 0;
    // The caption of the active project's tab.
    virtual void SetActivePageCaption(const QString& caption) = 0;
    // Where the navigator's long commands report their progress (text, percent).
    using StatusSink = std::function<void(const QString& text, int progress)>;
    virtual void SetStatusSink(StatusSink sink) = 0;
};
