#pragma once

#include "app/mainwindow/TformMain.h"
#include "core/NodeRec.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "navigator/TformOLEDoc.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <memory>

// The program as main() builds it: the main window with the navigator docked in it, then
// shown (a recovery left by an earlier run is offered at this first show).
struct Program
{
    Program()
    {
        TformDocument::RegisterDocumentFactory();
        TformOLEDoc::RegisterDocumentFactory();
        WorksheetSettingsCommands::Register();
        main = std::make_unique<TformMain>();
        content = new TformContent(main.get());
        main->SetContent(content);
        main->resize(1200, 800);
        main->show();
    }
    ~Program()
    {
        ProjectFile::SetDocumentFactory(nullptr);
        ProjectFile::SetDocumentFactory(nullptr, NodeType::FirstDocument, NodeType::LastDocument);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTreeWidget* tree() const { return content->ActiveProject()->TreeView(); }

    std::unique_ptr<TformMain> main;
    TformContent* content = nullptr;
};
