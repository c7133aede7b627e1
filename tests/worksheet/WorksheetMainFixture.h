#pragma once

#include "WorksheetFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellDrawingFile.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSize>
#include <QTest>
#include <memory>

// The main window as the program starts it (the worksheet editor's commands registered
// first), shown at the given size; the fixture's worksheet opens in it.
class WorksheetMainFixture : public WorksheetFixture
{
protected:
    explicit WorksheetMainFixture(QSize size) : size(size) {}

public:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        Settings().write(SettingKeys::ViewTipAtStart, false);
        WorksheetSettingsCommands::Register();
        TformDocument::RegisterDocumentFactory();
        main = std::make_unique<TformMain>();
        main->resize(size);
        main->show();
    }

    void TearDown() override
    {
        for (TformDocument* document : main->findChildren<TformDocument*>())
            document->SetModified(false);
        ProjectFile::SetDocumentFactory({});
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WorksheetFixture::TearDown();
    }

    // Opens the fixture's worksheet through the project, as a click in the tree does.
    TformDocument* open()
    {
        window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
        return window;
    }

    // A project with a work folder of its own, made from the fixture's table and worksheet
    // as 新建工程 makes one, with a folder for drawing files; the fixture's own table closes.
    void makeOwnProject()
    {
        project->table->Close();
        ASSERT_TRUE(QFile::copy(Table::FindTableFile(work.path(), QStringLiteral("PROJ")),
                                libDir + QLatin1Char('/') + projectTableTemplateName));
        owner = std::make_unique<ProjectFile>(nullptr, &tree);
        ASSERT_EQ(owner->CreateNew(), 1);
        ASSERT_TRUE(QFile::copy(worksheetFile(), owner->GetWorkDir() + QStringLiteral("W5.cll")));
        ASSERT_TRUE(QDir().mkpath(CellDrawingFile::Folder(*owner)));
    }

    // A click in the middle of a cell of the open window, as the user selects it.
    void click(int col, int row)
    {
        const QRect rect = window->docCell->cellRect(col, row);
        QTest::mouseClick(window->docCell->viewport(), Qt::LeftButton, {},
                          window->docCell->viewport()->mapFrom(window->docCell, rect.center()));
    }

    // A key sent to the focused widget, where the user's keys go.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, mods);
    }

    std::unique_ptr<TformMain> main;
    QPointer<TformDocument> window;
    // The project of makeOwnProject.
    std::unique_ptr<ProjectFile> owner;

private:
    QSize size;
};
