#pragma once

#include "WorksheetFixture.h"
#include "core/Settings.h"
#include "core/TformMain.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSize>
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

    std::unique_ptr<TformMain> main;
    QPointer<TformDocument> window;

private:
    QSize size;
};
