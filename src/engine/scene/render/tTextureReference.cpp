/*
 * Stores which source names a texture and turns it into a platform handle at the moment of use, so
 * a reference may be set before its file is loaded. Resources and file records go through one
 * process-wide resolver to a texture file, while direct handles and handle owners bypass it. Every
 * setter starts from fRelease, which also clears the sampler, so filter and address modes must be
 * set after the source.
 */
#include "engine/scene/render/tTextureReference.hpp"

#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <atomic>

namespace Ekr::Gfx
{
namespace
{
// Atomic so that one thread may install the resolver while others look textures up; the release
// store pairs with the acquire load in fResolve.
std::atomic<tTextureReference::tTextureFileResolver> gResolver{nullptr};

const tTextureFile* fResolve(const tResource* resource) noexcept
{
    // Loaded once, so the pointer tested for null is the same one that is called.
    const tTextureReference::tTextureFileResolver resolver = gResolver.load(std::memory_order_acquire);
    return resource != nullptr && resolver != nullptr ? resolver(*resource) : nullptr;
}
} // namespace

void tTextureReference::fSetTextureFileResolver(tTextureFileResolver resolver) noexcept
{
    gResolver.store(resolver, std::memory_order_release);
}

void tTextureReference::fCopyFrom(const tTextureReference& other) noexcept
{
    mFileTexture = other.mFileTexture;
    mResource = other.mResource;
    mPlatformHandle = other.mPlatformHandle;
    mHandleOwner = other.mHandleOwner;
    mFilterMode = other.mFilterMode;
    mAddressU = other.mAddressU;
    mAddressV = other.mAddressV;
    mAddressW = other.mAddressW;
}

tTextureReference& tTextureReference::operator=(const tTextureReference& other) noexcept
{
    // Without this test, self-assignment would release the source before copying it.
    if (&other != this)
    {
        fRelease();
        fCopyFrom(other);
    }
    return *this;
}

void tTextureReference::fRelease() noexcept
{
    mResource.fRelease();
    mPlatformHandle.fRelease();
    mHandleOwner.fRelease();
    mFileTexture = nullptr;
    mFilterMode = 0;
    mAddressU = 0;
    mAddressV = 0;
    mAddressW = 0;
}

void tTextureReference::fSetFileTexture(const tTextureFileRecord* record) noexcept
{
    fRelease();
    mFileTexture = record;
}

void tTextureReference::fSetResource(tResource* resource) noexcept
{
    fRelease();
    mResource = resource;
}

void tTextureReference::fSetPlatformHandle(tTexturePlatformHandle* handle) noexcept
{
    fRelease();
    mPlatformHandle = handle;
}

void tTextureReference::fSetHandleOwner(tTextureHandleOwner* owner) noexcept
{
    fRelease();
    mHandleOwner = owner;
}

void tTextureReference::fSetFromPath(tResourceDepot& depot, const tFilePathPtr& path)
{
    tResourceId id;
    id.mClassId = Rtti::FixedId::tTextureFile;
    id.mPath = path;
    // This local pointer holds the resource while fSetResource drops the old source and takes its
    // own hold.
    const tResourcePtr resource = depot.fQuery(id);
    fSetResource(resource.fGetRawPtr());
}

const tTextureFile* tTextureReference::fTextureFile() const noexcept
{
    if (mResource)
    {
        return fResolve(mResource.fGetRawPtr());
    }
    // A record whose mResource is still null gives no file, just like a resource the resolver does
    // not know yet.
    return mFileTexture != nullptr ? fResolve(mFileTexture->mResource) : nullptr;
}

tTexturePlatformHandle* tTextureReference::fPlatformHandle() const noexcept
{
    if (const tTextureFile* file = fTextureFile())
    {
        return file->mPlatformHandle;
    }
    // A texture named by resource or record has no handle until its file resolves, so the search
    // ends here.
    if (mResource || mFileTexture != nullptr)
    {
        return nullptr;
    }
    if (mPlatformHandle)
    {
        return mPlatformHandle.fGetRawPtr();
    }
    return mHandleOwner ? mHandleOwner->fPlatformHandle() : nullptr;
}

bool tTextureReference::fBind(tDeviceContext& context, u32 slot) const
{
    const tTexturePlatformHandle* handle = fPlatformHandle();
    const tTextureFile* file = fTextureFile();
    // Called even with a null handle, so the slot is emptied instead of keeping an earlier
    // texture. The filter is this reference's own, not the file's; only the sampler value comes
    // from the file, 0 without one.
    context.fBindTexture(slot, handle, mFilterMode, fSamplerAddressMode(mAddressU),
                         fSamplerAddressMode(mAddressV), fSamplerAddressMode(mAddressW),
                         file != nullptr ? file->mSamplerValue : 0.0f);
    return handle != nullptr;
}

// The first source set on the left side decides what is compared. If the other side uses a
// different kind, its matching member is null and the result is false, even when both would lead
// to the same handle.
bool tTextureReference::operator==(const tTextureReference& other) const noexcept
{
    if (mResource)
    {
        return mResource == other.mResource;
    }
    if (mPlatformHandle)
    {
        return mPlatformHandle == other.mPlatformHandle;
    }
    if (mHandleOwner)
    {
        return mHandleOwner == other.mHandleOwner;
    }
    if (mFileTexture != nullptr)
    {
        return other.mFileTexture != nullptr && other.mFileTexture->mClassId == mFileTexture->mClassId &&
               other.mFileTexture->mPath == mFileTexture->mPath;
    }
    return other.fIsNull();
}
} // namespace Ekr::Gfx
