#pragma once

#include <QPointer>
#include <functional>

class CenterController;
class ProjectFile;
class QMdiArea;
class QTreeWidgetItem;
class TformDocument;

// What a click on a tree node shows: the window of an open worksheet, or a worksheet
// (mode 3) or template (mode 2) read-only in the one preview window; a node without
// content of its own takes the preview away and blanks the worksheet in front.
class NodePreview
{
public:
    using Handler = std::function<void(ProjectFile& project, double pt, int mode)>;
    // Replaces the preview window, e.g. by the worksheet window's own.
    static void SetHandler(Handler handler);
    // The one preview window (modes 2 and 3): made by the first preview, then re-targeted.
    static QPointer<TformDocument> Document;

    NodePreview(QMdiArea* mdiArea, CenterController* controller)
        : mdiArea(mdiArea), controller(controller)
    {
    }

    // The keyboard stays where it was unless a window now in front held it.
    void Click(ProjectFile& project, QTreeWidgetItem* node, bool previewDocs,
               bool previewTemplates);
    // The window under the preview comes forward with its own title.
    void Hide();
    // The worksheet window in front shows no sheet, tips or splitter.
    void BlankSheet();
    void Show(ProjectFile& project, double pt, int mode);
    // The preview lets go of a project that is closing.
    static void Forget(const ProjectFile& project);
    // Whether the preview is shown with the node pt of project.
    static bool Shows(const ProjectFile& project, double pt);

private:
    void showNode(ProjectFile& project, QTreeWidgetItem* node, bool previewDocs,
                  bool previewTemplates);

    QMdiArea* mdiArea;
    CenterController* controller;
};
