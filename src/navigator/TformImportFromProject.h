#pragma once

#include "core/NodeTree.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class CenterController;
class ProjectFile;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class Table;

// "导入工作表": the tree of another project with a tick box on every node, from which the
// ticked worksheets are imported into the active project.
class TformImportFromProject : public QDialog
{
    Q_OBJECT

public:
    using StatusSink = std::function<void(const QString& text, int progress)>;

    TformImportFromProject(const NodeTreeOptions& options, QWidget* parent = nullptr);
    ~TformImportFromProject() override;

    // The whole command on the active project: pick the file, tick, import, report.
    static void Execute(CenterController& controller, const NodeTreeOptions& options,
                        const StatusSink& status, QWidget* parent);

    // Prepares the dialog for the project file fileName; false when refused or failed (the
    // reason already shown). A project open in a tab is read where it is; another is
    // unpacked, after its password, into a private folder removed with the dialog.
    bool OpenSourceProject(const QString& fileName, CenterController& controller);
    // Ticked nodes in display order; only worksheets unless allKinds.
    std::vector<NodeRec> CollectCheckedSheets(bool allKinds) const;
    Table& SourceTable() { return *tbl1; }
    // The folder of the source's worksheet files.
    QString SourceFolder() const { return folder; }
    bool SourceExtracted() const { return sourceExtracted; }

    void chkShowTrashClick();

    QTreeWidget* tvProjectStructure = nullptr;
    QCheckBox* chkShowTrash = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    bool OpenClosedProject(const QString& fileName);
    // Whether the project file holds a node table (an entry "*.DB" at its top).
    static bool HasNodeTable(const QString& fileName);
    bool AskPassword(const ProjectFile& project);
    void BuildTree(int deletedMode);

    NodeTreeOptions options;
    std::unique_ptr<Table> tbl1;
    std::unique_ptr<ProjectFile> source;
    QString folder;
    bool sourceExtracted = false;
};
