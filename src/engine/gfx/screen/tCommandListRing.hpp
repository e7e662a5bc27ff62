#pragma once

// The screen's deferred command lists: jobs recorded on the engine's worker threads, each on
// one of the device's two deferred contexts, and a ring of the two lists they finish, which
// the main thread executes in submission order on the immediate context. A job takes the first
// free context from the number of lists already queued on; when none is free, or
// multithreading is off, the work runs at once on the calling thread's context.

#include "engine/base/core/Types.hpp"
#include "platform/gfx/D3d11.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tCommandListRing
{
public:
    static constexpr u32 cSlotCount = 2;

    explicit tCommandListRing(tDevice& device) noexcept : mDevice(device) {}
    // Waits for the jobs still out and executes their lists.
    ~tCommandListRing();
    tCommandListRing(const tCommandListRing&) = delete;
    tCommandListRing& operator=(const tCommandListRing&) = delete;

    // `work` runs with the thread's render context set: on a worker bound to deferred context
    // k (render context k + 1), or here. True when it went to a worker.
    bool fSubmit(std::function<void()> work, bool multithreaded);
    // Executes the queued lists in order on the immediate context as they become ready, until
    // none is queued.
    void fWait();
    // Every deferred context may take a job again (once per frame, after the wait).
    void fFreeSlots() noexcept;
    u32 fQueuedCount() const;
    u32 fSlotsInUse() const;

private:
    struct tEntry
    {
        Platform::D3d11::tCommandList* mList = nullptr;
        bool mReady = false;
        // Tells a job whose entry was dropped and reused from the entry's new job.
        u32 mTicket = 0;
    };

    void fStore(u32 entry, u32 ticket, Platform::D3d11::tCommandList* list);

    tDevice& mDevice;
    mutable std::mutex mLock;
    // Told when a job stores its list.
    std::condition_variable mReadyChanged;
    u32 mSlotsInUse = 0;
    tEntry mRing[cSlotCount];
    u32 mWrite = 0;
    u32 mRead = 0;
    u32 mCount = 0;
    u32 mNextTicket = 0;
};
} // namespace Ekr::Gfx
