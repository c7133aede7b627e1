/*
 * Makes one project property change undoable. Apply sets the value, saves the properties,
 * refreshes the project's open worksheets, and returns a step holding the property's line and
 * revision before and after the change. Undo and redo put a recorded state back only while the
 * project still shows the revision they expect, so a step acts only if no other edit changed that
 * property's revision. Project is null when the step's window pointer is null.
 */
#include "worksheet/ProjectPropertyStep.h"

#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/NameValueList.h"
#include "core/ProjectFile.h"
#include "worksheet/TformDocument.h"

std::unique_ptr<ProjectPropertyStep>
ProjectPropertyStep::Apply(TformDocument& window, const QString& name, const QString& value)
{
    ProjectFile* project = window.project;
    // Without a project, nothing is written and no step is returned.
    if (!project)
        return nullptr;
    // Both states are captured around SetProperty, so the step can later tell its own revision
    // apart from a later edit.
    const State before = StateOf(*project, name);
    project->SetProperty(name, value);
    project->SetModified(true);
    Publish(*project);
    return std::unique_ptr<ProjectPropertyStep>(
        new ProjectPropertyStep(window, name, before, StateOf(*project, name)));
}

ProjectPropertyStep::ProjectPropertyStep(TformDocument& window, const QString& name,
                                         const State& before, const State& after)
    : CellSourceStep(QStringLiteral("工程属性")), window(&window), name(name), before(before),
      after(after)
{
}

ProjectPropertyStep::State ProjectPropertyStep::StateOf(const ProjectFile& project,
                                                        const QString& name)
{
    const NameValueList lines(project.Properties());
    const int index = lines.indexOf(name);
    // A property missing from the list is kept as nullopt, so undoing its creation hands
    // PutPropertyLine no line.
    return {index < 0 ? std::nullopt : std::optional<QString>(lines.lines()[index]),
            project.PropertyRevision(name)};
}

ProjectFile* ProjectPropertyStep::Project() const
{
    return window ? window->project : nullptr;
}

bool ProjectPropertyStep::SourceAsFound() const
{
    const ProjectFile* project = Project();
    return project && project->PropertyRevision(name) == before.revision;
}

void ProjectPropertyStep::undo()
{
    Put(after, before);
}

void ProjectPropertyStep::redo()
{
    // The first redo, as the step joins the history, finds it done.
    Put(before, after);
}

void ProjectPropertyStep::Put(const State& from, const State& to)
{
    ProjectFile* project = Project();
    // Nothing happens when the step left the revision unchanged, or when the current revision is
    // not the expected one. For example, after undo restores revision r0, redo checks for r0
    // before putting r1 back.
    if (!project || from.revision == to.revision ||
        project->PropertyRevision(name) != from.revision)
        return;
    project->PutPropertyLine(name, to.line, to.revision);
    project->SetModified(true);
    // Unlike the call in Apply, this call passes the step's window as the one to skip.
    Publish(*project, window);
}

void ProjectPropertyStep::Publish(ProjectFile& project, const TformDocument* skipped)
{
    // A failed write is reported, but the worksheets are still refreshed.
    if (!project.WriteProperties())
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("保存工程属性失败。"),
                       MessageKind::Error, MessageButton::OK, project.ErrorText());
    const auto& documents = project.Documents();
    const int n = int(documents.size());
    for (int i = 0; i < n; ++i) {
        auto* document = qobject_cast<TformDocument*>(documents[i].data());
        if (!document || document == skipped)
            continue;
        MainWindowHost::current().SetStatus(QStringLiteral("正在更新工作表 ") + document->title,
                                            (i + 1) * 100 / n);
        document->RefreshPropertyCells();
    }
    MainWindowHost::current().SetStatus(QStringLiteral("更新所有工作表完成，共更新") +
                                            QString::number(n) + QStringLiteral("篇工作表。"),
                                        0);
}
