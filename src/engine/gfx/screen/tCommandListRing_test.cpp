#include "engine/gfx/screen/tCommandListRing.hpp"

#include "engine/gfx/device/tDevice.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

int fExecutedLists()
{
    int count = 0;
    for (const std::string& call : D3d::fRecordedCalls())
    {
        count += call.rfind("immediate.ExecuteCommandList", 0) == 0 ? 1 : 0;
    }
    return count;
}

// The wait returns once the jobs out have stored their lists, whether they end before it
// starts waiting or while it waits (the first job is held until another thread lets it go),
// and executes each job's list once.
TEST(tCommandListRing, TheWaitEndsWhenTheWorkersStoreTheirLists)
{
    D3d::fResetMachine();
    D3d::fClearRecordedCalls();
    {
        tDevice device;
        ASSERT_NE(device.fDeferredContext(0), nullptr);
        tCommandListRing ring(device);
        for (const bool heldWhileWaiting : {false, true})
        {
            SCOPED_TRACE(heldWhileWaiting ? "a job still held as the wait starts" : "jobs done at once");
            D3d::fClearRecordedCalls();
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            std::atomic<int> ran{0};
            if (!heldWhileWaiting)
            {
                release.set_value();
            }
            EXPECT_TRUE(ring.fSubmit(
                [&ran, released]
                {
                    released.wait();
                    ++ran;
                },
                true));
            EXPECT_TRUE(ring.fSubmit([&ran] { ++ran; }, true));
            std::thread releaser;
            if (heldWhileWaiting)
            {
                releaser = std::thread(
                    [&release]
                    {
                        // Lets the wait begin first; the result is the same either way.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        release.set_value();
                    });
            }
            ring.fWait();
            if (releaser.joinable())
            {
                releaser.join();
            }
            EXPECT_EQ(ran.load(), 2);
            EXPECT_EQ(ring.fQueuedCount(), 0u);
            EXPECT_EQ(fExecutedLists(), 2);
            ring.fFreeSlots();
        }
    }
    D3d::fResetMachine();
}
} // namespace
} // namespace Ekr::Gfx
