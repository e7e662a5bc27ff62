#include "platform/gfx/GlFrameWatch.hpp"

#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
// The lines a watch logged, waited for as they come.
class tLines
{
public:
    void fAdd(const std::string& line)
    {
        {
            const std::lock_guard<std::mutex> hold(mLock);
            mLines.push_back(line);
        }
        mCame.notify_all();
    }
    // The lines once there are `count` (fewer when the test's own limit came first: the watch's
    // thread may be held off on a busy machine for any time short of it).
    std::vector<std::string> fAwait(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(mLock);
        mCame.wait_until(hold, TestSupport::fTestDeadline(), [&] { return mLines.size() >= count; });
        return mLines;
    }

private:
    std::mutex mLock;
    std::condition_variable mCame;
    std::vector<std::string> mLines;
};

// A frame that outruns the bound is named while it still runs, once: the call the GL thread is
// in with its pixel shader, the pass marked last and the frame's passes. Its end tells how long
// it took. The next frame's passes start afresh, and the call the thread was in before an inner
// call (a present's copy) is its call again after it.
TEST(GlFrameWatch, AFrameThatDoesNotEndIsNamedWhileItRuns)
{
    tLines lines;
    tGlFrameWatch watch([&](const std::string& line) { lines.fAdd(line); }, std::chrono::milliseconds(500));
    watch.fFrameEnded();
    watch.fPass("ShadowJob");
    watch.fPass("Lighting 0");
    {
        const tGlFrameWatch::tIn draw(watch, "DrawIndexedInstanced", "deferredpoint.ps: one point light");
        const std::vector<std::string> named = lines.fAwait(1);
        ASSERT_EQ(named.size(), 1u) << "the frame was not named while it ran";
        EXPECT_EQ(named[0].rfind("a frame has not ended after ", 0), 0u) << named[0];
        EXPECT_NE(named[0].find(": the GL thread is in DrawIndexedInstanced with the pixel shader "
                                "\"deferredpoint.ps: one point light\", in the pass \"Lighting 0\"; "
                                "the frame's passes: ShadowJob, Lighting 0"),
                  std::string::npos)
            << named[0];
    }
    {
        const tGlFrameWatch::tIn present(watch, "Present");
        {
            const tGlFrameWatch::tIn copy(watch, "the copy to the window");
        }
        watch.fFrameEnded();
        const std::vector<std::string> ended = lines.fAwait(2);
        ASSERT_GE(ended.size(), 2u);
        EXPECT_EQ(ended[1].rfind("the frame that had not ended took ", 0), 0u) << ended[1];
        const std::vector<std::string> next = lines.fAwait(3);
        ASSERT_EQ(next.size(), 3u) << "the next frame was not named";
        EXPECT_NE(next[2].find(": the GL thread is in Present, before the frame's first pass"),
                  std::string::npos)
            << next[2];
        EXPECT_EQ(next[2].find("ShadowJob"), std::string::npos) << next[2];
    }
}

// A frame's passes are told up to 600 characters, then ", ..." for the rest: here a first pass
// of 10 characters and 59 more of 8, each after ", ", make 600 exactly; the passes after them
// are not told, though the pass marked last is. (The frame is named after a second, long after
// its passes are marked.)
TEST(GlFrameWatch, AFramesPassesAreToldUpTo600Characters)
{
    tLines lines;
    tGlFrameWatch watch([&](const std::string& line) { lines.fAdd(line); }, std::chrono::milliseconds(1000));
    watch.fFrameEnded();
    watch.fPass("First pass");
    std::string told = "First pass";
    char name[16];
    for (int pass = 1; pass <= 70; ++pass)
    {
        std::snprintf(name, sizeof(name), "Pass %03d", pass);
        watch.fPass(name);
        if (pass <= 59)
        {
            told += std::string(", ") + name;
        }
    }
    ASSERT_EQ(told.size(), 600u);
    const std::vector<std::string> named = lines.fAwait(1);
    ASSERT_EQ(named.size(), 1u) << "the frame was not named while it ran";
    const std::string tail = "in the pass \"Pass 070\"; the frame's passes: " + told + ", ...";
    EXPECT_TRUE(named[0].ends_with(tail)) << named[0];
}

// A frame is named once it has run eight times as long as frames have been taking (a
// moving average, each frame's time weighed an eighth), when that is longer than the long-frame
// bound: frames that are slow all along (each four times the bound here) are not named, and a frame
// that does not end is named, but not before the multiple of the average. The watch's own times
// lie between the test's readings before and after each frame end, so the test's average of the
// shortest frame times the watch can have seen is a lower bound of the watch's, and a frame's
// longest a bound of what it ran: the checks need no timing of the machine.
TEST(GlFrameWatch, AFrameIsNamedAtTheSlowFrameMultipleOfTheFramesBefore)
{
    using tClock = std::chrono::steady_clock;
    struct tNamed
    {
        int mFrame;
        tClock::time_point mCame;
    };
    std::mutex lock;
    std::condition_variable came;
    std::vector<tNamed> named;
    tGlFrameWatch watch(
        [&](const std::string& line)
        {
            int frame = -1;
            if (std::sscanf(line.c_str(), "a frame has not ended after %*f s: %*[^\"]\"frame %d\"", &frame) ==
                1)
            {
                const std::lock_guard<std::mutex> hold(lock);
                named.push_back({frame, tClock::now()});
                came.notify_all();
            }
        },
        std::chrono::milliseconds(100));
    const auto seconds = [](tClock::duration d) { return std::chrono::duration<double>(d).count(); };
    constexpr int cFrames = 10;
    // Per frame: the test's readings before and after the end that began it.
    std::vector<tClock::time_point> before(cFrames + 2), after(cFrames + 2);
    // The lower bound of the watch's average when each frame began.
    std::vector<double> average(cFrames + 2, 0.0);
    before[1] = tClock::now();
    watch.fFrameEnded();
    after[1] = tClock::now();
    watch.fPass("frame 1");
    for (int frame = 1; frame <= cFrames; ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        before[frame + 1] = tClock::now();
        watch.fFrameEnded();
        after[frame + 1] = tClock::now();
        watch.fPass(("frame " + std::to_string(frame + 1)).c_str());
        average[frame + 1] =
            average[frame] + (seconds(before[frame + 1] - after[frame]) - average[frame]) / 8.0;
    }
    const int last = cFrames + 1;
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(came.wait_until(hold, TestSupport::fTestDeadline(),
                                [&] { return !named.empty() && named.back().mFrame == last; }))
        << "the frame that does not end was not named";
    for (const tNamed& n : named)
    {
        ASSERT_GE(n.mFrame, 1);
        ASSERT_LE(n.mFrame, last);
        // It ran at least the bound before it was named; the frames before the last ended at the
        // latest at the reading after their end.
        const tClock::time_point end = n.mFrame < last ? after[n.mFrame + 1] : n.mCame;
        EXPECT_GE(seconds(std::min(end, n.mCame) - before[n.mFrame]) + 1e-3,
                  std::max(0.1, 8.0 * average[n.mFrame]))
            << "frame " << n.mFrame << " was named before it ran the slow-frame multiple of the average";
    }
    EXPECT_GT(8.0 * average[last], 1.0) << "the average the check rests on";
}
} // namespace
} // namespace Gl
} // namespace D3d11
} // namespace Platform
