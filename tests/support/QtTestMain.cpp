// Test main for the Qt libraries: a QApplication on the offscreen platform, a private
// HOME and program folder, the tests' own fonts, and a check after every test that it left no
// top-level window.
#include "platform/language/InterfaceLanguage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>
#include <gtest/gtest.h>

#ifdef TOLVANE_TSAN
#include <QRunnable>
#include <condition_variable>
#include <mutex>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace {

class NoLeakedWindows : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const QString className = QString::fromLatin1(widget->metaObject()->className());
            if (className == QLatin1String("QTipLabel") || widget->windowType() == Qt::Desktop)
                continue;
            leaked << className + QLatin1Char(' ') + widget->objectName();
        }
        if (!leaked.isEmpty())
            ADD_FAILURE() << "top-level windows left behind: "
                          << leaked.join(QStringLiteral(", ")).toStdString();
    }
};

#ifdef TOLVANE_TSAN
// Calls a function on the pool's thread and waits for it. Ours to delete, so the pool does not
// touch it once it has run.
class PoolCall : public QRunnable
{
public:
    // With before, the call comes before the caller is told, else after.
    PoolCall(void (*function)(), bool before) : function(function), before(before)
    {
        setAutoDelete(false);
    }
    void run() override
    {
        void (*const call)() = function;
        const bool first = before;
        if (first)
            call();
        {
            // Told under the lock: the caller cannot let this go until it is released.
            const std::lock_guard lock(mutex);
            done = true;
            ended.notify_one();
        }
        if (!first)
            call();
    }
    void runOn(QThreadPool& pool)
    {
        pool.start(this);
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }

private:
    void (*const function)();
    const bool before;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// Qt's raster paint engine fills large areas on the tasks of Qt's global thread pool and
// waits for them under Qt's mutexes and semaphores, which ThreadSanitizer cannot see: every
// task, every queue page and every filled buffer would be reported. While the tests run, the
// pool has one thread, which never retires and whose reads and writes ThreadSanitizer ignores.
// Our code never runs there: its workers are std::threads.
class IgnoredQtThreadPool
{
public:
    IgnoredQtThreadPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
        // The thread is made for this call, after it.
        PoolCall(__tsan_ignore_thread_begin, true).runOn(*pool);
    }
    // A thread may not end while ignored.
    ~IgnoredQtThreadPool()
    {
        PoolCall(__tsan_ignore_thread_end, false).runOn(*QThreadPool::globalInstance());
    }
    IgnoredQtThreadPool(const IgnoredQtThreadPool&) = delete;
    IgnoredQtThreadPool& operator=(const IgnoredQtThreadPool&) = delete;
};
#endif

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    QDir(root.path()).mkpath(QStringLiteral("home/.config"));
    QDir(root.path()).mkpath(QStringLiteral("home/.local/share"));
    QDir(root.path()).mkpath(QStringLiteral("program"));
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("home/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.local/share")).toLocal8Bit());
    qputenv("TOLVANE_HOME", root.filePath(QStringLiteral("program")).toLocal8Bit());
    // Text is drawn in the faces the tests expect, whatever else the machine has.
    qputenv("FONTCONFIG_FILE", TOLVANE_FONTS_CONF);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
#ifdef TOLVANE_TSAN
    const IgnoredQtThreadPool ignoredPool;
#endif
    // As the program starts: Chinese throughout.
    InterfaceLanguage::install();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new NoLeakedWindows);
    return RUN_ALL_TESTS();
}
