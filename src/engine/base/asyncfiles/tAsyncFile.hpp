#pragma once

// A file of the resource system read on the file-reader thread: an open file, or a read
// request that shares an open file's handle. The owner queues the open and the reads and
// polls the state; the reader thread opens, reads and finally deletes the file, so that its
// handle is closed where it was used. A read streams its range through the reader's block
// buffer in 64 KB blocks aligned to the block size, copying each block's bytes or inflating
// them (compressed package entries) into the destination, which must take exactly the bytes
// the range yields; a plain range of up to 256 KiB is read straight into its destination with
// one call. The settings "Debug_Resources_SlowLoad_*" make the reader sleep before each
// open and read, to try the game on slow media.
//
// Work that needs no disk is done on the calling thread instead of a trip to the reader and
// back, whatever the reader is doing (busy with other files, or waiting for a processor on a
// loaded machine): a package's open with its head, when the head is in the page cache; plain
// reads of parts that the owner keeps (`fReadOnCaller`) and serves in merged runs that take
// only bytes in memory, anything else going to the reader; and, while the reader has nothing
// in flight, the close of a released file. The calling thread never waits for the disk.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "platform/file/FileSystem.hpp"

#include <atomic>

namespace Ekr
{
class tAsyncFileReaderQueue;
class tAsyncFile;
using tAsyncFilePtr = tRefCounterPtr<tAsyncFile>;

class tAsyncFile
{
public:
    enum eState : u32
    {
        cOpenPending = 1,
        cOpened = 2,
        cOpenFailed = 3,
        cReadPending = 4,
        cReadDone = 5,
        cReadFailed = 6,
    };

    struct tReadDesc
    {
        void* mDestination = nullptr;
        // The destination must take exactly the bytes the range yields.
        u32 mCapacity = 0;
        u32 mReserved = 0;
        // 0 reads from the offset to the end of the file.
        u32 mBytesToRead = 0;
        u64 mOffset = 0;
        // 1: the range is a zlib stream, inflated into the destination.
        u32 mCompressed = 0;
    };

    // Where a whole-file read puts the file: `mAlloc` gives a block of the file's size on the
    // reader thread once the size is known (null refuses the file), `mFree` gives it back.
    struct tWholeFileBlock
    {
        void* (*mAlloc)(u64 size, const tFilePathPtr& path) = nullptr;
        void (*mFree)(void* block) = nullptr;
    };

    // A step the owner's data needs right after its bytes arrive, run on the reader thread
    // when a read succeeds: `mRun` gets the destination and the bytes read. A read served on
    // its own runs it before its state says so. Parts read with their neighbours in one call
    // are all told first and their steps run afterwards, in the order the parts were asked
    // for, which is the order the owner takes them in: the owner, whose own work on each part
    // is longer than a step, finds its steps run already, and one it takes before the reader
    // reached it is handed over not run and the owner does that work itself (`fTakeAfterRead`);
    // one the reader is running is waited for. The
    // request owns `mContext` until the owner takes it and gives it to `mDrop` when it goes
    // with it still held. `{}` is no step.
    struct tAfterRead
    {
        void (*mRun)(void* context, void* block, u32 bytes) noexcept;
        void (*mDrop)(void* context) noexcept;
        void* mContext;
    };

    // Queues the open of a file at a priority, on the given reader or the file system's.
    static tAsyncFilePtr fOpen(const tFilePathPtr& path, u32 priority,
                               tAsyncFileReaderQueue* queue = nullptr);
    // Queues the open of a file and the read of all of it in one trip to the reader: the state
    // goes from cOpenPending to cReadDone (the block is then taken with `fTakeBuffer`), to
    // cOpenFailed (no file, or an empty one) or to cReadFailed (a file of 4 GiB or more, a
    // refused block or a failed read; the block is then given back already). The handle is
    // closed on the reader as soon as the read ends; the write time is the one at the open.
    static tAsyncFilePtr fOpenAndReadWhole(const tFilePathPtr& path, u32 priority,
                                           const tWholeFileBlock& block,
                                           tAsyncFileReaderQueue* queue = nullptr);
    // Queues the open of a file and the read of its first `bytes` (all of a shorter file) in
    // one trip to the reader, or opens and reads it on the calling thread at once when those
    // bytes are in memory; the file stays open for reads of its parts. The state goes from
    // cOpenPending to cReadDone (the block, of the bytes read, is then taken with
    // `fTakeBuffer`), to cOpenFailed (no file, or an empty one) or to cReadFailed (a refused
    // block or a failed read; the block is then given back already, the file still open).
    static tAsyncFilePtr fOpenAndReadHead(const tFilePathPtr& path, u32 priority, u32 bytes,
                                          const tWholeFileBlock& block,
                                          tAsyncFileReaderQueue* queue = nullptr);
    // A read request on an open file, sharing its handle.
    static tAsyncFilePtr fCreateRead(tAsyncFile& file, u64 offset);
    // The same, not yet held: the first reference taken on it owns it.
    static tAsyncFile* fNewRead(tAsyncFile& file, u64 offset);

