#include "app/mainwindow/SingleInstance.h"
#include "app/mainwindow/StartupProbe.h"
#include "app/mainwindow/TformMain.h"
#include "core/HeapTuning.h"
#include "core/TolvaneApplication.h"
#include "navigator/TformContent.h"
#include "navigator/TformOLEDoc.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

int main(int argc, char* argv[])
{
    HeapTuning::keepFreedMemory();
    TolvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolvane"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));

    SingleInstance instance;
    if (!instance.tryStart())
        return SingleInstance::refuse();

    // Failures while the window is built end the start with their message; failures
    // later are shown by the application object and the program goes on.
    try {
        TformMain::CheckLibrary();
        TformDocument::RegisterDocumentFactory();
        TformOLEDoc::RegisterDocumentFactory();
        WorksheetSettingsCommands::Register();
        TformMain window;
        window.SetContent(new TformContent(&window));
        StartupProbe::watch(window);
        window.showMaximized();
        return QApplication::exec();
    } catch (...) {
        TolvaneApplication::showException(TolvaneApplication::currentExceptionText());
    }
    return 0;
}
