/*
 * Answers an archive's failure callback by asking the user in a modal box and turning the button
 * pressed into a TFXCAction. Install registers Ask as TFlexCompress's default handler.
 */
#include "app/mainwindow/ArchiveFailureBox.h"

#include "archive/TFlexCompress.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

void ArchiveFailureBox::Install()
{
    TFlexCompress::SetDefaultFailureHandler(&ArchiveFailureBox::Ask);
}

TFXCAction ArchiveFailureBox::Ask(const TFXCFailure& failure)
{
    // A box can only be shown on the GUI thread, so a failure reported from any other thread
    // aborts its entry without asking.
    if (QThread::currentThread() != qApp->thread())
        return fxaAbort;
    QMessageBox::StandardButtons buttons = QMessageBox::Abort | QMessageBox::Retry;
    if (failure.CanIgnore)
        buttons |= QMessageBox::Ignore;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(TFlexCompress::FailureCaption),
                    QString::fromUtf8(failure.Prompt), buttons);
    box.setTextFormat(Qt::PlainText);
    PlaceOverCaller(box);
    box.setDefaultButton(QMessageBox::Retry);
    switch (Prompt::current().exec(box)) {
    case QMessageBox::Retry:
        return fxaRetry;
    case QMessageBox::Ignore:
        // This is checked again so that Ignore maps to fxaIgnore only for a failure that allows
        // it.
        return failure.CanIgnore ? fxaIgnore : fxaAbort;
    // Abort, closing the box, or any other result gives fxaAbort.
    default:
        return fxaAbort;
    }
}
