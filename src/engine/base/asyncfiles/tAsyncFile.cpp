#include "engine/base/asyncfiles/tAsyncFile.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/asyncfiles/tReadCursor.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/memory/tGlobalHeap.hpp"
#include "engine/base/threads/tThread.hpp"
#include "engine/base/workers/tSpinWait.hpp"
#include "engine/base/core/ProcessorPause.hpp"
#include "engine/base/files/tZlibInflater.hpp"
#include "platform/kernel/StopRequest.hpp"
#include "platform/thread/Event.hpp"
#include "platform/thread/Thread.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <new>
#include <vector>

#include <cmath>
#include <cstring>

namespace Ekr
{
namespace
{
tDevVarBool gSlowLoadEnable("Debug_Resources_SlowLoad_Enable", false);
tDevVarFloat gSlowLoadOpenTimeS("Debug_Resources_SlowLoad_OpenTimeS", 1.0f);
tDevVarFloat gSlowLoadReadTimeS("Debug_Resources_SlowLoad_ReadTimeS", 1.0f);

// Plain ranges up to this size are read with one call on the reader itself; longer ones stream
// through the read slots, several blocks in flight.
constexpr u64 cDirectReadBytes = tAsyncFileReaderQueue::cMergeBytes;
// Looks at a step the reader is running before the owner sleeps until the reader has run it
// (some tens of microseconds; a relocation takes a few).
constexpr u32 cStepSpinLooks = 2000;
// A wait looks at the stop request at least this often.
constexpr u32 cStopCheckMs = 20;
// A waiter first watches the count this long: the reader finishes small reads every few
// microseconds, and a waiter that does not sleep costs neither side a system call (the reader
// wakes only sleeping waiters).
constexpr u32 cWaitSpinMicroseconds = 50;
// The shortest watch that a short sleep brings back.
constexpr u32 cLeastWaitSpinMicroseconds = cWaitSpinMicroseconds / 8;

// This thread's watch before it sleeps (`tAsyncFile::fNextWaitSpin`).
thread_local u32 gWaitSpin = cWaitSpinMicroseconds;

// The count is read without the lock; a reader takes the lock and notifies only while someone
// waits, so finishing a request costs no call into the operating system when nobody waits.
struct tProgressEvent
{
    std::mutex mLock;
    std::condition_variable mChanged;
    std::atomic<u64> mCount{0};
    std::atomic<u32> mWaiters{0};
};

tProgressEvent& fProgressEvent() noexcept
{
    // Never destroyed: readers may still finish requests while the process exits.
    static tNeverDestroyed<tProgressEvent> event;
    return event.fGet();
}

void fSlowLoadSleep(f32 seconds) noexcept
{
    if (gSlowLoadEnable && seconds > 0.0f)
    {
        Platform::fSleepMilliseconds(fTruncateSaturated<u32>(seconds * 1000.0f));
    }
}

std::ptrdiff_t fSystemCachedRead(const Platform::tFile& file, const Platform::tFile::tSpan* spans, u32 count,
                                 u64 offset)
{
    return file.fReadSpansAtIfCached(spans, count, offset);
}

std::atomic<tAsyncFile::tCachedRead> gCachedRead{&fSystemCachedRead};

// A part the calling thread kept, with its range, for the runs of a serve.
struct tKeptKey
{
    const void* mParent;
    u64 mOffset;
    u64 mEnd;
    tAsyncFile* mPart;
};

// The reads a thread kept (`fReadOnCaller`), in the order asked (null: let go since), and what a
// serve of them uses: their keys and the block a run lands in.
struct tCallerReads
{
    std::vector<tAsyncFile*> mParts;
    std::vector<tKeptKey> mKeys;
    std::vector<Platform::tFile::tSpan> mSpans;
    // Where the bytes between two parts go, and a run of overlapping parts.
    std::unique_ptr<u8[]> mGap;
    std::unique_ptr<u8[]> mBlock;
};

thread_local tCallerReads tCallerKept;
} // namespace

void* tAsyncFile::operator new(std::size_t size)
{
    void* block = size <= 0xFFFFFFFFu ? tGlobalHeap::fGlobal().fAllocDirect(static_cast<u32>(size)) : nullptr;
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    return block;
}

void tAsyncFile::operator delete(void* block) noexcept
{
    tGlobalHeap::fGlobal().fFreeDirect(block);
}

tAsyncFile::tAsyncFile(tAsyncFileReaderQueue& queue, const tFilePathPtr& path) noexcept
    : mQueue(&queue), mPath(path)
{
}

tAsyncFile::~tAsyncFile()
{
    // A part let go while its thread still keeps its read (on that thread).
    if (mCallerSlot != 0)
    {
        tCallerKept.mParts[mCallerSlot - 1] = nullptr;
    }
    // A whole file read but never taken.
    if (mWhole.mFree != nullptr && mRead.mDestination != nullptr)
    {
        mWhole.mFree(mRead.mDestination);
    }
    if (mAfterRead.mDrop != nullptr && mAfterRead.mContext != nullptr)
    {
        mAfterRead.mDrop(mAfterRead.mContext);
    }
}

tAsyncFilePtr tAsyncFile::fOpen(const tFilePathPtr& path, u32 priority, tAsyncFileReaderQueue* queue)
{
    tAsyncFileReaderQueue& reader = queue != nullptr ? *queue : tAsyncFileSystem::fNextQueue();
    tAsyncFilePtr file(new tAsyncFile(reader, path));
    file->fSetState(cOpenPending);
    file->mLevelCount = reader.fLevelCount();
    file->mQueuedLevel = reader.fLevelIndex(priority);
    reader.fQueueOpen(file.fGetRawPtr(), priority);
    return file;
}

tAsyncFilePtr tAsyncFile::fOpenAndReadWhole(const tFilePathPtr& path, u32 priority,
                                            const tWholeFileBlock& block, tAsyncFileReaderQueue* queue)
{
    tAsyncFileReaderQueue& reader = queue != nullptr ? *queue : tAsyncFileSystem::fNextQueue();
    tAsyncFilePtr file(new tAsyncFile(reader, path));
    file->mWhole = block;
    file->fSetState(cOpenPending);
    file->mLevelCount = reader.fLevelCount();
    file->mQueuedLevel = reader.fLevelIndex(priority);
    reader.fQueueOpen(file.fGetRawPtr(), priority);
    return file;
}

tAsyncFilePtr tAsyncFile::fOpenAndReadHead(const tFilePathPtr& path, u32 priority, u32 bytes,
                                           const tWholeFileBlock& block, tAsyncFileReaderQueue* queue)
{
    if (bytes == 0)
    {
        return fOpen(path, priority, queue);
    }
    tAsyncFileReaderQueue& reader = queue != nullptr ? *queue : tAsyncFileSystem::fNextQueue();
    tAsyncFilePtr file(new tAsyncFile(reader, path));
    file->mWhole = block;
    file->mHeadBytes = bytes;
    file->fSetState(cOpenPending);
    file->mLevelCount = reader.fLevelCount();
    file->mQueuedLevel = reader.fLevelIndex(priority);
    if (!file->fOpenAndReadHeadOnCaller())
    {
        reader.fQueueOpen(file.fGetRawPtr(), priority);
    }
    return file;
}

bool tAsyncFile::fOpenAndReadHeadOnCaller()
{
    // Whatever the reader is doing: what is in memory needs no turn of the reader's, which may
    // be busy with other files or wait for a processor. The caller found the file already (its
    // providers looked it up), so the open finds what it needs in memory as a rule; the head
    // must be there too, or the reader does it all.
    if (gSlowLoadEnable || !fOpenHandle())
    {
        return false;
    }
    const u64 size = std::min<u64>(mSize, mHeadBytes);
    void* block = size < 0x100000000ull ? mWhole.mAlloc(size, mPath) : nullptr;
    const tCachedRead cachedRead = gCachedRead.load(std::memory_order_relaxed);
    const Platform::tFile::tSpan span{block, static_cast<std::size_t>(size)};
    if (block == nullptr || cachedRead(mFile, &span, 1, 0) != static_cast<std::ptrdiff_t>(size))
    {
        if (block != nullptr)
        {
            mWhole.mFree(block);
        }
        mFile.fClose();
        mSize = 0;
        mLastWriteTime = 0;
        return false;
    }
    mQueue->fCountSystemRead();
    const u32 bytes = static_cast<u32>(size);
    mRead = {block, bytes, 0, bytes, 0, 0};
    fSetState(cReadDone);
    return true;
}

tAsyncFilePtr tAsyncFile::fCreateRead(tAsyncFile& file, u64 offset)
{
    return tAsyncFilePtr(fNewRead(file, offset));
}

tAsyncFile* tAsyncFile::fNewRead(tAsyncFile& file, u64 offset)
{
    // It names its file through the parent (`fPath`): no path of its own to hold and let go.
    auto* request = new tAsyncFile(*file.mQueue, tFilePathPtr());
    // A request made from another request reads through the same opened file (a package
    // entry's parts read through the package).
    request->mParent = file.mParent ? file.mParent.fGetRawPtr() : &file;
    request->mSize = file.mSize;
    // The file is open: its time is the one at the open, which the reader would give the part.
    request->mLastWriteTime = request->mParent->mLastWriteTime;
    request->mBaseOffset = offset;
    request->mLevelCount = file.mLevelCount;
    request->fSetState(cOpened);
    return request;
}

void tAsyncFile::fRead(const tReadDesc& read, u32 priority)
{
    // A later read of a file read at its head lands in the owner's memory: the block functions
    // no longer apply to the destination.
    if (mHeadBytes != 0)
    {
        mWhole = {};
    }
    mRead = read;
    mQueuedLevel = fLevelOf(priority);
    fSetState(cReadPending);
    mQueue->fQueueRead(this, priority);
}

bool tAsyncFile::fCanReadOnCaller(const tReadDesc& read) const noexcept
{
    if (mCallerSlot != 0 || fIsPending() || !fIsMergeablePart(read) || gSlowLoadEnable)
    {
        return false;
    }
    // Whatever the reader does meanwhile: the reads this thread keeps take only bytes in memory,
    // and what they cannot take goes to the reader at its level.
    return true;
}

void tAsyncFile::fReadOnCaller(const tReadDesc& read, u32 priority)
{
    if (mAfterRead.mDrop != nullptr && mAfterRead.mContext != nullptr)
    {
        mAfterRead.mDrop(mAfterRead.mContext);
    }
    mAfterRead = {};
    mStepClaim.store(cStepOpen, std::memory_order_relaxed);
    mRead = read;
    mQueuedLevel = fLevelOf(priority);
    fSetState(cReadPending);
    std::vector<tAsyncFile*>& parts = tCallerKept.mParts;
    parts.push_back(this);
    mCallerSlot = static_cast<u32>(parts.size());
}

bool tAsyncFile::fServeCallerReads()
{
    constexpr u64 cSector = tAsyncFileReaderQueue::cSectorSize;
    constexpr u64 cRunBytes = tAsyncFileReaderQueue::cMergeBytes;
    // Each part takes a span, and the gap before it (at most a sector) another.
    constexpr std::size_t cRunParts = Platform::tFile::cMaxSpans / 2;
    tCallerReads& kept = tCallerKept;
    if (kept.mParts.empty())
    {
        return false;
    }
    std::vector<tKeptKey>& keys = kept.mKeys;
    keys.clear();
    for (tAsyncFile* part : kept.mParts)
    {
        if (part != nullptr)
        {
            keys.push_back({part->mParent.fGetRawPtr(), part->mRead.mOffset,
                            part->mRead.mOffset + part->mRead.mBytesToRead, part});
        }
    }
    // Runs are of one file's neighbours: the keys by file and offset (most often asked so).
    const auto byPlace = [](const tKeptKey& a, const tKeptKey& b) {
        return a.mParent != b.mParent ? std::less<const void*>()(a.mParent, b.mParent)
                                      : a.mOffset < b.mOffset;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), byPlace))
    {
        std::sort(keys.begin(), keys.end(), byPlace);
    }
    const tCachedRead cachedRead = gCachedRead.load(std::memory_order_relaxed);
    std::vector<Platform::tFile::tSpan>& spans = kept.mSpans;
    bool delivered = false;
    for (std::size_t first = 0; first < keys.size();)
    {
        // Parts that overlap (one range asked for twice) cannot each have their span: such a run
        // lands in a block of its own and is copied out.
        const u64 start = keys[first].mOffset;
        u64 end = keys[first].mEnd;
        bool overlaps = false;
        std::size_t last = first + 1;
        for (; last < keys.size() && last - first < cRunParts && keys[last].mParent == keys[first].mParent;
             ++last)
        {
            const u64 partEnd = std::max(end, keys[last].mEnd);
            if (keys[last].mOffset > end + cSector || partEnd - start > cRunBytes)
            {
                break;
            }
            overlaps = overlaps || keys[last].mOffset < end;
            end = partEnd;
        }
        tAsyncFile& lead = *keys[first].mPart;
        const Platform::tFile& file = lead.mParent->mFile;
        lead.mQueue->fCountSystemRead();
        spans.clear();
        if (overlaps)
        {
            if (!kept.mBlock)
            {
                kept.mBlock.reset(new u8[cRunBytes]);
            }
            spans.push_back({kept.mBlock.get(), static_cast<std::size_t>(end - start)});
        }
        else
        {
            if (!kept.mGap)
            {
                kept.mGap.reset(new u8[cSector]);
            }
            u64 at = start;
            for (std::size_t i = first; i < last; ++i)
            {
                if (keys[i].mOffset > at)
                {
                    spans.push_back({kept.mGap.get(), static_cast<std::size_t>(keys[i].mOffset - at)});
                }
                spans.push_back({keys[i].mPart->mRead.mDestination, keys[i].mPart->mRead.mBytesToRead});
                at = keys[i].mEnd;
            }
        }
        const std::ptrdiff_t read = cachedRead(file, spans.data(), static_cast<u32>(spans.size()), start);
        const u64 got = read < 0 ? 0 : static_cast<u64>(read);
        for (std::size_t i = first; i < last; ++i)
        {
            tAsyncFile& part = *keys[i].mPart;
            if (keys[i].mEnd - start > got)
            {
                continue;
            }
            if (overlaps)
            {
                std::memcpy(part.mRead.mDestination, kept.mBlock.get() + (keys[i].mOffset - start),
                            part.mRead.mBytesToRead);
            }
            part.fSetState(cReadDone);
            delivered = true;
        }
        first = last;
    }
    // What the calling thread could not have without the disk goes to the reader, in the order
    // asked, at the level each part was asked or raised to.
    for (tAsyncFile* part : kept.mParts)
    {
        if (part == nullptr)
        {
            continue;
        }
        part->mCallerSlot = 0;
        if (part->fState() == cReadPending)
        {
            part->mQueue->fQueueRead(part, part->mQueuedLevel);
        }
    }
    kept.mParts.clear();
    if (delivered)
    {
        // A waiter that read the count before this serve sees it change.
        fSignalProgress();
    }
    return true;
}

