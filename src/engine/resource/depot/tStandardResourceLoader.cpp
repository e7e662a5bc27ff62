#include "engine/resource/depot/tStandardResourceLoader.hpp"

namespace Ekr
{
tStandardResourceLoader::~tStandardResourceLoader() = default;

Rtti::tClassId tStandardResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tStandardResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tResourceLoader::fIsA(classId);
}

void tStandardResourceLoader::fInitiateLoad()
{
    tResourceLoader::fInitiateLoad();
    mFile = tAsyncFile::fOpen(mResource->fGetPath(), mResource->fLoadPriority());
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
        if (mFile->fIsPending())
        {
            return cInProgress;
        }
        if (mFile->fFailed())
        {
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
    if (fCancelRequested())
    {
        fFreeBuffer();
        return cCancelled;
    }
    if (mFailed)
    {
        return cFailed;
    }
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
    if (size >= 0x100000000ull || buffer == nullptr)
    {
        mFailed = true;
        fOnLoadFailed();
        return;
    }
    const u32 bytes = static_cast<u32>(size);
    buffer->fAlloc(bytes, fMakeAllocStamp(__FILE__, __LINE__, bytes));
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
    mFile->fTakeBuffer();
    fOnLoadSucceeded();
}

void tStandardResourceLoader::fOnLoadSucceeded()
{
    fSetTimeStamp(mFile->fLastWriteTime());
    mFile.fRelease();
}

void tStandardResourceLoader::fOnLoadFailed()
{
    fFreeBuffer();
    mFile.fRelease();
}
} // namespace Ekr
