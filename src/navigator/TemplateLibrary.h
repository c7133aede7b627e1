#pragma once

#include "core/NodeTree.h"

#include <QString>
#include <initializer_list>
#include <optional>

class ProjectFile;
class QTreeWidget;
class QTreeWidgetItem;
class Table;
struct ExchangeContent;

// The template library (TemplateLibraryFolder), changed from a template node (or folder) of
// a project: copy a template and start the template editor, delete a template the user
// added, export a template to a ".kwm" file and import one, over a template or as a new
// one. The library table, its mirror (the empty project table new projects copy) and the
// project table change together or not at all.
//
// A template node's OriginPt is the key of its library record; its Pt is its own key in
// the project.
class TemplateLibrary
{
public:
    TemplateLibrary(ProjectFile& project, QTreeWidget* tree, const QString& libraryDir,
                    const NodeTreeOptions& options);

    // The key half-way between k and the key before (after) it in table: k * 0.5 (k + 0.5)
    // when there is none. Kept to 14 significant digits; empty unless it lies strictly
    // between its neighbours (above 0 for the first) and no record of table or of alsoFree
    // has it.
    static std::optional<double> HalfwayKeyBefore(Table& table, double k,
                                                  std::initializer_list<Table*> alsoFree = {});
    static std::optional<double> HalfwayKeyAfter(Table& table, double k,
                                                 std::initializer_list<Table*> alsoFree = {});
    // A template the user added: its library record has no DirCode. A template without a
    // library record counts as one as well.
    static bool IsCustomTemplate(Table& library, double key);

    void EditTemplate(QTreeWidgetItem* node);
    void DeleteTemplate(QTreeWidgetItem* node);
    void ExportTemplate(QTreeWidgetItem* node);
    void ImportTemplate(QTreeWidgetItem* node);

    static QString NoRoomText();

private:
    struct NewTemplate
    {
        double libraryKey = 0;
        double projectKey = 0;
        double parent = 0;
        QString title;
        qint16 type = 2;
        bool jj = true;
        // A copy names its file in the mirror and project records too; an import only in
        // the library's.
        bool fileNameEverywhere = false;
    };
    // Adds the library file fileBase (already written), the library, mirror and project
    // records and the node in front of before (or last below parent); undoes all of it
    // and removes the file on failure.
    QTreeWidgetItem* AddTemplate(const NewTemplate& t, const QString& fileBase,
                                 QTreeWidgetItem* parent, QTreeWidgetItem* before);
    // Whether an import titled title goes on: asks when another library template (not the
    // one keyed replaced) already has that title.
    bool KeepTitle(const QString& title, double replaced);
    void ReplaceTemplate(QTreeWidgetItem* node, const ExchangeContent& content);
    void InsertTemplate(QTreeWidgetItem* node, const ExchangeContent& content);
    // Turns the commands to the library a change may go to (the user's copy of a read-only
    // installation's); false after a message when there is none.
    bool UseChangeableLibrary();
    // The library file of the template keyed key; empty (after a message) when missing.
    QString LibraryFile(double key, QString* base = nullptr);

    ProjectFile& project;
    QTreeWidget* tree;
    QString libraryDir;
    NodeTreeOptions options;
};
