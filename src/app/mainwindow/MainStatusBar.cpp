/*
 * Runs the main window's status bar: a message label, a 0–100 progress bar and a tips label.
 * createStatusBar and createTimers must run before anything else, because they create the widgets
 * and timers that the other methods use through parts and busyTimer. SetStatus and ShowProgress
 * repaint synchronously. StartBusy and StopBusy cycle the bar from a 5 ms timer. Tips come from
 * the TipsTable owned here; a 20-second timer rotates them, the popup menu steps through them, and
 * the TformTips dialog's auto checkbox decides whether rotation resumes.
 */
#include "app/mainwindow/MainStatusBar.h"

#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/TformTips.h"
#include "core/Prompt.h"
#include "core/TipsTable.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

namespace {

// At 5 ms a tick, the 100 busy steps take about 500 ms per cycle.
constexpr int busyIntervalMs = 5;
// 20000 ms, so a new tip every 20 seconds while rotation runs.
constexpr int tipIntervalMs = 20000;

} // namespace

MainStatusBar::MainStatusBar(QMainWindow& frame, MainWindowParts& parts)
    : frame(frame), parts(parts)
{
}

MainStatusBar::~MainStatusBar() = default;

void MainStatusBar::setTips(std::unique_ptr<TipsTable> table)
{
    tblTips = std::move(table);
}

void MainStatusBar::createTimers()
{
    // Both timers are children of the frame and are destroyed with it.
    busyTimer = new QTimer(&frame);
    busyTimer->setInterval(busyIntervalMs);
    connect(busyTimer, &QTimer::timeout, this, &MainStatusBar::busyTick);
    parts.tmrTips = new QTimer(&frame);
    parts.tmrTips->setObjectName(QStringLiteral("tmrTips"));
    parts.tmrTips->setInterval(tipIntervalMs);
    connect(parts.tmrTips, &QTimer::timeout, this, &MainStatusBar::tmrTipsTimer);
}

void MainStatusBar::showHint(const QString& text)
{
    parts.statusText->setText(text);
}

void MainStatusBar::createStatusBar()
{
    connect(parts.mnuPauseTips, &QAction::triggered, this, &MainStatusBar::mnuPauseTipsClick);
    connect(parts.mnuNextTip, &QAction::triggered, this, &MainStatusBar::mnuNextTipClick);
    connect(parts.mnuPreviousTip, &QAction::triggered, this, &MainStatusBar::mnuPreviousTipClick);
    connect(parts.mnuViewDetailTip, &QAction::triggered, this,
            &MainStatusBar::mnuViewDetailTipClick);
    QStatusBar* bar = frame.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    parts.statusText = new QLabel(bar);
    parts.statusText->setObjectName(QStringLiteral("statusText"));
    parts.statusText->setFixedWidth(220);
    parts.statusText->setTextFormat(Qt::PlainText);
    parts.progressBar = new QProgressBar(bar);
    parts.progressBar->setObjectName(QStringLiteral("progressBar"));
    parts.progressBar->setRange(0, 100);
    parts.progressBar->setValue(0);
    parts.progressBar->setTextVisible(false);
    parts.progressBar->setFixedWidth(120);
    parts.statusTips = new QLabel(bar);
    parts.statusTips->setObjectName(QStringLiteral("statusTips"));
    parts.statusTips->setTextFormat(Qt::PlainText);
    // The filter below gives the tips label its right-click menu and its double-click dialog.
    parts.statusTips->installEventFilter(this);
    bar->addWidget(parts.statusText);
    bar->addWidget(parts.progressBar);
    // Stretch 1 lets the tips label take all the width left over after the fixed 220 and 120
    // pixels.
    bar->addWidget(parts.statusTips, 1);

    parts.pmTips = new QMenu(&frame);
    parts.pmTips->setObjectName(QStringLiteral("pmTips"));
    parts.pmTips->addActions(
        {parts.mnuPauseTips, parts.mnuNextTip, parts.mnuPreviousTip, parts.mnuViewDetailTip});
    parts.pmTips->setDefaultAction(parts.mnuPauseTips);
}

