/*
 * Polls a two-stage load forward as a state machine on mState. fInitiateLoad opens the file, and
 * calls of fUpdate then read the size word, allocate a block of that many bytes and read the
 * header into it. The load hook that tResource::fFinishLoad runs next may call fIssueRead, which
 * makes the load pending again until fUpdateParts has seen the parts through. fLoadState condenses
 * mState into the sign by which fFinishLoad chooses between running the hook, waiting and ending.
 */
#include "engine/resource/depot/tExplicitResourceLoader.hpp"

namespace Ekr
{
tExplicitResourceLoader::~tExplicitResourceLoader()
{
    fReleaseParts();
    mFile.fRelease();
}

Rtti::tClassId tExplicitResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tExplicitResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tResourceLoader::fIsA(classId);
}

void tExplicitResourceLoader::fInitiateLoad()
{
    tResourceLoader::fInitiateLoad();
    mFile = tAsyncFile::fOpen(mResource->fGetPath(), mResource->fLoadPriority());
}

void tExplicitResourceLoader::fSetPriority(u32 priority)
{
    // Only a pending request on mFile is changed. Parts already issued are not touched, and the
    // reads queued in fUpdateHeader take the resource's priority at that time.
    if (mFile && mFile->fIsPending())
    {
        mFile->fSetPriority(priority);
    }
}

s32 tExplicitResourceLoader::fLoadState() const noexcept
{
    // tResource::fFinishLoad runs the load hook on 0, keeps the loader on 1 and ends the load on
    // -1. A hook that issues no part leaves 0 standing, which ends the load too.
    switch (mState)
    {
        case cHeaderLoaded:
            return 0;
        case cPartsDone:
            return -1;
        default:
            return 1;
    }
}

u64 tExplicitResourceLoader::fDataSize() const noexcept
{
    return mFile ? mFile->fSize() : 0;
}

tAsyncFilePtr tExplicitResourceLoader::fIssueRead()
{
    mState = cPartsPending;
    tAsyncFilePtr part = tAsyncFile::fCreateRead(*mFile, fFileOffset());
    mParts.fPushBack(part);
    return part;
}

s32 tExplicitResourceLoader::fUpdate()
{
    if (mState < cHeaderLoaded)
    {
        return fUpdateHeader();
    }
    if (mState == cPartsPending)
    {
        return fUpdateParts();
    }
    return cComplete;
}

s32 tExplicitResourceLoader::fUpdateHeader()
{
    if (mFile->fIsPending())
    {
        return cInProgress;
    }
    if (mFile->fFailed())
    {
        fFreeBuffer();
        mFile.fRelease();
        return cFailed;
    }
    const bool readFinished = mFile->fState() == tAsyncFile::cReadDone;
    const u32 priority = mResource->fLoadPriority();
    if (mFile->fState() == tAsyncFile::cOpened && mState == cCreated)
    {
        mState = cReadingSizeWord;
        mFile->fRead({&mSizeWord, 4, 0, 4, fFileOffset() + mSizeWordOffset, fIsCompressed()}, priority);
    }
    else if (readFinished && mState == cReadingSizeWord)
    {
        mFile->fTakeBuffer();
        if (!fCancelRequested())
        {
            tLoadInPlaceResourceBuffer* buffer = fBuffer();
            // An empty header or a block that cannot be had would leave the load waiting for
            // ever: it fails instead.
            if (buffer == nullptr || mSizeWord == 0)
            {
                fFreeBuffer();
                return cFailed;
            }
            buffer->fAlloc(mSizeWord, fMakeAllocStamp(__FILE__, __LINE__, mSizeWord));
            if (buffer->fSize() < mSizeWord)
            {
                fFreeBuffer();
                return cFailed;
            }
            mState = cReadingHeader;
            mFile->fRead({buffer->fData(), mSizeWord, 0, mSizeWord, fFileOffset(), fIsCompressed()},
                         priority);
        }
    }
    else if (readFinished && mState == cReadingHeader)
    {
        mFile->fTakeBuffer();
        mState = cHeaderLoaded;
        fSetTimeStamp(mFile->fLastWriteTime());
    }
    if (fCancelRequested())
    {
        fFreeBuffer();
        return cCancelled;
    }
    // This is also cComplete on the call that took the size word and queued the header read:
    // fLoadState is 1 then, so fFinishLoad returns 0 and the load goes on.
    return readFinished ? cComplete : cInProgress;
}

s32 tExplicitResourceLoader::fUpdateParts()
{
    u32 finished = 0;
    // Parts are checked in the order of issue and the first pending one ends the pass, so a failed
    // third part is reported only once the first two have finished.
    for (const tAsyncFilePtr& part : mParts)
    {
        if (part->fIsPending())
        {
            return cInProgress;
        }
        if (part->fFailed())
        {
            fReleaseParts();
            return cFailed;
        }
        ++finished;
    }
    // An unload during the part reads ends the load once no read is pending any more. The
    // header was accepted by then: the resource lets its type release what the hook made before
    // it frees the data.
    if (fCancelRequested())
    {
        fReleaseParts();
        return cCancelled;
    }
    if (finished == mParts.fCount())
    {
        // Makes fLoadState return -1; at 0, fFinishLoad would run the load hook a second time.
        mState = cPartsDone;
        fReleaseParts();
        if (mCompletionCallback != nullptr)
        {
            mCompletionCallback(mCompletionUser, *mResource);
        }
    }
    return mState == cPartsDone ? cComplete : cInProgress;
}

void tExplicitResourceLoader::fReleaseParts() noexcept
{
    mParts.fSetCount(0);
}
} // namespace Ekr
