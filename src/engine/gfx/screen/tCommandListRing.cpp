#include "engine/gfx/screen/tCommandListRing.hpp"

#include "engine/base/workers/tWorkerJobPool.hpp"
#include "engine/gfx/device/tDevice.hpp"

namespace Ekr::Gfx
{
tCommandListRing::~tCommandListRing()
{
    fWait();
}

bool tCommandListRing::fSubmit(std::function<void()> work, bool multithreaded)
{
    s32 slot = -1;
    u32 entry = 0;
    u32 ticket = 0;
    if (multithreaded && mDevice.fDeferredContext(0) != nullptr)
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (u32 k = mCount; k < cSlotCount; ++k)
        {
            if ((mSlotsInUse & (1u << k)) == 0 && mDevice.fDeferredContext(k) != nullptr)
            {
                slot = static_cast<s32>(k);
                break;
            }
        }
        if (slot >= 0)
        {
            mSlotsInUse |= 1u << slot;
            if (mCount == cSlotCount)
            {
                // The oldest entry makes room.
                if (mRing[mRead].mList != nullptr)
                {
                    mRing[mRead].mList->Release();
                }
                mRing[mRead] = tEntry();
                mRead = (mRead + 1) % cSlotCount;
                --mCount;
            }
            entry = mWrite;
            ticket = ++mNextTicket;
            mRing[entry] = tEntry{nullptr, false, ticket};
            mWrite = (mWrite + 1) % cSlotCount;
            ++mCount;
        }
    }
    if (slot < 0)
    {
        work();
        return false;
    }
    fPostWorkerJob(
        [this, work = std::move(work), slot, entry, ticket]
        {
            mDevice.fBindWorkerThread(static_cast<u32>(slot));
            Platform::D3d11::tDeviceContext* const context = mDevice.fContextForThread();
            Platform::D3d11::tCommandList* list = nullptr;
            if (context != nullptr && context->fIsDeferred())
            {
                context->ClearState();
                mDevice.fSetStateInvalid(1);
                mDevice.fSetBoundPass(nullptr);
                work();
                list = mDevice.fFinishWorkerCommandList();
                mDevice.fSetStateInvalid(1);
            }
            else
            {
                // No deferred context on this thread (the pool runs jobs inline without
                // workers): the work goes straight to the calling thread's context.
                work();
            }
            fStore(entry, ticket, list);
        });
    return true;
}

void tCommandListRing::fStore(u32 entry, u32 ticket, Platform::D3d11::tCommandList* list)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mRing[entry].mTicket != ticket)
    {
        if (list != nullptr)
        {
            list->Release();
        }
        return;
    }
    mRing[entry].mList = list;
    mRing[entry].mReady = true;
    mReadyChanged.notify_all();
}

void tCommandListRing::fWait()
{
    for (;;)
    {
        Platform::D3d11::tCommandList* list = nullptr;
        {
            // Asleep until the oldest job is done: its worker needs the processor more than a
            // thread looking at the ring.
            std::unique_lock<std::mutex> lock(mLock);
            mReadyChanged.wait(lock, [this] { return mCount == 0 || mRing[mRead].mReady; });
            if (mCount == 0)
            {
                return;
            }
            tEntry& oldest = mRing[mRead];
            list = oldest.mList;
            oldest = tEntry();
            mRead = (mRead + 1) % cSlotCount;
            --mCount;
        }
        if (list != nullptr)
        {
            mDevice.fExecuteCommandList(list);
        }
    }
}

void tCommandListRing::fFreeSlots() noexcept
{
    std::lock_guard<std::mutex> lock(mLock);
    mSlotsInUse = 0;
}

u32 tCommandListRing::fQueuedCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCount;
}

u32 tCommandListRing::fSlotsInUse() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSlotsInUse;
}
} // namespace Ekr::Gfx
