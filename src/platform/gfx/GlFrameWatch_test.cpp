#include "platform/gfx/GlFrameWatch.hpp"

#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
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
} // namespace
} // namespace Gl
} // namespace D3d11
} // namespace Platform
