#pragma once

#include <QStringList>
#include <QWidget>

class ProjectFile;
class QAction;
class QMenu;
class QTableWidget;
class QToolBar;
class QToolButton;

// The property editor inside the property dialogs: one row per property with its value,
// rows whose property offers a drop-down list show it as the value's pick list. Typed values
// can join a list; properties can be added, deleted, renamed, exported to and imported from
// a ".prp" file.
class TframeProjProp : public QWidget
{
    Q_OBJECT

public:
    explicit TframeProjProp(QWidget* parent = nullptr);
    ~TframeProjProp() override;

    // One row per definition, with an empty value.
    void LoadPropertyDefinitions();
    // One row per property line of the project; a name listed twice loads once.
    void LoadProjectProperties(const ProjectFile& project);
    // The named rows as name=value lines in grid order, empty values too.
    QStringList Lines() const;
    // The rows become the project's properties and are written at once; false after
    // telling the user (the project is then marked modified so a save keeps them).
    bool StoreProjectProperties(ProjectFile& project);

    int RowCount() const;
    QString RowName(int row) const;
    QString RowValue(int row) const;
    QStringList PickList(int row) const;
    bool HasPickList(int row) const;
    void SetRowValue(int row, const QString& value);

    // The commands.
    void actionAddExecute();
    void actionDeleteExecute();
    void actionModifyExecute();
    void ExportProperties();
    void ImportProperties();

    QTableWidget* vlstedtProjectProp = nullptr;
    QToolBar* tlbEditTools = nullptr;
    QToolButton* toolbtnAdd = nullptr;
    QToolButton* toolbtnDelete = nullptr;
    QToolButton* toolbtnModifyKey = nullptr;
    QToolButton* toolbtnImport = nullptr;
    QToolButton* toolbtnExport = nullptr;
    QMenu* pmProjProp = nullptr;
    QAction* actionAdd = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionModify = nullptr;

private:
    int AddRow(const QString& name, const QString& value);
    void SetPickList(int row, const QStringList& items, bool pickStyle);
    int FindRow(const QString& name, int except = -1) const;
    // A row is left: its typed value may join its drop-down list.
    void RowLeft(int row);
    void FocusChanged(QWidget* old, QWidget* now);
    void RefreshListRows(const QString& list, const QStringList& items);
    void NextRow();

    bool busy = false;
};
