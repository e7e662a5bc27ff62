/*
 * Connects a resource's load to a chunked download: the constructor makes the request,
 * fInitiateLoad gives it the resource's buffer as destination, and repeated fUpdate calls pump it
 * until it ends. A null mRequest stands for failure, so a start that cannot go on releases the
 * request and the next fUpdate returns cFailed.
 */
#include "engine/resource/providers/tCloudStorageResourceLoader.hpp"

namespace Ekr
{
tCloudStorageResourceLoader::tCloudStorageResourceLoader(tResource& resource, tCloudStorage* storage)
    : tResourceLoader(resource)
{
    if (storage != nullptr)
    {
        mRequest = tCloudStorageReadRequest::fCreate(resource.fGetPath(), *storage);
    }
}

tCloudStorageResourceLoader::~tCloudStorageResourceLoader() = default;

Rtti::tClassId tCloudStorageResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tCloudStorageResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tResourceLoader::fIsA(classId);
}

void tCloudStorageResourceLoader::fInitiateLoad()
{
    tResourceLoader::fInitiateLoad();
    if (!mRequest)
    {
        return;
    }
    const u32 size = mRequest->fSize();
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    buffer->fAlloc(size, fMakeAllocStamp(__FILE__, __LINE__, size));
    // The download would overrun a buffer that came out too small, so the request is dropped here
    // and fUpdate reports the failure.
    if (buffer->fSize() < size)
    {
        buffer->fFree();
        mRequest.fRelease();
        return;
    }
    mRequest->fStart(buffer->fData(), size);
}

s32 tCloudStorageResourceLoader::fUpdate()
{
    if (!mRequest)
    {
        return cFailed;
    }
    if (fCancelRequested())
    {
        fFreeBuffer();
        mRequest.fRelease();
        return cCancelled;
    }
    mRequest->fPump();
    if (!mRequest->fIsFinished())
    {
        return cInProgress;
    }
    // The outcome is read before the release, which may destroy the request.
    const bool complete = mRequest->fIsComplete();
    mRequest.fRelease();
    if (complete)
    {
        return cComplete;
    }
    fFreeBuffer();
    return cFailed;
}
} // namespace Ekr
