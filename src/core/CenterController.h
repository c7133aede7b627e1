#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>
#include <memory>
#include <vector>

class DhSpeedButton;
class ProjectFile;
class QTimer;
class TformWithButton;

// The one controller of the open projects (in the order of the navigator's tabs), the
// buttons of open document windows, the worksheet reference contents and auto-save.
class CenterController : public QObject
{
    Q_OBJECT

public:
    CenterController();
    ~CenterController() override;

    // 1 all saved (auto: all auto-saves started); else the result of the project that was
    // cancelled or failed.
    int SaveAll(bool autoSave);
    // 1 all closed; else the result (0 or less) of the project that refused.
    int CloseAll();
    ProjectFile* AddProject(std::unique_ptr<ProjectFile> project);
    int IndexOfProject(const QString& fileName) const;
    ProjectFile* GetProject(int index) const;
    int ProjectCount() const { return int(projects.size()); }
    // Removes and deletes the first project with that file path.
    void RemoveProject(const QString& fileName);

    // The navigator's tabs: the active tab names the active project.
    void SetPageControl(QTabWidget* pageControl) { this->pageControl = pageControl; }
    ProjectFile* ActiveProject() const;

    void AddDocButton(TformWithButton* window);
    // Takes a button out of the bar (its window is closing) and lays out the rest.
    void RemoveDocButton(DhSpeedButton* button);
    void LayoutDocButtons();
    TformWithButton* FindDocument(const QString& fileName, const QString& ptText) const;
    TformWithButton* GetButtonDocument(unsigned index) const;
    TformWithButton* GetButtonForm(unsigned index) const;
    int DocButtonCount() const { return int(docButtons.size()); }
    DhSpeedButton* DocButton(int index) const;

    void SetupAutoSave();
    QTimer* AutoSaveTimer() const { return autoSaveTimer.get(); }
    void OnAutoSaveTimer();
    void NotifyActiveForm(QWidget*, bool) {}
    bool AnyAutoSaving() const;

    QStringList refContents;

signals:
    // The window waits for an auto-save that runs on its worker thread, or no longer.
    void WaitingForAutoSave(bool waiting);
    // Every auto-save started has ended.
    void AutoSavesEnded();
    // The project is out of the list and about to be deleted.
    void ProjectClosing(ProjectFile* project);

private:
    std::vector<std::unique_ptr<ProjectFile>> projects;
    std::vector<QPointer<DhSpeedButton>> docButtons;
    std::unique_ptr<QTimer> autoSaveTimer;
    QPointer<QTabWidget> pageControl;
};
