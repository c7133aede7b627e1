#pragma once

#include "platform/cellview/CellSourceStep.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ProjectFile;
class TformDocument;

// A project property given a cell's value (the property question of the edit rules): the
// project takes it, writes its properties, and every open worksheet of the project shows
// it. The step joins the edit's undo step in the window where it was asked: its undo gives
// the property back its line as it was, the same way, and its redo the new one again, each
// only while the project holds the line the other left, as its revision tells
// (ProjectFile::PropertyRevision): a property written since by other means, even back to
// the old value, keeps what was written. That window's cells that show the property decide
// from the same revision (CellSourceStep): they get back exactly what they held when the
// property is put, and show the project's value when it is not.
class ProjectPropertyStep : public CellSourceStep
{
public:
    // Sets the property in the window's project; the step that takes it back, or null when
    // the window has no project.
    static std::unique_ptr<ProjectPropertyStep> Apply(TformDocument& window, const QString& name,
                                                      const QString& value);

    void undo() override;
    void redo() override;
    QString SourceName() const override { return name; }
    bool SourceAsFound() const override;

private:
    // The property's line (none when the project has none) and its revision.
    struct State
    {
        std::optional<QString> line;
        quint64 revision = 0;
    };

    ProjectPropertyStep(TformDocument& window, const QString& name, const State& before,
                        const State& after);
    static State StateOf(const ProjectFile& project, const QString& name);
    ProjectFile* Project() const;
    // Puts to in place of from when the project holds from, then writes the properties and
    // refreshes the other open worksheets.
    void Put(const State& from, const State& to);
    // Writes the properties and refreshes every open worksheet of the project but skipped,
    // with the progress in the status bar.
    static void Publish(ProjectFile& project, const TformDocument* skipped = nullptr);

    QPointer<TformDocument> window;
    QString name;
    State before;
    State after;
};