    // Queues a read of the range.
    void fRead(const tReadDesc& read, u32 priority);
    // Whether a read of the range may be kept on the calling thread (`fReadOnCaller`): a plain
    // read of a part of an opened file, not pending already.
    bool fCanReadOnCaller(const tReadDesc& read) const noexcept;
    // Keeps a read that `fCanReadOnCaller` allowed on the calling thread, which serves it with
    // every other read it kept, in the order asked, as soon as it polls one of them
    // (`fPollPending`), waits for progress (`fWaitForProgress`) or blocks on one: parts lying
    // side by side are read straight into their destinations with one call that takes only
    // bytes the system holds in memory,
    // and a part that call could not deliver goes to the reader at its level, so the calling
    // thread never waits for the disk. Such a part runs no after-read step on the caller (none
    // may be set) and must be polled and let go on the thread that asked for it.
    void fReadOnCaller(const tReadDesc& read, u32 priority);
    // Whether the open or read is still pending, once the reads this thread kept are served.
    bool fPollPending()
    {
        if (mCallerSlot != 0)
        {
            fServeCallerReads();
        }
        return fIsPending();
    }
    // Serves the reads the calling thread kept; true when it kept any.
    static bool fServeCallerReads();
    // Replaces the read that takes only bytes in memory, for tests; null gives the system's back.
    using tCachedRead = std::ptrdiff_t (*)(const Platform::tFile& file, const Platform::tFile::tSpan* spans,
                                           u32 count, u64 offset);
    static void fSetCachedReadForTest(tCachedRead read) noexcept;
    // Sets the step run after the next read; only while no read is pending.
    void fSetAfterRead(const tAfterRead& afterRead) noexcept;
    // Hands the step's context over to the owner (null when there is none); once the read is
    // no longer pending. A step the reader is running is waited for; `ran` tells whether the
    // step ran (false: the owner took it first, or there was none).
    void* fTakeAfterRead(bool* ran = nullptr) noexcept;
    // Raises a pending request to a more urgent level; nothing once it is served.
    void fSetPriority(u32 priority);
    bool fIsPending() const noexcept { return fState() == cOpenPending || fState() == cReadPending; }
    bool fFailed() const noexcept { return fState() == cOpenFailed || fState() == cReadFailed; }
    bool fIsDone() const noexcept
    {
        const u32 state = fState();
        return state == cOpened || state == cReadDone || state == cReadFailed;
    }
    u32 fState() const noexcept { return mState.load(std::memory_order_acquire); }
    // The destination of the last read, handed over.
    void* fTakeBuffer(u32* capacity = nullptr) noexcept;

