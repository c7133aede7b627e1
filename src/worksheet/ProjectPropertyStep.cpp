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
    if (!project)
        return nullptr;
    const std::optional<QString> before = LineOf(*project, name);
    project->SetProperty(name, value);
    project->SetModified(true);
    Publish(*project);
    return std::unique_ptr<ProjectPropertyStep>(
        new ProjectPropertyStep(window, name, before, LineOf(*project, name)));
}

ProjectPropertyStep::ProjectPropertyStep(TformDocument& window, const QString& name,
                                         const std::optional<QString>& before,
                                         const std::optional<QString>& after)
    : QUndoCommand(QStringLiteral("工程属性")), window(&window), name(name), before(before),
      after(after)
{
}

std::optional<QString> ProjectPropertyStep::LineOf(const ProjectFile& project, const QString& name)
{
    const NameValueList lines(project.Properties());
    const int index = lines.indexOf(name);
    return index < 0 ? std::nullopt : std::optional<QString>(lines.lines()[index]);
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

void ProjectPropertyStep::Put(const std::optional<QString>& expected,
                              const std::optional<QString>& line)
{
    ProjectFile* project = window ? window->project : nullptr;
    if (!project || LineOf(*project, name) != expected || expected == line)
        return;
    QStringList lines = project->Properties();
    const int index = NameValueList(lines).indexOf(name);
    if (!line)
        lines.removeAt(index);
    else if (index < 0)
        lines.append(*line);
    else
        lines[index] = *line;
    project->SetProperties(lines);
    project->SetModified(true);
    Publish(*project, window);
}

void ProjectPropertyStep::Publish(ProjectFile& project, const TformDocument* skipped)
{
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
