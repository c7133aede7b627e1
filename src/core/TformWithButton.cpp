#include "core/TformWithButton.h"

#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/MainWindowHost.h"
#include "core/ProjectFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

TformWithButton::TformWithButton(QWidget* owner) : QWidget(owner)
{
    setWindowTitle(QStringLiteral("formWithButton"));
    resize(580, 448);
}

TformWithButton::~TformWithButton()
{
    // A window destroyed without its close handling must leave no button and no list entry.
    ReleaseFromProject();
}

void TformWithButton::SetTitle(const QString& text)
{
    title = text;
    setWindowTitle(text);
    if (docButton) {
        docButton->setText(text);
        docButton->setToolTip(text);
    }
}

int TformWithButton::SaveDocument(bool)
{
    return 1;
}

int TformWithButton::SaveDocumentWith(WholeFileBatch&, bool keepModified)
{
    return SaveDocument(keepModified);
}

void TformWithButton::docSaveActionExecute(QObject* sender, WholeFileBatch* batch)
{
    if (batch)
        SaveDocumentWith(*batch, sender == nullptr);
    else
        SaveDocument(sender == nullptr);
}

void TformWithButton::ShowDocument()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->showMaximized();
        frame->raise();
        // In front is not enough: the window that held the focus (a cell being typed in)
        // would stay active and come back over it, at once or when the main window is
        // active again after a dialog (the focus it remembers).
        if (QMdiArea* area = frame->mdiArea()) {
            area->setActiveSubWindow(frame);
            const QWidget* focus = frame->window()->focusWidget();
            if (focus && area->isAncestorOf(focus) && !frame->isAncestorOf(focus))
                setFocus(Qt::OtherFocusReason);
        }
    } else {
        show();
        raise();
    }
    if (docButton)
        docButton->setChecked(true);
}

void TformWithButton::TakeKeyboard()
{
    QWidget* last = focusWidget();
    (last && last->isVisible() ? last : this)->setFocus(Qt::OtherFocusReason);
}

bool TformWithButton::CloseWindow()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame->close();
    return close();
}

bool TformWithButton::CloseForRemoval()
{
    removedOnClose = true;
    const bool closed = CloseWindow();
    // A window that stays is no longer going away.
    if (!closed)
        removedOnClose = false;
    return closed;
}

void TformWithButton::closeEvent(QCloseEvent* event)
{
    ReleaseFromProject();
    event->accept();
}

void TformWithButton::ReleaseFromProject()
{
    if (docButton) {
        if (CenterController* controller = MainWindowHost::current().Controller())
            controller->RemoveDocButton(docButton);
        delete docButton.data();
    }
    if (project) {
        project->RemoveDocument(docIndex);
        project = nullptr;
    }
}
