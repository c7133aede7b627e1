/*
 * Passes the end of the copying thread to the Qt event loop. The copy's finish callback writes to
 * an eventfd, and a notifier on the starting thread emits Ended once that counter becomes
 * readable.
 */
#include "core/WorkingCopyJob.h"

#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

int makeEventCounter()
{
    // The counter is non-blocking. On failure it is -1, and then Ended is never emitted.
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

} // namespace

// ended is declared before copy, so it is made first and the callback captures its real value.
WorkingCopyJob::WorkingCopyJob(const QString& projectFile, const QString& workingCopy)
    : ended(makeEventCounter()),
      copy(projectFile, workingCopy, BackgroundCopy::Mode::Staged, [fd = ended] {
          const quint64 one = 1;
          const ssize_t written = fd >= 0 ? ::write(fd, &one, sizeof one) : 0;
          Q_UNUSED(written);
      })
{
    if (ended >= 0) {
        auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            // The counter is never read and stays readable, so the notifier is turned off to emit
            // Ended only once.
            notifier->setEnabled(false);
            emit Ended();
        });
    }
}

WorkingCopyJob::~WorkingCopyJob()
{
    copy.Cancel();
    if (ended >= 0)
        ::close(ended);
}