    // Files and requests come from the engine's global heap (any thread may free them).
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    void fAddRef() noexcept { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release deletes a read request at once and hands a file to its reader thread,
    // or deletes it at once too while the reader has nothing in flight.
    void fRelease() noexcept;

    // On the reader thread.
    virtual void fOpenOnThread();
    virtual void fReadOnThread();
    // Whether the pending read is a plain read of a part of an opened file that the reader may
    // serve together with its neighbours.
    bool fIsMergeableRead() const noexcept;
    // Whether the part would be such a read with this range.
    bool fIsMergeablePart(const tReadDesc& read) const noexcept;
    // Serves the pending reads of parts of one opened file, sorted by offset and lying within
    // `bytes` of the first part's sector, with one read into `block` (a part alone straight
    // into its destination); parts it could not deliver are read on their own. A part with an
    // after-read step is told its read is done, held, and its step left in `steps` at the
    // part's slot in the reader's batch (`mBatchSlot`), for `fRunDeferredSteps` once every run
    // of the batch is read.
    struct tDeferredStep
    {
        tAsyncFile* mPart;
        tAfterRead mStep;
        void* mDestination;
        u32 mBytes;
    };
    static void fReadPartsOnThread(tAsyncFile* const* parts, u32 count, u8* block, u64 bytes,
                                   tDeferredStep* steps);
    // Runs the steps the owners have not taken, from the first slot on (owners work through
    // their parts in the order they asked for them, which is the slots'), and lets the parts
    // go; the slots end empty.
    static void fRunDeferredSteps(tDeferredStep* steps, u32 count) noexcept;
    // Block the calling thread until the open or the read is no longer pending, or until the
    // program is asked to stop (the request may then still be pending).
    void fBlockUntilOpened() const noexcept;
    void fBlockUntilReadDone() const noexcept;

    // The opens and reads finished so far by every reader. A waiter reads it before it looks
    // at its requests, then waits for it to change: it watches the count for a few
    // microseconds, then sleeps on an event the readers set rather than polling. How long it
    // watches is learnt by each thread from its own waits (`fNextWaitSpin`): while the reader
    // waits for the disk (a level's first load) a watch only burns the processor.
    static u64 fProgressCount() noexcept;
    // Blocks until the count differs from `seen` or the time has passed.
    static void fWaitForProgress(u64 seen, u32 milliseconds) noexcept;
    // How long the calling thread's next wait watches the count before it sleeps.
    static u32 fWaitSpinMicroseconds() noexcept;
    // The watch after a wait that watched `spin` microseconds in vain and then slept `slept`:
    // a sleep longer than the longest watch halves it (a few such waits end it), one that a
    // watch would have caught brings it back, doubled up to the longest.
    static u32 fNextWaitSpin(u32 spin, u64 slept) noexcept;
    // Told by a reader each time it finishes an open or a read.
    static void fSignalProgress() noexcept;

    // A read request's path is its file's.
    const tFilePathPtr& fPath() const noexcept { return mParent ? mParent->mPath : mPath; }
    u64 fSize() const noexcept { return mSize; }
    u64 fLastWriteTime() const noexcept { return mLastWriteTime; }
    // For a read request, the offset it was made at; 0 for a file.
    u64 fBaseOffset() const noexcept { return mBaseOffset; }

protected:
    tAsyncFile(tAsyncFileReaderQueue& queue, const tFilePathPtr& path) noexcept;
    // Deleted on the reader thread for a file, at its last release for a read request.
    virtual ~tAsyncFile();
    void fSetState(eState state) noexcept { mState.store(state, std::memory_order_release); }
    // Opens the file for reading and takes its size and last-write time; an empty file is
    // closed again and counts as not opened.
    bool fOpenHandle();
    // Reads the whole file just opened, or its head, into a block of its own (a whole-file or
    // head request).
    bool fReadWholeOnThread();
    // Opens the file and reads its head on the calling thread when the head is in memory;
    // false leaves the request as it was made, for the reader.
    bool fOpenAndReadHeadOnCaller();
    // Streams the current read into its destination; false on any failure.
    bool fStreamRead();
    // Ends the current read: runs the after-read step when it succeeded, then sets the state.
    void fEndRead(bool succeeded) noexcept;
    // Tells a part whose bytes arrived in its destination: done at once, or held with its
    // step left in its slot of `steps`.
    static void fDeliverPart(tAsyncFile& part, tDeferredStep* steps) noexcept;
    // A release by the reader thread of the hold it took on a part whose step it runs.
    void fReleaseOnReader() noexcept;
    // The reader's level a request queued at `priority` lands in.
    u32 fLevelOf(u32 priority) const noexcept { return priority < mLevelCount ? priority : mLevelCount - 1; }

    friend class tAsyncFileReaderQueue;

    // The members fall in three groups of cache lines, so that serving a package entry moves
    // as few lines between the owner's processor and the reader's as it can. Set as the object
    // is made and only read afterwards (for every part it serves the reader reads the parent,
    // the size and the block functions; the parent's handle):
    tAsyncFileReaderQueue* mQueue;
    tAsyncFilePtr mParent;
    Platform::tFile mFile;
    u64 mSize = 0;
    u64 mBaseOffset = 0;
    tWholeFileBlock mWhole;
    // The request, written by the owner before it is queued and read by the reader, with the
    // level it was last queued or raised to and the reader's count of levels (the owner's
    // alone, copied from the file so that a raise reads no line of the reader's): a raise that
    // would not move it to a more urgent level asks the reader nothing.
    u32 mQueuedLevel = 0;
    u32 mLevelCount = 1;
    // 1 + the part's place among the reads the owner's thread keeps (`fReadOnCaller`); 0 when
    // it keeps none of this part's.
    u32 mCallerSlot = 0;
    tReadDesc mRead;
    tAfterRead mAfterRead{};
    // What the reader writes as it serves a part, side by side in the object's last cache line
    // (the heap's blocks of this size start on a line), so that the owner's look at the outcome
    // and its release fetch one line from the reader; a part's time is its file's, copied as
    // the part is made, so the reader never reads the line of its file that the owner's counts
    // write.
    u64 mLastWriteTime = 0;
    std::atomic<u32> mState{0};
    // Who runs the after-read step of a part read with its neighbours: nobody yet, the reader
    // (running it; watched: the owner sleeps on the word until it has run), the owner (took it
    // first), or it ran.
    static constexpr u32 cStepOpen = 0;
    static constexpr u32 cStepReader = 1;
    static constexpr u32 cStepOwner = 2;
    static constexpr u32 cStepRan = 3;
    static constexpr u32 cStepWatched = 4;
    std::atomic<u32> mStepClaim{cStepOpen};
    // The part's place in the reader's batch (the reader's alone).
    u32 mBatchSlot = 0;
    std::atomic<s32> mRefCount{0};
    // For a file read at its head as it opens (`fOpenAndReadHead`): the most bytes read.
    u32 mHeadBytes = 0;
    tFilePathPtr mPath;
};

// The reader threads that serve new files; one in this program.
class tAsyncFileSystem
{
public:
    // The reader for the next file, made on first use: pinned to the last of up to four
    // processors, or to the fourth of more.
    static tAsyncFileReaderQueue& fNextQueue();
    static s32 fReaderAffinityMask(u32 processors) noexcept;
};
} // namespace Ekr
