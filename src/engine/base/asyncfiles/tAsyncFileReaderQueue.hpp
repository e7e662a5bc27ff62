#pragma once

// The thread on which resource files are opened, read and deleted. Requests are queued with a
// priority level (0 the most urgent) and served one at a time: deletions first, then level by
// level, within a level moves to it first, then reads, then opens. A queued request can be
// raised to a more urgent level. Each inbox is a lock-free ring with one producer thread, sized
// by the "Resources_Max*" settings; when it is full, requests wait in a locked overflow behind
// it, so a burst of requests grows the queue and nothing is lost or blocked.
//
// Plain reads of parts of one opened file (package entries) queued one after another at a
// level are served together: the reader takes them out, sorts them by offset and reads each
// run of neighbours (gaps of at most a sector, up to `cMergeBytes`) with one call into the
// system, copying each part's bytes to its own destination (a run of one part is read straight
// into it). A part that the one call could not deliver is read again on its own, so each part
// ends as its own read would have.

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/workers/tEventThread.hpp"
#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/base/containers/tRingQueue.hpp"

#include <atomic>
#include <memory>
#include <mutex>

namespace Ekr
{
class tInflateWindow;
class tReadSlots;

// A ring for one producer thread and the reader: lock-free while it has room, and followed by
// a locked overflow that takes requests while the ring is full or the overflow is not empty,
// so the order of requests is kept.
class tFileRequestInbox
{
public:
    explicit tFileRequestInbox(u32 capacity) : mRing(capacity), mOverflow(0) {}

    void fPush(tAsyncFile* request) noexcept;
    bool fPop(tAsyncFile*& request) noexcept;
    bool fIsEmpty() const noexcept
    {
        return mRing.fIsEmpty() && mOverflowCount.load(std::memory_order_acquire) == 0;
    }
    u32 fRingCapacity() const noexcept { return mRing.fCapacity(); }

private:
    tRingQueue<tAsyncFile*> mRing;
    std::mutex mOverflowLock;
    tRingBuffer<tAsyncFile*> mOverflow;
    std::atomic<u32> mOverflowCount{0};
};

// The number of priority levels of queues made from now on; 1 until the application sets 5.
void fSetFileReaderLevelCount(u32 count) noexcept;
u32 fFileReaderLevelCount() noexcept;

class tAsyncFileReaderQueue : public tEventThread
{
public:
    // A mask of 0 pins the reader to the first processor.
    explicit tAsyncFileReaderQueue(s32 affinityMask);
    ~tAsyncFileReaderQueue() override;

    // A level at or past the level count means the last level.
    void fQueueOpen(tAsyncFile* request, u32 level) noexcept;
    void fQueueRead(tAsyncFile* request, u32 level) noexcept;
    // Raises a request that is still queued to a more urgent level.
    void fQueueReprioritize(tAsyncFile* request, u32 level) noexcept;
    // Deletes the file object on the reader thread.
    void fQueueDelete(tAsyncFile* file) noexcept;

    u32 fLevelCount() const noexcept { return mLevelCount; }
    // The level a request queued at `level` lands in.
    u32 fLevelIndex(u32 level) const noexcept { return level < mLevelCount ? level : mLevelCount - 1; }
    // The capacity of each open and read ring (from "Resources_MaxWorkQueueSize").
    u32 fWorkRingCapacity() const noexcept { return mLevels[0]->mOpens.mInbox.fRingCapacity(); }

    // The reader thread's scratch memory: the read slots of a streamed range (made on first
    // use) and the inflate window.
    static constexpr u32 cSectorSize = 4096;
    tReadSlots& fReadSlots();
    tInflateWindow& fInflateWindow() noexcept { return *mInflateWindow; }

    // The most bytes and parts one merged read takes.
    static constexpr u32 cMergeBytes = 0x40000;
    static constexpr u32 cMergeCount = 512;
    // The calls into the system that read file data, made so far by this reader.
    u64 fSystemReadCount() const noexcept { return mSystemReads.load(std::memory_order_relaxed); }
    void fCountSystemRead() noexcept { mSystemReads.fetch_add(1, std::memory_order_relaxed); }
    // Whether every open and read queued so far has been served: the reader has nothing in
    // flight. A look from any thread; the answer may be old by the time it is used.
    bool fIsIdle() const noexcept
    {
        return mServed.load(std::memory_order_acquire) == mQueued.load(std::memory_order_acquire);
    }

protected:
    void fProcess() override;

private:
    // One kind of request at one level: the producer's inbox, and the reader's own ring of
    // requests taken out of the inbox without being served (served first).
    struct tFileRequestQueue
    {
        tFileRequestQueue(u32 capacity) : mInbox(capacity), mPending(capacity) {}
        bool fPop(tAsyncFile*& request) noexcept
        {
            if (mHeld != nullptr)
            {
                request = mHeld;
                mHeld = nullptr;
                return true;
            }
            return mPending.fPopFront(request) || mInbox.fPop(request);
        }
        bool fHasWork() const noexcept
        {
            return mHeld != nullptr || mPending.fCount() != 0 || !mInbox.fIsEmpty();
        }

        tFileRequestInbox mInbox;
        tRingBuffer<tAsyncFile*> mPending;
        // Taken out while gathering parts to merge and not mergeable: served next.
        tAsyncFile* mHeld = nullptr;
    };

    struct tFileReaderLevel
    {
        tFileReaderLevel(u32 workSize, u32 reprioritizeSize)
            : mOpens(workSize), mReads(workSize), mReprioritizeInbox(reprioritizeSize)
        {
        }

        tFileRequestQueue mOpens;
        tFileRequestQueue mReads;
        tFileRequestInbox mReprioritizeInbox;
    };

    tFileReaderLevel& fLevel(u32 level) noexcept { return *mLevels[fLevelIndex(level)]; }
    void fPush(tFileRequestInbox& inbox, tAsyncFile* request) noexcept;
    bool fHasWork() const noexcept;
    bool fProcessOne();
    bool fReprioritizeOne(u32 level);
    static bool fTakeOut(tFileRequestQueue& queue, tAsyncFile* request);
    // Serves a read taken out of the queue, with the mergeable parts queued behind it.
    void fServeRead(tFileRequestQueue& queue, tAsyncFile* request);

    u32 mLevelCount;
    std::unique_ptr<std::unique_ptr<tFileReaderLevel>[]> mLevels;
    tFileRequestInbox mDeleteInbox;
    std::unique_ptr<tReadSlots> mReadSlots;
    std::unique_ptr<tInflateWindow> mInflateWindow;
    // The block a merged read lands in (made at the first merge) and the parts being merged.
    std::unique_ptr<u8[]> mMergeBlock;
    std::unique_ptr<tAsyncFile*[]> mBatch;
    // A part of the batch with its range: where it starts and ends in the file.
    struct tBatchKey
    {
        u64 mOffset;
        u64 mEnd;
        tAsyncFile* mPart;
    };
    std::unique_ptr<tBatchKey[]> mKeys;
    std::unique_ptr<tAsyncFile::tDeferredStep[]> mSteps;
    std::atomic<u64> mSystemReads{0};
    // Opens and reads queued (by any thread) and served (by the reader alone, a plain store), on
    // lines of their own: a look while the reader is idle finds both in the looker's cache.
    alignas(64) std::atomic<u64> mQueued{0};
    alignas(64) std::atomic<u64> mServed{0};
    // Counts the requests served so far into `mServed`.
    void fCountServed(u64 count) noexcept
    {
        mServed.store(mServed.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }
};
} // namespace Ekr
