/*
 * Owns the open projects in a list, along with the row of buttons for open document windows, the
 * reference contents read from and saved to the settings file, and the auto-save timer. AddProject
 * hooks each project's auto-save events to this object's signals. RemoveProject and the destructor
 * take a project out of the list before ProjectClosing is sent. Buttons are guarded pointers, and
 * LayoutDocButtons drops any whose widget is gone before placing the rest. Each timer tick goes to
 * OnAutoSaveTimer, which picks what to save by the auto-save mode setting.
 */
#include "core/CenterController.h"
#include "platform/paths/PathUtil.h"

#include "core/DhSpeedButton.h"
#include "core/MainWindowHost.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/TformWithButton.h"
#include "platform/settings/IniFile.h"

#include <QFontMetrics>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace {

// A caption wider than this many pixels gets this fixed width, and its text is cut by CutCaption
// with maxCaptionBytes as the limit.
constexpr int maxButtonWidth = 160;
constexpr int maxCaptionBytes = 18;
// A tick that finds a save of the same project under way tries again after this.
constexpr int autoSaveRetryMs = 1000;

} // namespace

CenterController::CenterController()
{
    Settings settings;
    refContents = settings.ini().readSectionValues(QString::fromUtf8(SettingKeys::RefContents));
    connect(this, &CenterController::AutoSavesEnded, this,
            [] { MainWindowHost::current().SetStatus(QStringLiteral("自动保存完成。"), 0); });
}

CenterController::~CenterController()
{
    Settings settings;
    // The lines are written back only when the setting asks. Each line is split at its first '=',
    // so "a=b=c" gives name "a" and value "b=c".
    if (settings.read(SettingKeys::SaveCellRefFields)) {
        std::vector<std::pair<QString, QString>> entries;
        QStringList written;
        for (const QString& line : std::as_const(refContents)) {
            const QString name = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.section(QLatin1Char('='), 1);
            // One line the file cannot hold must not cost the others.
            if (name.isEmpty() || written.contains(name, Qt::CaseInsensitive) ||
                !IniFile::isValidKeyName(name) || !IniFile::isValidValue(value))
                continue;
            // Names compare without letter case, so of "Key" and "key" only the first line is
            // kept.
            written << name;
            entries.emplace_back(name, value);
        }
        settings.ini().replaceSection(QString::fromUtf8(SettingKeys::RefContents), entries);
    }
    autoSaveTimer.reset();
    while (!projects.empty()) {
        // Each project leaves the list before ProjectClosing is sent, and it is deleted when this
        // pointer goes out of scope at the end of the loop body.
        const std::unique_ptr<ProjectFile> project = std::move(projects.front());
        projects.erase(projects.begin());
        emit ProjectClosing(project.get());
    }
}

int CenterController::SaveAll(bool autoSave)
{
    const int n = ProjectCount();
    // The loop also stops if the list has become shorter than at the start. n stays the starting
    // count, so with three projects the status shows 0, 33 and 66.
    for (int i = 0; i < n && i < ProjectCount(); ++i) {
        ProjectFile* project = projects[size_t(i)].get();
        MainWindowHost::current().SetStatus(
            QStringLiteral("正在自动保存工程\"%1\"").arg(project->GetFileName()), i * 100 / n);
        const int result = autoSave ? project->StartAutoSave() : project->Save(false);
        // A project with nothing to write does not stop the others; a cancel or a failure
        // leaves the project modified and does.
        if (result < 1 && (project->IsModified() || project->LastSaveFailed()))
            return result;
    }
    // The working copies are written on worker threads; the last to end reports.
    if (!AnyAutoSaving())
        emit AutoSavesEnded();
    return 1;
}

bool CenterController::AnyAutoSaving() const
{
    return std::any_of(projects.begin(), projects.end(),
                       [](const auto& project) { return project->IsAutoSaving(); });
}

int CenterController::CloseAll()
{
    while (!projects.empty()) {
        // The loop always asks the front project, so it moves on only as projects leave the list.
        // A result of 0 or less stops there, with the remaining projects still open.
        const int result = projects.front()->Close();
        if (result <= 0)
            return result;
    }
    return 1;
}