bool MainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parts.statusTips) {
        // A right-button release opens the tips menu and a double-click opens the dialog; both are
        // consumed. Every other event passes on.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                parts.pmTips->popup(mouse->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            StatusBar1DblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainStatusBar::SetStatus(const QString& text, int progress)
{
    showStatusText(text);
    // Out-of-range progress is clamped: 150 shows as 100 and -5 as 0.
    parts.progressBar->setValue(qBound(0, progress, 100));
    // Painted here and now: running pending events would let a close request delete the
    // project under the step that reports.
    parts.statusText->repaint();
    parts.progressBar->repaint();
}

void MainStatusBar::showStatusText(const QString& text)
{
    // Unchanged text is skipped, so textChanged fires only when the message really changes.
    if (parts.statusText->text() == text)
        return;
    parts.statusText->setText(text);
    emit textChanged(text);
}

void MainStatusBar::ShowProgress(int position)
{
    parts.progressBar->setValue(qBound(0, position, 100));
    parts.progressBar->repaint();
}

void MainStatusBar::StartBusy(const QString& text)
{
    // The cycle restarts at 0 on every StartBusy.
    parts.busyCounter = 0;
    parts.busyText = text;
    showStatusText(text);
    parts.progressBar->setValue(0);
    parts.statusText->repaint();
    busyTimer->start();
}

void MainStatusBar::StopBusy(const QString& text)
{
    busyTimer->stop();
    parts.busyCounter = 0;
    SetStatus(text, 0);
}

bool MainStatusBar::IsBusy() const
{
    return busyTimer->isActive();
}

void MainStatusBar::busyTick()
{
    // No event processing here: the tick itself runs inside the step's own processing.
    parts.busyCounter = (parts.busyCounter + 1) % 100;
    showStatusText(parts.busyText);
    parts.progressBar->setValue(parts.busyCounter);
}

QString MainStatusBar::StatusText() const
{
    return parts.statusText->text();
}

QString MainStatusBar::TipText() const
{
    return parts.statusTips->text();
}

void MainStatusBar::setTipsRunning(bool running)
{
    if (running)
        parts.tmrTips->start();
    else
        parts.tmrTips->stop();
}

void MainStatusBar::tmrTipsTimer()
{
    // With no table or no random tip, the label is cleared.
    parts.statusTips->setText(tblTips && tblTips->randomTip() ? tblTips->title() : QString());
}

void MainStatusBar::mnuPauseTipsClick()
{
    // Toggles the rotation; the menu text is then set from the new state, and applyTipDialogChoice
    // later reads that text.
    setTipsRunning(!parts.tmrTips->isActive());
    parts.mnuPauseTips->setText(parts.tmrTips->isActive() ? QStringLiteral("暂停(&P)")
                                                          : QStringLiteral("继续自动显示(&P)"));
}

void MainStatusBar::mnuNextTipClick()
{
    if (!tblTips)
        return;
    tblTips->next();
    parts.statusTips->setText(tblTips->title());
}

void MainStatusBar::mnuPreviousTipClick()
{
    if (!tblTips)
        return;
    tblTips->previous();
    parts.statusTips->setText(tblTips->title());
}

void MainStatusBar::mnuViewDetailTipClick()
{
    if (!tblTips)
        return;
    const bool wasRunning = parts.tmrTips->isActive();
    parts.tmrTips->stop();
    TformTips form(*tblTips, &frame);
    Prompt::current().exec(form);
    // From the menu, the choice is applied whatever the dialog returns; the double-click path
    // below restores the old state on cancel.
    applyTipDialogChoice(form, wasRunning);
}

void MainStatusBar::StatusBar1DblClick()
{
    if (!tblTips)
        return;
    const bool wasRunning = parts.tmrTips->isActive();
    parts.tmrTips->stop();
    TformTips form(*tblTips, &frame);
    if (Prompt::current().exec(form) != QDialog::Accepted) {
        setTipsRunning(wasRunning);
        return;
    }
    applyTipDialogChoice(form, wasRunning);
}

void MainStatusBar::applyTipDialogChoice(const TformTips& form, bool wasRunning)
{
    // With the auto checkbox cleared, rotation stops and the label says tips are closed.
    if (!form.chkAutoTipGoes->isChecked()) {
        parts.statusTips->setText(QStringLiteral("提示已关闭。"));
        parts.tmrTips->stop();
        return;
    }
    // Paused from the menu: the rotation stays as it was.
    const bool pausedFromMenu = !parts.mnuPauseTips->text().contains(QStringLiteral("暂停"));
    setTipsRunning(pausedFromMenu ? wasRunning : true);
}
