#pragma once

#include <QString>

class QSplitter;
class QTextEdit;
class QWidget;

// The pane under the sheet that shows the tips of the worksheet's template: looked up in
// the template library, with a height of its own that the sheet's resizing keeps, hidden
// while the main window's tips switch is off.
class TemplateTipsPane
{
public:
    TemplateTipsPane(QSplitter* splitter, QWidget* pane, QTextEdit* tips)
        : splitter(splitter), pane(pane), tips(tips)
    {
    }

    // Finds template originPt in the library: its file name and its tips, shown when
    // `shown`. False after telling the user when the library lacks it.
    bool Load(double originPt, QString* templateFile, bool shown);
    // The tips switch: the height the template asks for, or none.
    void Show(bool show);
    // The user dragged the splitter.
    void KeepSplitterHeight();
    // The pane takes its height; the sheet takes the rest.
    void Apply();
    // 0 hidden.
    int Height() const { return height; }

private:
    QSplitter* splitter;
    QWidget* pane;
    QTextEdit* tips;
    int height = 0;
    // The height the template's tips ask for, while the main window's switch hides them.
    int loadedHeight = 0;
};
