#pragma once

#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include <memory>
#include <optional>

class ProjectFile;
class TformDocument;

// A project property given a cell's value (the property question of the edit rules): the
// project takes it, writes its properties, and every open worksheet of the project shows
// it. The step joins the edit's undo step in the window where it was asked: its undo gives
// the property back its line as it was, the same way, and its redo the new one again. That
// window's cells are left to the edit's step, which holds what the refresh wrote there: they
// get back exactly what they held. A property changed since by other means keeps that value.
class ProjectPropertyStep : public QUndoCommand
{
public:
    // Sets the property in the window's project; the step that takes it back, or null when
    // the window has no project.
    static std::unique_ptr<ProjectPropertyStep> Apply(TformDocument& window, const QString& name,
                                                      const QString& value);

    void undo() override;
    void redo() override;

private:
    ProjectPropertyStep(TformDocument& window, const QString& name,
                        const std::optional<QString>& before, const std::optional<QString>& after);
    // The project's line of the property, if it has one.
    static std::optional<QString> LineOf(const ProjectFile& project, const QString& name);
    // Puts line in place of the property's line (none: removes it) when the project holds
    // expected, then writes the properties and refreshes the open worksheets.
    void Put(const std::optional<QString>& expected, const std::optional<QString>& line);
    // Writes the properties and refreshes every open worksheet of the project but skipped,
    // with the progress in the status bar.
    static void Publish(ProjectFile& project, const TformDocument* skipped = nullptr);

    QPointer<TformDocument> window;
    QString name;
    std::optional<QString> before;
    std::optional<QString> after;
};