ProjectFile* CenterController::AddProject(std::unique_ptr<ProjectFile> project)
{
    // The Ended case sends AutoSavesEnded only once no project is still auto-saving, so several
    // parallel saves give a single signal.
    project->SetAutoSaveListener([this](ProjectFile::AutoSaveEvent event) {
        switch (event) {
        case ProjectFile::AutoSaveEvent::WaitStarted:
            emit WaitingForAutoSave(true);
            break;
        case ProjectFile::AutoSaveEvent::WaitEnded:
            emit WaitingForAutoSave(false);
            break;
        case ProjectFile::AutoSaveEvent::Ended:
            if (!AnyAutoSaving())
                emit AutoSavesEnded();
            break;
        }
    });
    projects.push_back(std::move(project));
    return projects.back().get();
}

int CenterController::IndexOfProject(const QString& fileName) const
{
    // Any name of the file finds it: a link names the file it points to.
    const QString real = fileName.isEmpty() ? fileName : PathUtil::realPath(fileName);
    for (size_t i = 0; i < projects.size(); ++i) {
        const QString name = projects[i]->GetFileName();
        if (name == fileName || name == real)
            return int(i);
    }
    return -1;
}

ProjectFile* CenterController::GetProject(int index) const
{
    if (index < 0 || index >= ProjectCount())
        return nullptr;
    return projects[size_t(index)].get();
}

ProjectFile* CenterController::ActiveProject() const
{
    if (!pageControl)
        return nullptr;
    // The tab index is used as the project index, so the tabs must stay in the list's order. No
    // current tab (-1) gives null.
    return GetProject(pageControl->currentIndex());
}

void CenterController::RemoveProject(const QString& fileName)
{
    const int index = IndexOfProject(fileName);
    if (index >= 0) {
        // Out of the list first: the destructor may close windows that look the project up.
        std::unique_ptr<ProjectFile> project = std::move(projects[size_t(index)]);
        projects.erase(projects.begin() + index);
        emit ProjectClosing(project.get());
        project.reset();
    }
    // This runs even when no project matched, so the bar is still laid out and a button pressed.
    LayoutDocButtons();
    if (docButtons.empty())
        return;
    const bool anyDown = std::any_of(docButtons.begin(), docButtons.end(), [](const auto& button) {
        return button && button->isChecked();
    });
    // When no button is pressed, the first one shows its document and becomes pressed, so one
    // window stays active.
    if (!anyDown && docButtons.front()) {
        if (docButtons.front()->window)
            docButtons.front()->window->ShowDocument();
        docButtons.front()->setChecked(true);
    }
}

void CenterController::AddDocButton(TformWithButton* window)
{
    QWidget* panel = MainWindowHost::current().DocButtonPanel();
    if (!window || !panel)
        return;
    auto* button = new DhSpeedButton(panel, window->IsWorksheet(), window);
    button->setChecked(false);
    window->docButton = button;
    docButtons.emplace_back(button);
    LayoutDocButtons();
}

void CenterController::RemoveDocButton(DhSpeedButton* button)
{
    const auto it = std::find(docButtons.begin(), docButtons.end(), button);
    if (it == docButtons.end())
        return;
    const int index = int(it - docButtons.begin());
    docButtons.erase(it);
    if (QMenu* menu = MainWindowHost::current().DocButtonMenu()) {
        // The menu's Tag holds a button index. Indexes after the removed button shift down by one
        // to keep pointing at the same button: with Tag 3 and button 1 removed, Tag becomes 2.
        const int tag = menu->property("Tag").toInt();
        if (tag > index)
            menu->setProperty("Tag", tag - 1);
    }
    LayoutDocButtons();
}