void tAsyncFile::fSetCachedReadForTest(tCachedRead read) noexcept
{
    gCachedRead.store(read != nullptr ? read : &fSystemCachedRead, std::memory_order_relaxed);
}

void tAsyncFile::fSetAfterRead(const tAfterRead& afterRead) noexcept
{
    if (mAfterRead.mDrop != nullptr && mAfterRead.mContext != nullptr)
    {
        mAfterRead.mDrop(mAfterRead.mContext);
    }
    mAfterRead = afterRead;
    mStepClaim.store(cStepOpen, std::memory_order_relaxed);
}

void* tAsyncFile::fTakeAfterRead(bool* ran) noexcept
{
    // No step: nothing to claim (the reader only reads this line).
    if (mAfterRead.mRun == nullptr)
    {
        if (ran != nullptr)
        {
            *ran = false;
        }
        return nullptr;
    }
    // A step the reader ran already is seen with a load: the claim is taken (a write into the
    // line the reader last wrote) only while the step is still open.
    u32 claim = mStepClaim.load(std::memory_order_acquire);
    if (claim != cStepOpen || !mStepClaim.compare_exchange_strong(
                                  claim, cStepOwner, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // The reader is at this part's step: one relocation, a few microseconds at most, unless
        // the reader lost its processor meanwhile; then this thread sleeps until the reader,
        // told by the mark, wakes it, rather than take turns with every runnable thread.
        for (u32 looks = 0; looks < cStepSpinLooks && claim == cStepReader; ++looks)
        {
            fPauseProcessor();
            claim = mStepClaim.load(std::memory_order_acquire);
        }
        if (claim == cStepReader)
        {
            mStepClaim.compare_exchange_strong(claim, cStepWatched, std::memory_order_acq_rel,
                                               std::memory_order_acquire);
        }
        while (claim == cStepWatched || claim == cStepReader)
        {
            Platform::fWaitOnWord(mStepClaim, cStepWatched);
            claim = mStepClaim.load(std::memory_order_acquire);
        }
    }
    if (ran != nullptr)
    {
        *ran = claim == cStepRan;
    }
    void* context = mAfterRead.mContext;
    mAfterRead = {};
    return context;
}

void tAsyncFile::fEndRead(bool succeeded) noexcept
{
    if (succeeded && mAfterRead.mRun != nullptr)
    {
        mAfterRead.mRun(mAfterRead.mContext, mRead.mDestination, mRead.mCapacity);
        mStepClaim.store(cStepRan, std::memory_order_release);
    }
    fSetState(succeeded ? cReadDone : cReadFailed);
}

void tAsyncFile::fSetPriority(u32 priority)
{
    // A raise within the level the request waits at changes nothing: the request's state (a
    // line the reader writes) is not looked at and the reader is not woken for it.
    const u32 level = fLevelOf(priority);
    if (level < mQueuedLevel && fIsPending())
    {
        // A read the calling thread keeps goes to the reader, if it must, at this level.
        mQueuedLevel = level;
        if (mCallerSlot == 0)
        {
            mQueue->fQueueReprioritize(this, priority);
        }
    }
}

void* tAsyncFile::fTakeBuffer(u32* capacity) noexcept
{
    void* buffer = mRead.mDestination;
    if (capacity != nullptr)
    {
        *capacity = mRead.mCapacity;
    }
    mRead.mDestination = nullptr;
    mRead.mCapacity = 0;
    return buffer;
}

void tAsyncFile::fRelease() noexcept
{
    // A holder alone (most often a finished read request) skips the locked decrement: new
    // references come only from held ones (the reader counts its own hold on a part whose step
    // it runs, taken while the owner holds one), so a count of 1 cannot rise meanwhile. The
    // acquire load orders the deletion after the other holders' releases as the decrement would.
    if (mRefCount.load(std::memory_order_acquire) != 1 &&
        mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        return;
    }
    // A whole-file request that has ended holds no handle and the reader is done with it. A
    // reader with nothing in flight has nothing of this file either (its parts held it): the
    // handle is closed here rather than waking the reader for it.
    const u32 state = fState();
    if (mParent ||
        (mWhole.mAlloc != nullptr && mHeadBytes == 0 &&
         (state == cReadDone || state == cReadFailed || state == cOpenFailed)) ||
        mQueue->fIsIdle())
    {
        delete this;
    }
    else
    {
        mQueue->fQueueDelete(this);
    }
}

void tAsyncFile::fReleaseOnReader() noexcept
{
    if (mRefCount.load(std::memory_order_acquire) != 1 &&
        mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        return;
    }
    // On the reader itself: a file whose last reference the part held is deleted here, as the
    // reader's queue would have deleted it (the queue takes requests from owners only).
    tAsyncFile* parent = mParent.fGetRawPtr();
    if (parent != nullptr)
    {
        parent->fAddRef();
    }
    delete this;
    if (parent != nullptr)
    {
        parent->fReleaseOnReader();
    }
}

void tAsyncFile::fOpenOnThread()
{
    fSlowLoadSleep(gSlowLoadOpenTimeS.mValue);
    // A read request is never opened itself.
    if (mParent || !fOpenHandle())
    {
        fSetState(cOpenFailed);
        return;
    }
    if (mWhole.mAlloc == nullptr)
    {
        fSetState(cOpened);
        return;
    }
    fSlowLoadSleep(gSlowLoadReadTimeS.mValue);
    const bool read = fReadWholeOnThread();
    if (mHeadBytes == 0)
    {
        mFile.fClose();
    }
    fEndRead(read);
}

bool tAsyncFile::fOpenHandle()
{
    Platform::tFileInfo opened;
    mSize = mFile.fOpen(mPath.fView(), Platform::tFile::eMode::cRead, &opened) ? opened.mSize : 0;
    if (mSize == 0)
    {
        mFile.fClose();
        return false;
    }
    mLastWriteTime = opened.mWriteTime;
    return true;
}

bool tAsyncFile::fReadWholeOnThread()
{
    const u64 size = mHeadBytes != 0 ? std::min<u64>(mSize, mHeadBytes) : mSize;
    void* block = size < 0x100000000ull ? mWhole.mAlloc(size, mPath) : nullptr;
    if (block == nullptr)
    {
        return false;
    }
    const u32 bytes = static_cast<u32>(size);
    mRead = {block, bytes, 0, bytes, 0, 0};
    if (!fStreamRead())
    {
        mWhole.mFree(block);
        mRead.mDestination = nullptr;
        mRead.mCapacity = 0;
        return false;
    }
    return true;
}

void tAsyncFile::fReadOnThread()
{
    fSlowLoadSleep(gSlowLoadReadTimeS.mValue);
    // A part of an opened file (a package entry) carries the time its file had when opened,
    // which the reader took then: no call to the system for each entry.
    mLastWriteTime = mParent ? mParent->mLastWriteTime : mFile.fWriteTime();
    fEndRead(fStreamRead());
}

bool tAsyncFile::fIsMergeableRead() const noexcept
{
    return fIsMergeablePart(mRead);
}

bool tAsyncFile::fIsMergeablePart(const tReadDesc& read) const noexcept
{
    const u64 bytes = read.mBytesToRead;
    return mParent && mWhole.mAlloc == nullptr && read.mCompressed == 0 && read.mDestination != nullptr &&
           bytes != 0 && read.mCapacity == bytes && bytes <= tAsyncFileReaderQueue::cMergeBytes / 2 &&
           read.mOffset <= mSize && bytes <= mSize - read.mOffset;
}

void tAsyncFile::fReadPartsOnThread(tAsyncFile* const* parts, u32 count, u8* block, u64 bytes,
                                    tDeferredStep* steps)
{
    constexpr u64 cSector = tAsyncFileReaderQueue::cSectorSize;
    fSlowLoadSleep(gSlowLoadReadTimeS.mValue);
    const tAsyncFile& parent = *parts[0]->mParent;
    if (count == 1)
    {
        // A part alone is read straight into its destination with one call.
        tAsyncFile& part = *parts[0];
        const std::size_t got =
            parent.mFile.fReadAt(part.mRead.mDestination, part.mRead.mBytesToRead, part.mRead.mOffset);
        part.mQueue->fCountSystemRead();
        if (got != part.mRead.mBytesToRead)
        {
            part.fReadOnThread();
            return;
        }
        fDeliverPart(part, steps);
        return;
    }
    const u64 fileSize = parts[0]->mSize;
    const u64 start = parts[0]->mRead.mOffset - parts[0]->mRead.mOffset % cSector;
    u64 end = start;
    for (u32 i = 0; i < count; ++i)
    {
        end = std::max(end, parts[i]->mRead.mOffset + parts[i]->mRead.mBytesToRead);
    }
    u64 readSize = std::min((end - start + cSector - 1) / cSector * cSector, bytes);
    // No more than the file holds: a read past its end would take one more call to find it.
    if (readSize > fileSize - start)
    {
        readSize = fileSize - start;
    }
    const std::size_t got = parent.mFile.fReadAt(block, static_cast<std::size_t>(readSize), start);
    parts[0]->mQueue->fCountSystemRead();
    for (u32 i = 0; i < count; ++i)
    {
        tAsyncFile& part = *parts[i];
        const u64 from = part.mRead.mOffset - start;
        if (from + part.mRead.mBytesToRead > got)
        {
            // Not delivered (a file cut short since it was opened): read as if on its own.
            part.fReadOnThread();
            continue;
        }
        std::memcpy(part.mRead.mDestination, block + from, part.mRead.mBytesToRead);
        fDeliverPart(part, steps);
    }
}

void tAsyncFile::fDeliverPart(tAsyncFile& part, tDeferredStep* steps) noexcept
{
    // The part carries its file's time from when it was made (`fCreateRead`).
    if (part.mAfterRead.mRun == nullptr)
    {
        // The owner may let the part go from here on.
        part.fEndRead(true);
        return;
    }
    // What the step needs is taken before the owner may take the bytes; the part is held
    // until its step is settled.
    part.fAddRef();
    steps[part.mBatchSlot] = {&part, part.mAfterRead, part.mRead.mDestination, part.mRead.mCapacity};
    part.fSetState(cReadDone);
}

void tAsyncFile::fRunDeferredSteps(tDeferredStep* steps, u32 count) noexcept
{
    for (u32 slot = 0; slot < count; ++slot)
    {
        tDeferredStep& step = steps[slot];
        if (step.mPart == nullptr)
        {
            continue;
        }
        u32 claim = cStepOpen;
        if (step.mPart->mStepClaim.compare_exchange_strong(claim, cStepReader, std::memory_order_acq_rel,
                                                           std::memory_order_relaxed))
        {
            step.mStep.mRun(step.mStep.mContext, step.mDestination, step.mBytes);
            // An owner that marked the step sleeps on it; the reader's hold keeps the part alive
            // through the wake.
            if (step.mPart->mStepClaim.exchange(cStepRan, std::memory_order_acq_rel) == cStepWatched)
            {
                Platform::fWakeWord(step.mPart->mStepClaim, true);
            }
        }
        step.mPart->fReleaseOnReader();
        step.mPart = nullptr;
    }
}

bool tAsyncFile::fStreamRead()
{
    const Platform::tFile& file = mParent ? mParent->mFile : mFile;
    auto* destination = static_cast<u8*>(mRead.mDestination);
    const u64 capacity = mRead.mCapacity;
    u64 bytesToRead = mRead.mBytesToRead;
    if (bytesToRead == 0)
    {
        bytesToRead = mSize > mRead.mOffset ? static_cast<u32>(mSize - mRead.mOffset) : 0;
    }
    if (destination == nullptr || bytesToRead == 0)
    {
        return false;
    }
    if (mRead.mCompressed == 0 && bytesToRead == capacity && bytesToRead <= cDirectReadBytes)
    {
        // A small plain range goes straight into its destination with one call on this
        // thread: no blocks to hand to the pool and copy out again.
        const std::size_t got =
            file.fReadAt(destination, static_cast<std::size_t>(bytesToRead), mRead.mOffset);
        mQueue->fCountSystemRead();
        if (got != bytesToRead)
        {
            fLogRaw(LOG_GROUP_FILE, "Error reading game resources: %s\n", fPath().fCStr());
            return false;
        }
        return true;
    }
    tInflateWindow& window = mQueue->fInflateWindow();
    tZlibInflater inflater(false, &tInflateWindow::fWindowAlloc, &tInflateWindow::fWindowFree, &window);
    if (mRead.mCompressed != 0 && !inflater.fInit())
    {
        return false;
    }

    // Up to eight blocks in flight, issued into the slots in turn and consumed in the same
    // order, so that a slot is issued again only after it was waited for.
    tReadSlots& slots = mQueue->fReadSlots();
    constexpr u32 cSlots = tReadSlots::fSlotCount();
    tReadCursor cursor(file, mRead.mOffset, bytesToRead, slots.fSectorSize(), slots.fBlockSize());
    u64 issued = 0;
    u64 consumed = 0;
    bool ok = true;
    while (ok && issued < consumed + cSlots && cursor.fHasMore())
    {
        ok = cursor.fIssue(slots[static_cast<u32>(issued % cSlots)]);
        mQueue->fCountSystemRead();
        issued += ok ? 1 : 0;
    }
    u64 written = 0;
    while (ok && consumed < issued)
    {
        tReadSlot& slot = slots[static_cast<u32>(consumed % cSlots)];
        tReadSpan span;
        ++consumed;
        if (!fWaitSlot(slot, span))
        {
            // A failed or short read fails the range; its bytes never reach the destination.
            fLogRaw(LOG_GROUP_FILE, "Error reading game resources: %s\n", fPath().fCStr());
            ok = false;
            break;
        }
        if (mRead.mCompressed != 0)
        {
            const s32 result = inflater.fInflate(span.mData, span.mLength, destination + written,
                                                 static_cast<u32>(capacity - written));
            if (result < 0)
            {
                fLogRaw(LOG_GROUP_FILE, "Error decompressing game resources: %s\n", fPath().fCStr());
                ok = false;
                break;
            }
            written += static_cast<u64>(result);
        }
        else
        {
            if (span.mLength > capacity - written)
            {
                fLogRaw(LOG_GROUP_FILE, "Buffer overflow: %s\n", fPath().fCStr());
                ok = false;
                break;
            }
            std::memcpy(destination + written, span.mData, span.mLength);
            written += span.mLength;
        }
        if (cursor.fHasMore())
        {
            ok = cursor.fIssue(slot);
            mQueue->fCountSystemRead();
            issued += ok ? 1 : 0;
        }
    }
    // Reads still in flight after a failure end before their buffers are used again.
    for (; consumed < issued; ++consumed)
    {
        slots[static_cast<u32>(consumed % cSlots)].mOverlapped.fWait();
    }
    return ok && written == capacity;
}

void tAsyncFile::fBlockUntilOpened() const noexcept
{
    for (u64 seen = fProgressCount(); fState() == cOpenPending && !Platform::fStopRequested();
         seen = fProgressCount())
    {
        if (fState() == cOpenPending)
        {
            fWaitForProgress(seen, cStopCheckMs);
        }
    }
}

void tAsyncFile::fBlockUntilReadDone() const noexcept
{
    if (mCallerSlot != 0)
    {
        fServeCallerReads();
    }
    for (u64 seen = fProgressCount(); fState() == cReadPending && !Platform::fStopRequested();
         seen = fProgressCount())
    {
        if (fState() == cReadPending)
        {
            fWaitForProgress(seen, cStopCheckMs);
        }
    }
}

u64 tAsyncFile::fProgressCount() noexcept
{
    return fProgressEvent().mCount.load(std::memory_order_seq_cst);
}

void tAsyncFile::fWaitForProgress(u64 seen, u32 milliseconds) noexcept
{
    // Reads this thread kept are its own to serve: nothing else would.
    if (fServeCallerReads())
    {
        return;
    }
    tProgressEvent& event = fProgressEvent();
    if (event.mCount.load(std::memory_order_seq_cst) != seen)
    {
        return;
    }
    const u32 watch = std::min(gWaitSpin, milliseconds * 1000u);
    if (watch != 0)
    {
        for (tSpinWait spin(watch); spin.fSpin();)
        {
            if (event.mCount.load(std::memory_order_acquire) != seen)
            {
                return;
            }
        }
    }
    const auto asleep = std::chrono::steady_clock::now();
    {
        // Counted as a waiter before the count is looked at again under the lock: a reader that
        // counts after that look sees the waiter and notifies, one that counted before it is
        // seen.
        std::unique_lock lock(event.mLock);
        event.mWaiters.fetch_add(1, std::memory_order_seq_cst);
        event.mChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [&event, seen]
                                { return event.mCount.load(std::memory_order_seq_cst) != seen; });
        event.mWaiters.fetch_sub(1, std::memory_order_relaxed);
    }
    const auto slept = std::chrono::steady_clock::now() - asleep;
    gWaitSpin = fNextWaitSpin(
        gWaitSpin, static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(slept).count()));
}

