#include "AutoSaveFixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {

using AutoSaveResponsivenessTest = AutoSaveFixture;

// A timer of the window keeps its pace while the working copy of a large project is written.
TEST_F(AutoSaveResponsivenessTest, WindowTimerKeepsTickingDuringAnAutoSave)
{
    constexpr int sheets = 300;
    ProjectFile* project = generatedProject(sheets, 32 * 1024);
    ASSERT_NE(project, nullptr);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticksWhileSaving = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (project->IsAutoSaving())
            ++ticksWhileSaving;
    });
    QSignalSpy ended(main->controller.get(), &CenterController::AutoSavesEnded);
    clock.start();
    tick.start();
    // From the event loop, as the auto-save timer runs it.
    QTimer::singleShot(25, main->controller.get(), &CenterController::OnAutoSaveTimer);
    ASSERT_TRUE(ended.wait(20000));
    tick.stop();
    // The save outlasted several ticks, so the gaps were measured while it ran.
    EXPECT_GE(ticksWhileSaving, 5);
#ifndef __SANITIZE_THREAD__
    // The thread checker slows every thread many times over: there it looks for races only.
    EXPECT_LE(longest, 10 + 50);
#endif
    const auto saved = entries(project->GetWorkingCopy());
    EXPECT_EQ(saved.count(QStringLiteral("W%1.cll").arg(sheets).toStdString()), 1u);
    EXPECT_TRUE(project->IsModified());
}

} // namespace