void CenterController::LayoutDocButtons()
{
    // Buttons whose windows went without their close handling leave the row.
    docButtons.erase(std::remove_if(docButtons.begin(), docButtons.end(),
                                    [](const auto& button) { return button.isNull(); }),
                     docButtons.end());
    QWidget* panel = MainWindowHost::current().DocButtonPanel();
    if (!panel)
        return;
    const QFontMetrics metrics(panel->font());
    int x = 1;
    for (size_t i = 0; i < docButtons.size(); ++i) {
        DhSpeedButton* button = docButtons[i];
        const QString caption = button->window ? button->window->windowTitle() : button->text();
        const int w = metrics.horizontalAdvance(caption);
        // Width is the caption's pixel width plus 38. A 100-pixel caption gives 138, while a
        // 200-pixel one is held to 160 with a cut caption.
        int width = w + 38;
        if (w > maxButtonWidth) {
            width = maxButtonWidth;
            button->setText(DhSpeedButton::CutCaption(caption, maxCaptionBytes));
        } else {
            button->setText(caption);
        }
        button->setParent(panel);
        button->setGeometry(x, 1, width, 22);
        button->Tag = int(i);
        button->show();
        x += width + 1;
    }
    // The panel is as wide as the row: every button plus a one-pixel gap after it, starting from x
    // = 1.
    panel->setFixedWidth(x);
}

TformWithButton* CenterController::FindDocument(const QString& fileName,
                                                const QString& ptText) const
{
    bool ok = false;
    // ptText must parse as a number, and it is compared exactly as a double with the window's pt.
    const double key = ptText.toDouble(&ok);
    if (!ok)
        return nullptr;
    for (const auto& button : docButtons) {
        if (!button || !button->window || !button->window->project)
            continue;
        if (button->window->project->GetFileName() == fileName && button->window->pt == key)
            return button->window;
    }
    return nullptr;
}

TformWithButton* CenterController::GetButtonDocument(unsigned index) const
{
    DhSpeedButton* button = DocButton(int(index));
    return button ? button->document() : nullptr;
}

TformWithButton* CenterController::GetButtonForm(unsigned index) const
{
    DhSpeedButton* button = DocButton(int(index));
    return button ? button->window.data() : nullptr;
}

DhSpeedButton* CenterController::DocButton(int index) const
{
    if (index < 0 || index >= int(docButtons.size()))
        return nullptr;
    return docButtons[size_t(index)];
}

void CenterController::SetupAutoSave()
{
    // Any old timer is dropped first, so calling this again applies a new interval, or turns
    // auto-save off.
    autoSaveTimer.reset();
    Settings settings;
    if (!settings.read(SettingKeys::UseAutoSave))
        return;
    autoSaveTimer = std::make_unique<QTimer>();
    autoSaveTimer->setInterval(settings.read(SettingKeys::AutoSaveInterval) * 60000);
    connect(autoSaveTimer.get(), &QTimer::timeout, this, &CenterController::OnAutoSaveTimer);
    autoSaveTimer->start();
}

void CenterController::OnAutoSaveTimer()
{
    Settings settings;
    // The setting is read again at each tick, so turning auto-save off stops saves even while the
    // timer still runs.
    if (!settings.read(SettingKeys::UseAutoSave))
        return;
    // A question box of a save or another long step serves events; an auto-save does not
    // start inside it but comes later.
    const bool busy = MainWindowHost::current().LongStepRunning() ||
                      std::any_of(projects.begin(), projects.end(),
                                  [](const auto& project) { return project->IsSaving(); });
    if (busy) {
        // This is a single retry after a second, not a restart of the timer, so the regular ticks
        // go on as well.
        QTimer::singleShot(autoSaveRetryMs, this, &CenterController::OnAutoSaveTimer);
        return;
    }
    // Mode 0 saves every project, 1 only the active tab's project, and 2 only the active document
    // window. Any other value does nothing.
    switch (settings.read(SettingKeys::AutoSaveMode)) {
    case 0:
        SaveAll(true);
        break;
    case 1:
        if (ProjectFile* project = ActiveProject())
            project->StartAutoSave();
        break;
    case 2: {
        auto* window =
            qobject_cast<TformWithButton*>(MainWindowHost::current().ActiveDocumentWindow());
        // A preview in front has nothing to save, and a timer asks nothing.
        if (window && window->IsEditing())
            window->docSaveActionExecute(this);
        break;
    }
    default:
        break;
    }
}
