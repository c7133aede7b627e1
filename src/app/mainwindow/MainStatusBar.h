#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QMainWindow;
class QTimer;
class TformTips;
class TipsTable;
struct MainWindowParts;

// The main window's status bar: the message panel, the progress bar with its busy cycle,
// and the tip panel with its rotating tips, its menu and the tips dialog.
class MainStatusBar : public QObject
{
    Q_OBJECT

public:
    MainStatusBar(QMainWindow& frame, MainWindowParts& parts);
    ~MainStatusBar() override;

    void createStatusBar();
    void createTimers();
    // The tips of the library, when it has them.
    void setTips(std::unique_ptr<TipsTable> table);
    TipsTable* tips() const { return tblTips.get(); }

    // Status text and progress in per cent, repainted at once; no other event runs
    // meanwhile, so the step that reports is never re-entered.
    void SetStatus(const QString& text, int progress);
    // A long step without known length: the progress bar cycles until StopBusy while the
    // event loop runs.
    void StartBusy(const QString& text);
    void ShowProgress(int position);
    void StopBusy(const QString& text);
    bool IsBusy() const;
    // A hint's long part, shown in the message panel.
    void showHint(const QString& text);
    QString StatusText() const;
    QString TipText() const;

    void tmrTipsTimer();
    void mnuPauseTipsClick();
    void mnuNextTipClick();
    void mnuPreviousTipClick();
    void mnuViewDetailTipClick();
    void StatusBar1DblClick();
    void setTipsRunning(bool running);

signals:
    // The message panel shows another message.
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatusText(const QString& text);
    void busyTick();
    void applyTipDialogChoice(const TformTips& form, bool wasRunning);

    QMainWindow& frame;
    MainWindowParts& parts;
    QTimer* busyTimer = nullptr;
    std::unique_ptr<TipsTable> tblTips;
};
