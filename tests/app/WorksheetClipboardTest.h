#pragma once

#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

// A worksheet of the installed library (土方开挖检验批) in a new project, its window in front
// with the keyboard in its cells: where the clipboard tests act.
class WorksheetClipboardTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(newProject(*program, tj), nullptr);
        window = addFromTemplate(*program, excavation);
        ASSERT_TRUE(window);
        program->main->mdiArea->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        QApplication::setActiveWindow(program->main.get());
        window->docCell->setFocus();
    }

    CellDocument& doc() const { return docOf(*window); }
    QString text(Spot at) const { return doc().GetCellString(at.col, at.row, 0); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        window->docCell->setFocus();
        QTest::keyClick(window->docCell, Qt::Key(k), mods);
    }
    // The entry of the edit menu captioned caption.
    QAction* editItem(const QString& caption) const
    {
        for (QAction* action : window->mnuEdit->actions())
            if (action->text() == caption)
                return action;
        ADD_FAILURE() << "no " << caption.toStdString() << " in the edit menu";
        return nullptr;
    }

    QPointer<TformDocument> window;
};
