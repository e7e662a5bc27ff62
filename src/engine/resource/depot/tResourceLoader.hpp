#pragma once

// The base of every loader: it moves one resource's bytes from storage into the resource's
// buffer. While a resource loads it owns one loader, and the depot's update calls the loader's
// `fUpdate` (through the resource) until the loader reports an end. Loaders never block: file
// input goes through the file reader thread, or is read on this thread only when its bytes are
// in memory already (tAsyncFile::fReadOnCaller). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/rtti/tClassId.hpp"

namespace Ekr
{
class tResourceLoader
{
public:
    // Results of `fUpdate`.
    enum eResult : s32
    {
        cComplete = 0,
        cFailed = 1,
        cCancelled = 2,
        cInProgress = 3,
    };

    explicit tResourceLoader(tResource& resource) noexcept;
    virtual ~tResourceLoader();
    tResourceLoader(const tResourceLoader&) = delete;
    tResourceLoader& operator=(const tResourceLoader&) = delete;

    // Each loader class has an id of its own; `fIsA` answers for the class and its bases.
    static Rtti::tClassId fClassId() noexcept;
    virtual const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept;

    // Attaches to the resource and gives it a fresh buffer.
    virtual void fInitiateLoad();
    virtual void fRequestCancel() noexcept { mCancelRequested = 1; }
    virtual s32 fUpdate() = 0;
    // Above 0: more reading before the type's hook may look at the data; 0: ready for the
    // hook; below 0: finished, the hook is not run again.
    virtual s32 fLoadState() const noexcept { return 0; }
    virtual void fSetPriority(u32 priority) { (void)priority; }

    bool fCancelRequested() const noexcept { return mCancelRequested != 0; }
    tResource& fResource() const noexcept { return *mResource; }

protected:
    // Makes this the resource's loader; the resource then queues itself in its depot.
    void fAttach();
    void fSetBuffer(tLoadInPlaceResourceBuffer* buffer) noexcept;
    tLoadInPlaceResourceBuffer* fBuffer() const noexcept { return mResource->fBuffer(); }
    // Frees the buffer's block when there is one.
    void fFreeBuffer() noexcept;
    void fSetTimeStamp(u64 stamp) noexcept { mResource->fSetTimeStamp(stamp); }
    // The stamp of a resource-data block: type "Resource", the loader's source and line, the
    // byte count and the resource's path.
    tAllocStamp fMakeAllocStamp(const char* file, u32 line, u32 bytes) const noexcept;

    tResourcePtr mResource;
    u32 mCancelRequested = 0;
};
} // namespace Ekr
