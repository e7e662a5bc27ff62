/*
 * Drives the pass timer with chosen clock readings and compares its waits and log lines exactly,
 * then runs the thread on a running clock. The timer tests need no thread, since the time of each
 * pass is an argument. The thread test checks a pass count and the end flag rather than timing, so
 * it does not depend on the machine's speed.
 */
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/VoiceThread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
std::vector<std::string> Lines(const Testing::CapturingLogContext& log)
{
    std::vector<std::string> lines;
    // Cuts by length without checking the text, so it suits only the timer's own lines; substr
    // throws when a line is shorter than the prefix.
    for (const auto& line : log.mLines)
        lines.push_back(line.text.substr(std::string("VoiceEngine::VoiceThread::Run VoiceThread ").size()));
    return lines;
}

// Late passes: the first two, later each time, are reported with the interval they took; while
// the lateness shrinks each pass counts one missed frame, reported after the first pass on time.
TEST(VoicePassTimerTest, LatePassesAreReportedAndMissedFramesCounted)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(3);
    VoicePassTimer timer(&log);
    timer.Start(0);
    EXPECT_EQ(timer.GetNext(), 20u);
    // Against grid points 20 to 140 the passes are 30, 50, 40, 30 and 5 ms late, then 10 ms early,
    // then exactly on time. The first two raise the lateness and the next three count as missed;
    // the last call logs that count.
    const struct
    {
        U32 now;
        S32 wait;
    } passes[] = {{50, -1}, {90, -1}, {100, -1}, {110, -1}, {105, -1}, {110, 10}, {140, 0}};
    for (const auto& pass : passes)
        EXPECT_EQ(timer.AfterPass(pass.now), pass.wait) << pass.now;
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "busted its frame interval of 20ms. Actual is 50ms.",
                              "busted its frame interval of 20ms. Actual is 70ms.",
                              "missed 3 frames. All frames recovered.",
                          }));
}

TEST(VoicePassTimerTest, MoreThanHalfASecondLateSkipsToTheGrid)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(3);
    VoicePassTimer timer(&log);
    timer.Start(5);
    EXPECT_EQ(timer.AfterPass(620 + 3), -1);
    // The grid point was 20, so 623 is 603 ms late, and 603 / 20 gives 30.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"skipped 30 frames."}));
    EXPECT_EQ(timer.GetNext(), 640u);
    // A busted line after that counts from the new grid, with nothing missed carried over.
    EXPECT_EQ(timer.AfterPass(650), -1);
    EXPECT_EQ(Lines(log).back(), "busted its frame interval of 20ms. Actual is 30ms.");
}

class CountingPasses : public VoiceThread::Passes
{
public:
    void RunPass() noexcept override { ++passes; }
    void OnThreadEnd() noexcept override { ended = true; }
    std::atomic<int> passes{0};
    std::atomic<bool> ended{false};
};

TEST(VoiceThreadTest, RunsPassesUntilStoppedAndCanStartAgain)
{
    Testing::CapturingLogContext log;
    Timer clock;
    CountingPasses passes;
    VoiceThread thread(&log, clock, passes);
    EXPECT_STREQ(thread.GetName(), "SonvelVoiceEngine");
    ASSERT_TRUE(thread.StartPasses(0, Vorn::Thread::AFFINITY_NOT_SET));
    while (passes.passes < 3)
        thread.Wake();
    thread.Stop();
    EXPECT_TRUE(passes.ended);
    EXPECT_FALSE(thread.IsRunning());
    passes.ended = false;
    ASSERT_TRUE(thread.StartPasses(0, Vorn::Thread::AFFINITY_NOT_SET));
    // This stop may come before the first pass; OnThreadEnd still runs, so only the flag is
    // checked.
    thread.Stop();
    EXPECT_TRUE(passes.ended);
}
} // namespace
} // namespace nimbral::sonvel::voice
