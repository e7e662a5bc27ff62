#pragma once

// The small value everything that samples a texture holds: the texture named one of four ways
// (a texture record of a loaded file, a texture resource, a platform handle, or an object
// owning a handle), with the sampler's filter and address modes. At most one source is set;
// every setter releases the others first.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"

namespace Ekr
{
class tResourceDepot;
}

namespace Ekr::Gfx
{
// A loaded texture as the references read it.
struct tTextureFile
{
    tTexturePlatformHandle* mPlatformHandle = nullptr;
    f32 mSamplerValue = 0.0f;
    // The sampler the texture chooses for itself when bound by resource (its kind decides).
    u8 mFilterMode = 0;
    u8 mAddressMode = 0;
    // An atlas: its sub-textures across and down, and their size in texels (0 when not one).
    u16 mSubTexCountX = 0;
    u16 mSubTexCountY = 0;
    u16 mSubTexWidth = 0;
    u16 mSubTexHeight = 0;
};

// A texture named inside a loaded file: its class id, its path and, once resolved, the resource.
struct tTextureFileRecord
{
    Rtti::tClassId mClassId = 0;
    tFilePathPtr mPath;
    tResource* mResource = nullptr;
};

class tTextureReference
{
public:
    // Finds the loaded texture file of a resource (null while it is not loaded). The renderer
    // sets it at start-up; until then resources give no texture file.
    using tTextureFileResolver = const tTextureFile* (*)(const tResource& resource);
    static void fSetTextureFileResolver(tTextureFileResolver resolver) noexcept;

    tTextureReference() noexcept = default;
    tTextureReference(const tTextureReference& other) noexcept { fCopyFrom(other); }
    tTextureReference& operator=(const tTextureReference& other) noexcept;
    ~tTextureReference() { fRelease(); }

    void fRelease() noexcept;
    void fSetFileTexture(const tTextureFileRecord* record) noexcept;
    void fSetResource(tResource* resource) noexcept;
    void fSetPlatformHandle(tTexturePlatformHandle* handle) noexcept;
    void fSetHandleOwner(tTextureHandleOwner* owner) noexcept;
    // The depot's texture resource of the path.
    void fSetFromPath(tResourceDepot& depot, const tFilePathPtr& path);

    void fSetSampler(u8 filter, u8 addressMode) noexcept
    {
        mFilterMode = filter;
        fSetAddressModes(addressMode);
    }
    void fSetAddressModes(u8 mode) noexcept { fSetAddressModes(mode, mode, mode); }
    void fSetAddressModes(u8 u, u8 v, u8 w) noexcept
    {
        mAddressU = u;
        mAddressV = v;
        mAddressW = w;
    }

    const tTextureFile* fTextureFile() const noexcept;
    tTexturePlatformHandle* fPlatformHandle() const noexcept;
    // Binds the handle (or an empty slot) with the sampler; true when there was a handle.
    bool fBind(tDeviceContext& context, u32 slot) const;
    bool fIsNull() const noexcept
    {
        return mFileTexture == nullptr && !mResource && !mPlatformHandle && !mHandleOwner;
    }

    // By source; file records compare by class id and path. Sampler settings are not compared.
    bool operator==(const tTextureReference& other) const noexcept;

    u8 fFilterMode() const noexcept { return mFilterMode; }
    u8 fAddressU() const noexcept { return mAddressU; }
    u8 fAddressV() const noexcept { return mAddressV; }
    u8 fAddressW() const noexcept { return mAddressW; }

private:
    void fCopyFrom(const tTextureReference& other) noexcept;

    const tTextureFileRecord* mFileTexture = nullptr;
    tResourcePtr mResource;
    tRefCounterPtr<tTexturePlatformHandle> mPlatformHandle;
    tRefCounterPtr<tTextureHandleOwner> mHandleOwner;
    u8 mFilterMode = 0;
    u8 mAddressU = 0;
    u8 mAddressV = 0;
    u8 mAddressW = 0;
};
} // namespace Ekr::Gfx
