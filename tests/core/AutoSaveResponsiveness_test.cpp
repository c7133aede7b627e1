#include "AutoSaveFixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

class AutoSaveResponsivenessTest : public AutoSaveFixture
{
protected:
    // Runs an auto-save from the event loop, as its timer does, while a 10 ms timer ticks:
    // the longest time between two ticks, and how many ticks came while it ran.
    std::pair<qint64, int> tickDuringAutoSave(ProjectFile& project)
    {
        project.SetModified(true);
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
            if (project.IsAutoSaving())
                ++ticksWhileSaving;
        });
        QSignalSpy ended(main->controller.get(), &CenterController::AutoSavesEnded);
        clock.start();
        tick.start();
        QTimer::singleShot(25, main->controller.get(), &CenterController::OnAutoSaveTimer);
        EXPECT_TRUE(ended.wait(20000));
        return {longest, ticksWhileSaving};
    }
};

// A timer of the window keeps its pace while the working copy of a large project is written.
TEST_F(AutoSaveResponsivenessTest, WindowTimerKeepsTickingDuringAnAutoSave)
{
    constexpr int sheets = 300;
    ProjectFile* project = generatedProject(sheets, 32 * 1024);
    ASSERT_NE(project, nullptr);
    // A stall of ours shows in every run; a machine busy with other work rarely stalls the
    // window three times over, so the best of three runs is taken.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3 && best > 10 + 50; ++run) {
        const auto [longest, ticksWhileSaving] = tickDuringAutoSave(*project);
        // The save outlasted several ticks, so the gaps were measured while it ran.
        EXPECT_GE(ticksWhileSaving, 5);
        best = std::min(best, longest);
    }
#ifndef __SANITIZE_THREAD__
    // The thread checker slows every thread many times over: there it looks for races only.
    EXPECT_LE(best, 10 + 50);
#endif
    const auto saved = entries(project->GetWorkingCopy());
    EXPECT_EQ(saved.count(QStringLiteral("W%1.cll").arg(sheets).toStdString()), 1u);
    EXPECT_TRUE(project->IsModified());
}

} // namespace
