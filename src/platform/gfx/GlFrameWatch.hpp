#pragma once

// A watch over the frames of the GL thread: a frame that runs far longer than frames take is
// named in the log while it runs, rather than waited out in silence, with the GL call the
// thread is in and the pixel shader that call draws with, the pass the renderer marked last and
// the frame's passes so far. On a software rasteriser a call often waits for the rasteriser's
// threads to finish what earlier passes sent, so the passes tell where to look. The frame's end
// is logged too. Frames are watched from the end of the first on (loading comes before it).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
class tGlFrameWatch
{
public:
    // A frame is long once it has run cLongFrame, or cSlowFrames times as long as frames have
    // been taking when that is longer (frames that are slow all along, a loaded machine's or a
    // sanitizer build's, are not named).
    static constexpr std::chrono::milliseconds cLongFrame{2000};
    static constexpr std::int64_t cSlowFrames = 8;

    // `log` takes each line (from the watch's thread, or the GL thread for a frame's end).
    explicit tGlFrameWatch(std::function<void(const std::string&)> log,
                           std::chrono::milliseconds longFrame = cLongFrame);
    ~tGlFrameWatch();
    tGlFrameWatch(const tGlFrameWatch&) = delete;
    tGlFrameWatch& operator=(const tGlFrameWatch&) = delete;

    // The GL thread: a frame ended, the next begins.
    void fFrameEnded();
    // The GL thread: the renderer's mark of the pass it draws next.
    void fPass(const char* name);

    // The GL call the GL thread is in while the object lives (the call it was in before comes
    // back after it), and the name of the pixel shader it draws with (both must live as long as
    // the program, or be null).
    class tIn
    {
    public:
        tIn(tGlFrameWatch& watch, const char* call, const char* shader = nullptr) noexcept
            : mWatch(watch), mCall(watch.mCall.load(std::memory_order_relaxed)),
              mShader(watch.mShader.load(std::memory_order_relaxed))
        {
            mWatch.mShader.store(shader, std::memory_order_relaxed);
            mWatch.mCall.store(call, std::memory_order_relaxed);
        }
        ~tIn()
        {
            mWatch.mCall.store(mCall, std::memory_order_relaxed);
            mWatch.mShader.store(mShader, std::memory_order_relaxed);
        }
        tIn(const tIn&) = delete;
        tIn& operator=(const tIn&) = delete;

    private:
        tGlFrameWatch& mWatch;
        const char* mCall;
        const char* mShader;
    };

private:
    using tClock = std::chrono::steady_clock;
    void fWatch();
    std::string fDescribe(tClock::duration running) const;

    std::function<void(const std::string&)> mLog;
    const tClock::duration mLongFrame;
    std::atomic<const char*> mCall{nullptr};
    std::atomic<const char*> mShader{nullptr};
    // Under mLock.
    mutable std::mutex mLock;
    std::condition_variable mWake;
    bool mStop = false;
    bool mNamed = false;
    bool mStarted = false;
    tClock::time_point mFrameBegan;
    tClock::duration mFrameTime{0};
    std::string mPass;
    std::string mPasses;
    std::thread mThread;
};
} // namespace Gl
} // namespace D3d11
} // namespace Platform
