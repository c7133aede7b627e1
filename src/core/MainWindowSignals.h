#pragma once

#include <QObject>

// The main window's switches and its navigator dock's close button, for the windows below
// it that follow them.
class MainWindowSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // After the user chose 限制编辑 or 完全编辑, changed or not.
    void editModeChanged(bool full);
    // The worksheet tips switch.
    void showTipsChanged(bool show);
    // The user closed the navigator's dock.
    void navigatorCloseRequested();
};
