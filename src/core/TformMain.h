#pragma once

#include "core/Prompt.h"

#include <QMainWindow>
#include <memory>

class CenterController;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTimer;

// The program's main window: the MDI area for document windows, the bottom bar with one
// button per open document, the status bar with its progress bar, and the project commands
// that depend on whether a project is open.
class TformMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TformMain(QWidget* parent = nullptr);
    ~TformMain() override;

    // Status text and progress in per cent; lets pending events run so the bar repaints.
    void SetStatus(const QString& text, int progress);
    // A long step without known length: the progress bar cycles until StopBusy.
    void StartBusy(const QString& text);
    void StopBusy(const QString& text);
    bool IsBusy() const;

    // The project commands are available only while a project is open.
    void EnableProjectActions(bool enabled);

    // The save dialog of the project commands, through the prompt: the chosen path or empty.
    QString dlgSave(const FileRequest& request);

    QMdiArea* mdiArea = nullptr;
    // The bar of document buttons ("打开工作表(红色需要保存)："); it scrolls when long.
    QWidget* panelDocs = nullptr;
    QScrollArea* docsScroller = nullptr;
    QLabel* statusText = nullptr;
    QProgressBar* progressBar = nullptr;
    // Opened on a document button; its tag (property "Tag") is the button's index.
    QMenu* openedDocsPopup = nullptr;

    QAction* FileCloseAction = nullptr;
    QAction* FileSaveAction = nullptr;
    QAction* FileSaveAsAction = nullptr;
    QAction* actionFileImport = nullptr;
    QAction* ProjectPropertyAction = nullptr;
    QAction* mnuProjectPassword = nullptr;

    std::unique_ptr<CenterController> controller;

private:
    void busyTick();

    QTimer* busyTimer = nullptr;
};

// The one main window; null while none exists.
extern TformMain* formMain;
