/*
 * One thread polls the frame's age while the GL thread reports frame ends and passes, and both
 * share the frame state under mLock. Each frame end restarts the clock, clears the passes and
 * re-arms the naming, so a frame is named at most once. The call and shader are atomics outside
 * the lock, so entering a GL call never waits for the watch.
 */
#include "platform/gfx/GlFrameWatch.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
// The frame's passes are told up to this length (a frame has some twenty).
constexpr std::size_t cPassesTold = 600;

std::string fSeconds(std::chrono::steady_clock::duration time)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", std::chrono::duration<double>(time).count());
    return text;
}
} // namespace

tGlFrameWatch::tGlFrameWatch(std::function<void(const std::string&)> log, std::chrono::milliseconds longFrame)
    : mLog(std::move(log)), mLongFrame(longFrame)
{
    mThread = std::thread([this] { fWatch(); });
}

tGlFrameWatch::~tGlFrameWatch()
{
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mStop = true;
    }
    mWake.notify_all();
    // The join waits for a log call in progress, so whatever mLog uses must outlive the watch.
    mThread.join();
}

void tGlFrameWatch::fFrameEnded()
{
    const tClock::time_point now = tClock::now();
    std::string ended;
    {
        const std::lock_guard<std::mutex> hold(mLock);
        if (mStarted)
        {
            const tClock::duration took = now - mFrameBegan;
            // A moving average from zero: after a first frame of 400 ms it is 50 ms, after a
            // second 93.75 ms.
            mFrameTime += (took - mFrameTime) / 8;
            if (mNamed)
            {
                ended = "the frame that had not ended took " + fSeconds(took);
            }
        }
        mStarted = true;
        mNamed = false;
        mFrameBegan = now;
        mPass.clear();
        mPasses.clear();
    }
    if (!ended.empty())
    {
        mLog(ended);
    }
}

void tGlFrameWatch::fPass(const char* name)
{
    const std::lock_guard<std::mutex> hold(mLock);
    mPass = name != nullptr ? name : "";
    // The length is tested before appending, so the pass that crosses the limit is still told
    // whole.
    if (mPasses.size() < cPassesTold)
    {
        mPasses += (mPasses.empty() ? "" : ", ") + mPass;
    }
}

// The caller must hold mLock, as mPass and mPasses are read here.
std::string tGlFrameWatch::fDescribe(tClock::duration running) const
{
    const char* const call = mCall.load(std::memory_order_relaxed);
    const char* const shader = mShader.load(std::memory_order_relaxed);
    std::string line = "a frame has not ended after " + fSeconds(running) + ": the GL thread is ";
    line += call != nullptr ? std::string("in ") + call : std::string("in no GL call");
    if (call != nullptr && shader != nullptr)
    {
        line += std::string(" with the pixel shader \"") + shader + "\"";
    }
    line +=
        mPass.empty() ? std::string(", before the frame's first pass") : ", in the pass \"" + mPass + "\"";
    if (!mPasses.empty())
    {
        line += "; the frame's passes: " + mPasses + (mPasses.size() >= cPassesTold ? ", ..." : "");
    }
    return line;
}

void tGlFrameWatch::fWatch()
{
    std::unique_lock<std::mutex> hold(mLock);
    while (!mStop)
    {
        // The wait releases mLock, and its timeout means naming can lag the bound by about 100 ms.
        mWake.wait_for(hold, std::chrono::milliseconds(100));
        if (mStop || !mStarted || mNamed)
        {
            continue;
        }
        const tClock::duration running = tClock::now() - mFrameBegan;
        if (running < std::max(mLongFrame, cSlowFrames * mFrameTime))
        {
            continue;
        }
        mNamed = true;
        const std::string line = fDescribe(running);
        // Logging unlocked keeps a slow log from stalling the GL thread in fPass or fFrameEnded.
        hold.unlock();
        mLog(line);
        hold.lock();
    }
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
