#pragma once

// The thread on which resource files are opened, read and deleted. Requests are queued with a
// priority level (0 the most urgent) and served one at a time: deletions first, then level by
// level, within a level moves to it first, then reads, then opens. A queued request can be
// raised to a more urgent level. Each inbox is a lock-free ring with one producer thread; a
// producer that finds its inbox full yields until there is room, so nothing is lost.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tEventThread.hpp"
#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/base/containers/tRingQueue.hpp"

#include <memory>

namespace Ekr
{
class tAsyncFile;

// The number of priority levels of queues made from now on; 1 until the application sets 5.
void fSetFileReaderLevelCount(u32 count) noexcept;
u32 fFileReaderLevelCount() noexcept;

class AsyncFileReaderQueue : public tEventThread
{
public:
    // A mask of 0 pins the reader to the first processor.
    explicit AsyncFileReaderQueue(s32 affinityMask);
    ~AsyncFileReaderQueue() override;

    // A level at or past the level count means the last level.
    void fQueueOpen(tAsyncFile* request, u32 level) noexcept;
    void fQueueRead(tAsyncFile* request, u32 level) noexcept;
    // Raises a request that is still queued to a more urgent level.
    void fQueueReprioritize(tAsyncFile* request, u32 level) noexcept;
    // Deletes the file object on the reader thread.
    void fQueueDelete(tAsyncFile* file) noexcept;

    u32 fLevelCount() const noexcept { return mLevelCount; }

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
            return mPending.fPopFront(request) || mInbox.fPop(request);
        }
        bool fHasWork() const noexcept { return mPending.fCount() != 0 || !mInbox.fIsEmpty(); }

        tRingQueue<tAsyncFile*> mInbox;
        tRingBuffer<tAsyncFile*> mPending;
    };

    struct tFileReaderLevel
    {
        tFileReaderLevel(u32 workSize, u32 reprioritizeSize)
            : mOpens(workSize), mReads(workSize), mReprioritizeInbox(reprioritizeSize)
        {
        }

        tFileRequestQueue mOpens;
        tFileRequestQueue mReads;
        tRingQueue<tAsyncFile*> mReprioritizeInbox;
    };

    tFileReaderLevel& fLevel(u32 level) noexcept
    {
        return *mLevels[level < mLevelCount ? level : mLevelCount - 1];
    }
    void fPush(tRingQueue<tAsyncFile*>& inbox, tAsyncFile* request) noexcept;
    bool fHasWork() const noexcept;
    bool fProcessOne();
    bool fReprioritizeOne(u32 level);
    static bool fTakeOut(tFileRequestQueue& queue, tAsyncFile* request);

    u32 mLevelCount;
    std::unique_ptr<std::unique_ptr<tFileReaderLevel>[]> mLevels;
    tRingQueue<tAsyncFile*> mDeleteInbox;
};
} // namespace Ekr
