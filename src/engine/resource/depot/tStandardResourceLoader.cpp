/*
 * Drives the load of one file as a state machine that the owner polls through fUpdate.
 * fInitiateLoad queues a combined open and read; once that is done, fUpdate moves the block into
 * the resource's buffer, records the file's time stamp and releases mFile. The released mFile is
 * what marks the load as complete, so a failure or a cancel has to be reported before that test. A
 * loader that only opens its file first goes through fOnFileOpened, which sizes the buffer and
 * queues the read.
 */
#include "engine/resource/depot/tStandardResourceLoader.hpp"

#include "engine/base/memory/tMemoryProviders.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr
{
tStandardResourceLoader::~tStandardResourceLoader() = default;

Rtti::tClassId tStandardResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

// Answers for this class's own id and leaves other ids to the base, so a query for a base class
// still succeeds.
const tResourceLoader* tStandardResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tResourceLoader::fIsA(classId);
}

namespace
{
// The block of a whole loose file, given on the file reader once its size is known.
void* fAllocWholeFile(u64 size, const tFilePathPtr& path)
{
    const u32 bytes = static_cast<u32>(size);
    return tResourceMemoryProvider::fInstance().fAlloc(
        bytes,
        tAllocStamp("Resource", __FILE__, __LINE__, "", bytes, tAllocStamp::tBorrowedText{path.fCStr()}));
}

void fFreeWholeFile(void* block)
{
    tResourceMemoryProvider::fInstance().fFree(block);
}

// The reader knows the step only as a void pointer. The cast back is valid because fReadStep
// stores exactly a tResourceReadStep pointer, not one to a derived class.
void fRunReadStep(void* step, void* block, u32 bytes) noexcept
{
    static_cast<tResourceReadStep*>(step)->fRunOn(static_cast<u8*>(block), bytes);
}

void fDropReadStep(void* step) noexcept
{
    delete static_cast<tResourceReadStep*>(step);
}
} // namespace

tAsyncFile::tWholeFileBlock tStandardResourceLoader::fFileBlock() noexcept
{
    return {&fAllocWholeFile, &fFreeWholeFile};
}

// Gives an empty tAfterRead when the class has no record (raw bytes), when its record has no hook,
// or when the hook returns null.
tAsyncFile::tAfterRead tStandardResourceLoader::fReadStep() const
{
    const tResourceTypeInfo* type = fFindResourceType(mResource->fId().mClassId);
    tResourceReadStep* step =
        type != nullptr && type->fNewReadStep != nullptr ? type->fNewReadStep(*mResource) : nullptr;
    if (step == nullptr)
    {
        return {};
    }
    return {&fRunReadStep, &fDropReadStep, step};
}

void tStandardResourceLoader::fInitiateLoad()
{
    tResourceLoader::fInitiateLoad();
    // A loose file is opened and read in one trip to the reader.
    mWhole = true;
    mFile = tAsyncFile::fOpenAndReadWhole(mResource->fGetPath(), mResource->fLoadPriority(), fFileBlock());
}

void tStandardResourceLoader::fSetPriority(u32 priority)
{
    if (mFile)
    {
        mFile->fSetPriority(priority);
    }
}

s32 tStandardResourceLoader::fUpdate()
{
    if (mFile)
    {
        // A cancel is not acted on while the request is pending: the reader may still be writing
        // into the buffer's block, so it must not be freed yet.
        if (mFile->fPollPending())
        {
            return cInProgress;
        }
        if (mFile->fFailed())
        {
            if (mWhole && mFile->fState() == tAsyncFile::cReadFailed && fCancelRequested())
            {
                // A cancelled load never got to its read before.
                fOnLoadFailed();
                return cCancelled;
            }
            if (mFile->fState() == tAsyncFile::cOpenFailed)
            {
                fOnOpenFailed();
            }
            else
            {
                fOnReadFailed();
            }
            return cFailed;
        }
        if (mFile->fState() == tAsyncFile::cOpened)
        {
            fOnFileOpened();
        }
        else if (mFile->fState() == tAsyncFile::cReadDone)
        {
            fOnReadComplete();
        }
    }
    // Tested after the completion steps, so a cancel that arrives with the finished read still
    // frees the buffer that was just filled.
    if (fCancelRequested())
    {
        fFreeBuffer();
        return cCancelled;
    }
    if (mFailed)
    {
        return cFailed;
    }
    // A read that finished in this call has already released mFile, so completion is reported at
    // once. After a mere open, mFile is still held and the load goes on.
    return mFile ? cInProgress : cComplete;
}

void tStandardResourceLoader::fOnFileOpened()
{
    if (fCancelRequested())
    {
        return;
    }
    const u64 size = mFile->fSize();
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    // The size is tested before it is narrowed to 32 bits: 0x100000010 would otherwise pass as 16
    // bytes. The largest size let through is 0xFFFFFFFF.
    if (size >= 0x100000000ull || buffer == nullptr)
    {
        // fOnLoadFailed releases mFile, which alone would read as complete in fUpdate; the flag
        // turns it into a failure.
        mFailed = true;
        fOnLoadFailed();
        return;
    }
    const u32 bytes = static_cast<u32>(size);
    buffer->fAlloc(bytes, fMakeAllocStamp(__FILE__, __LINE__, bytes));
    // A failed allocation shows as a size below the one asked for. An empty file passes, since 0
    // is not below 0.
    if (buffer->fSize() < bytes)
    {
        mFailed = true;
        fOnLoadFailed();
        return;
    }
    mFile->fRead({buffer->fData(), bytes, 0, bytes, mFile->fBaseOffset(), 0}, mResource->fLoadPriority());
}

void tStandardResourceLoader::fOnReadComplete()
{
    u32 bytes = 0;
    void* block = mFile->fTakeBuffer(&bytes);
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    if (mWhole)
    {
        if (buffer == nullptr)
        {
            // The block taken from the file belongs to the loader until a buffer adopts it, so
            // without a buffer it must be freed here.
            fFreeWholeFile(block);
            mFailed = true;
            fOnLoadFailed();
            return;
        }
        buffer->fAdopt(static_cast<u8*>(block), bytes);
    }
    // What the reader did on the bytes goes with them to the type's hook.
    auto* step = static_cast<tResourceReadStep*>(mFile->fTakeAfterRead());
    if (buffer != nullptr)
    {
        buffer->fSetReadStep(step);
    }
    else
    {
        delete step;
    }
    fOnLoadSucceeded();
}

void tStandardResourceLoader::fOnLoadSucceeded()
{
    // The time stamp comes from the file object, so it is read before the release.
    fSetTimeStamp(mFile->fLastWriteTime());
    mFile.fRelease();
}

void tStandardResourceLoader::fOnLoadFailed()
{
    fFreeBuffer();
    mFile.fRelease();
}
} // namespace Ekr