u32 tAsyncFile::fWaitSpinMicroseconds() noexcept
{
    return gWaitSpin;
}

u32 tAsyncFile::fNextWaitSpin(u32 spin, u64 slept) noexcept
{
    if (slept > cWaitSpinMicroseconds)
    {
        return spin / 2;
    }
    return std::min(cWaitSpinMicroseconds,
                    std::max(std::min(spin, cWaitSpinMicroseconds) * 2, cLeastWaitSpinMicroseconds));
}

void tAsyncFile::fSignalProgress() noexcept
{
    tProgressEvent& event = fProgressEvent();
    event.mCount.fetch_add(1, std::memory_order_seq_cst);
    if (event.mWaiters.load(std::memory_order_seq_cst) != 0)
    {
        // Taking the lock waits out a waiter between its look at the count and its sleep.
        {
            std::lock_guard lock(event.mLock);
        }
        event.mChanged.notify_all();
    }
}

s32 tAsyncFileSystem::fReaderAffinityMask(u32 processors) noexcept
{
    const u32 count = processors == 0 ? 1 : processors;
    const u32 chosen = count <= 2 ? 1 : count <= 4 ? count - 1 : 3;
    return static_cast<s32>(1u << (chosen % count));
}

tAsyncFileReaderQueue& tAsyncFileSystem::fNextQueue()
{
    static tNeverDestroyed<tAsyncFileReaderQueue> queue(fReaderAffinityMask(fProcessorCount()));
    return queue.fGet();
}
} // namespace Ekr
