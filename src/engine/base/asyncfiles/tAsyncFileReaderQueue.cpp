#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/asyncfiles/tReadCursor.hpp"

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/tZlibInflater.hpp"

#include <algorithm>
#include <atomic>

namespace Ekr
{
namespace
{
tDevVarU32 gMaxWorkQueueSize("Resources_MaxWorkQueueSize", 8192);
tDevVarU32 gMaxReprioritizeQueue("Resources_MaxReprioritizeQueue", 2048);
tDevVarU32 gMaxDeleteQueue("Resources_MaxDeleteQueue", 32768);

// A queue holds at least two entries, whatever an option file asks.
u32 fQueueSize(const tDevVarU32& size) noexcept
{
    return size.fValue() < 2 ? 2 : size.fValue();
}

std::atomic<u32> gLevelCount{1};
} // namespace

void tFileRequestInbox::fPush(tAsyncFile* request) noexcept
{
    if (mOverflowCount.load(std::memory_order_acquire) == 0 && mRing.fPush(request))
    {
        return;
    }
    std::lock_guard lock(mOverflowLock);
    mOverflow.fReserve(1);
    mOverflow.fPushBack(request);
    mOverflowCount.fetch_add(1, std::memory_order_release);
}

bool tFileRequestInbox::fPop(tAsyncFile*& request) noexcept
{
    if (mRing.fPop(request))
    {
        return true;
    }
    if (mOverflowCount.load(std::memory_order_acquire) == 0)
    {
        return false;
    }
    std::lock_guard lock(mOverflowLock);
    if (!mOverflow.fPopFront(request))
    {
        return false;
    }
    mOverflowCount.fetch_sub(1, std::memory_order_release);
    return true;
}

void fSetFileReaderLevelCount(u32 count) noexcept
{
    gLevelCount.store(count == 0 ? 1 : count, std::memory_order_relaxed);
}

u32 fFileReaderLevelCount() noexcept
{
    return gLevelCount.load(std::memory_order_relaxed);
}

tReadSlots& tAsyncFileReaderQueue::fReadSlots()
{
    if (!mReadSlots)
    {
        mReadSlots = std::make_unique<tReadSlots>(cSectorSize);
    }
    return *mReadSlots;
}

tAsyncFileReaderQueue::tAsyncFileReaderQueue(s32 affinityMask)
    : tEventThread("AsyncFileReaderQueue", affinityMask == 0 ? 1 : affinityMask),
      mLevelCount(fFileReaderLevelCount()), mLevels(new std::unique_ptr<tFileReaderLevel>[mLevelCount]),
      mDeleteInbox(fQueueSize(gMaxDeleteQueue)), mInflateWindow(std::make_unique<tInflateWindow>())
{
    for (u32 level = 0; level < mLevelCount; ++level)
    {
        mLevels[level] = std::make_unique<tFileReaderLevel>(fQueueSize(gMaxWorkQueueSize),
                                                            fQueueSize(gMaxReprioritizeQueue));
    }
    fStartThread();
}

tAsyncFileReaderQueue::~tAsyncFileReaderQueue()
{
    fStopThread();
}

void tAsyncFileReaderQueue::fPush(tFileRequestInbox& inbox, tAsyncFile* request) noexcept
{
    inbox.fPush(request);
    fWake();
}

void tAsyncFileReaderQueue::fQueueOpen(tAsyncFile* request, u32 level) noexcept
{
    mQueued.fetch_add(1, std::memory_order_acq_rel);
    fPush(fLevel(level).mOpens.mInbox, request);
}

void tAsyncFileReaderQueue::fQueueRead(tAsyncFile* request, u32 level) noexcept
{
    mQueued.fetch_add(1, std::memory_order_acq_rel);
    fPush(fLevel(level).mReads.mInbox, request);
}

void tAsyncFileReaderQueue::fQueueReprioritize(tAsyncFile* request, u32 level) noexcept
{
    fPush(fLevel(level).mReprioritizeInbox, request);
}

void tAsyncFileReaderQueue::fQueueDelete(tAsyncFile* file) noexcept
{
    fPush(mDeleteInbox, file);
}

bool tAsyncFileReaderQueue::fHasWork() const noexcept
{
    if (!mDeleteInbox.fIsEmpty())
    {
        return true;
    }
    for (u32 level = 0; level < mLevelCount; ++level)
    {
        const tFileReaderLevel& at = *mLevels[level];
        if (at.mOpens.fHasWork() || at.mReads.fHasWork() || !at.mReprioritizeInbox.fIsEmpty())
        {
            return true;
        }
    }
    return false;
}

void tAsyncFileReaderQueue::fProcess()
{
    while (fHasWork() && fProcessOne())
    {
    }
}

// One unit of work, in the order of service; false when none was found.
bool tAsyncFileReaderQueue::fProcessOne()
{
    tAsyncFile* request = nullptr;
    if (mDeleteInbox.fPop(request))
    {
        delete request;
        return true;
    }
    for (u32 level = 0; level < mLevelCount; ++level)
    {
        tFileReaderLevel& at = *mLevels[level];
        if (fReprioritizeOne(level))
        {
            return true;
        }
        if (at.mReads.fPop(request))
        {
            fServeRead(at.mReads, request);
            tAsyncFile::fSignalProgress();
            return true;
        }
        if (at.mOpens.fPop(request))
        {
            request->fOpenOnThread();
            fCountServed(1);
            tAsyncFile::fSignalProgress();
            return true;
        }
    }
    return false;
}

bool tAsyncFileReaderQueue::fReprioritizeOne(u32 level)
{
    tAsyncFile* request = nullptr;
    if (!mLevels[level]->mReprioritizeInbox.fPop(request))
    {
        return false;
    }
    // Only less urgent levels are searched: a priority is only ever raised.
    for (u32 from = level + 1; from < mLevelCount; ++from)
    {
        tFileReaderLevel& at = *mLevels[from];
        if (fTakeOut(at.mOpens, request))
        {
            mLevels[level]->mOpens.mPending.fReserve(1);
            mLevels[level]->mOpens.mPending.fPushBack(request);
            break;
        }
        if (fTakeOut(at.mReads, request))
        {
            mLevels[level]->mReads.mPending.fReserve(1);
            mLevels[level]->mReads.mPending.fPushBack(request);
            break;
        }
    }
    return true;
}

void tAsyncFileReaderQueue::fServeRead(tFileRequestQueue& queue, tAsyncFile* request)
{
    if (!request->fIsMergeableRead())
    {
        request->fReadOnThread();
        fCountServed(1);
        return;
    }
    if (!mBatch)
    {
        mBatch.reset(new tAsyncFile*[cMergeCount]);
        mKeys.reset(new tBatchKey[cMergeCount]);
        mMergeBlock.reset(new u8[cMergeBytes]);
        mSteps.reset(new tAsyncFile::tDeferredStep[cMergeCount]{});
    }
    // Each part's range is read once into a key of the batch: the sort and the runs below
    // compare keys side by side, not the parts (a cache line each, last written by the owner).
    tBatchKey* keys = mKeys.get();
    u32 count = 0;
    tAsyncFile* next = request;
    do
    {
        if (!next->fIsMergeableRead() || next->mParent != request->mParent)
        {
            queue.mHeld = next;
            break;
        }
        next->mBatchSlot = count;
        keys[count++] = {next->mRead.mOffset, next->mRead.mOffset + next->mRead.mBytesToRead, next};
    } while (count < cMergeCount && queue.fPop(next));
    const auto byOffset = [](const tBatchKey& a, const tBatchKey& b) { return a.mOffset < b.mOffset; };
    // Parts at one offset (the same range asked for twice) may come in any order: each takes
    // its own copy. No stable sort, whose buffer comes from the heap each time.
    if (!std::is_sorted(keys, keys + count, byOffset))
    {
        std::sort(keys, keys + count, byOffset);
    }
    tAsyncFile** batch = mBatch.get();
    for (u32 i = 0; i < count; ++i)
    {
        batch[i] = keys[i].mPart;
    }
    // Runs of neighbours: each next part starts within a sector of the run's end, and the run
    // from its first sector to its end fits the merge block.
    for (u32 first = 0; first < count;)
    {
        const u64 start = keys[first].mOffset - keys[first].mOffset % cSectorSize;
        u64 end = keys[first].mEnd;
        u32 last = first + 1;
        for (; last < count; ++last)
        {
            const u64 partEnd = std::max(end, keys[last].mEnd);
            if (keys[last].mOffset > end + cSectorSize || partEnd - start > cMergeBytes)
            {
                break;
            }
            end = partEnd;
        }
        tAsyncFile::fReadPartsOnThread(batch + first, last - first, mMergeBlock.get(), cMergeBytes,
                                       mSteps.get());
        first = last;
    }
    // The owners take what was read from here on, while the reader runs the steps they have
    // not taken.
    fCountServed(count);
    tAsyncFile::fSignalProgress();
    tAsyncFile::fRunDeferredSteps(mSteps.get(), count);
}

bool tAsyncFileReaderQueue::fTakeOut(tFileRequestQueue& queue, tAsyncFile* request)
{
    if (queue.mHeld == request)
    {
        queue.mHeld = nullptr;
        return true;
    }
    if (queue.mPending.fRemove(request))
    {
        return true;
    }
    tAsyncFile* item = nullptr;
    while (queue.mInbox.fPop(item))
    {
        if (item == request)
        {
            return true;
        }
        queue.mPending.fReserve(1);
        queue.mPending.fPushBack(item);
    }
    return false;
}
} // namespace Ekr
