#pragma once

class DocumentWindowParts;
class TformDocument;

// The actions and menus of a worksheet window: their names, captions, hints and
// shortcuts, the edit menu with its sheet submenu and the items shown under
// "完全编辑", the tips' menu, the context menu's commands, and what each runs.
class DocumentActions
{
public:
    DocumentActions(TformDocument& window, DocumentWindowParts& parts)
        : window(window), parts(parts)
    {
    }

    void createActions();
    void createEditMenu();
    void registerMenuCommands();

private:
    TformDocument& window;
    DocumentWindowParts& parts;
};
