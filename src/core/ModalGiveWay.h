#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Keeps a modeless window that stays on top out of the way of modal dialogs, which would
// open beneath it (the window manager keeps it above every ordinary window) and could not
// be seen or closed there. While such a dialog shows, the window closes (Close) or steps
// aside, hidden until the last modal dialog is gone and then shown again without taking
// the keys (StepAside). Dialogs the window opens itself come over it and are let be.
class ModalGiveWay : public QObject
{
    Q_OBJECT

public:
    enum class Way { Close, StepAside };

    // Owned by window. mayReturn, when given, is asked before the window shows again after
    // it stepped aside; false keeps it hidden.
    ModalGiveWay(QWidget* window, Way way, std::function<bool()> mayReturn = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool owns(const QWidget* dialog) const;
    void giveWay(QWidget* dialog);
    void comeBackWhenIdle();
    void comeBack();

    QWidget* window;
    Way way;
    std::function<bool()> mayReturn;
    bool aside = false;
    bool waiting = false;
};
