#pragma once

// Reloading resources when the data build changes: the build writes the file "zzz.buildstamp"
// in the game root, and while `Resources_AutoReload` is set its last-write time is polled every
// `Resources_AutoReloadPollInterval` seconds on a background job. A stamp that is not 0 and
// differs from the kept one is kept and raises the reload request; `Resources_ForceAutoReload`
// raises it once. The main thread takes the request in its frame and reloads.
//
// The stamp and the request are atomics: the poll job writes them while the main thread reads
// and clears them. They live in a shared block that a job still running keeps alive.

#include "engine/base/core/Types.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Ekr
{
class tBuildStampReload
{
public:
    static constexpr const char* cStampFileName = "zzz.buildstamp";
    using tJob = std::function<void()>;
    // Runs a job on some other thread.
    using tJobQueue = std::function<void(tJob job)>;

    // Polls the stamp file at the engine path; jobs run on the background workers unless a queue
    // is given.
    explicit tBuildStampReload(std::string stampPath = cStampFileName, tJobQueue queue = {});

    // The file's last-write time; 0 when it cannot be read.
    static u64 fReadStamp(const std::string& stampPath);

    // Reads the stamp now and keeps it (start-up).
    void fReadNow() { fSetStamp(fReadStamp(mShared->mPath)); }
    void fSetStamp(u64 stamp) noexcept { mShared->mStamp.store(stamp, std::memory_order_release); }
    u64 fStamp() const noexcept { return mShared->mStamp.load(std::memory_order_acquire); }
    void fRaiseReload() noexcept { mShared->mReload.store(true, std::memory_order_release); }

    // One frame of `frameSeconds`: polls when due and takes the force variable; true when a
    // reload request was raised, which is cleared.
    bool fTick(f32 frameSeconds);

private:
    struct tShared
    {
        std::string mPath;
        std::atomic<u64> mStamp{0};
        std::atomic<bool> mReload{false};
    };
    std::shared_ptr<tShared> mShared;
    tJobQueue mQueue;
    bool mTimerStarted = false;
    f32 mTimer = 0.0f;
};
} // namespace Ekr
