#pragma once

// The renderer's side of a texture as the scene's texture users see it: a counted handle of a
// device texture and its shader view, objects that own one (render targets and the like), and
// the device context that binds a handle with its sampler to a shader slot.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Platform::D3d11
{
class tResource;
class tView;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
// A device texture and its shader view, released together with the last reference. Either may
// be null: a failed creation leaves both null, a texture that is not sampled has no view.
class tTexturePlatformHandle : public tThreadSafeRefCounter
{
public:
    tTexturePlatformHandle() noexcept = default;
    // Takes over one reference to each.
    tTexturePlatformHandle(Platform::D3d11::tResource* resource, Platform::D3d11::tView* view) noexcept
        : mResource(resource), mView(view)
    {
    }
    ~tTexturePlatformHandle() override;
    tTexturePlatformHandle(const tTexturePlatformHandle&) = delete;
    tTexturePlatformHandle& operator=(const tTexturePlatformHandle&) = delete;

    Platform::D3d11::tResource* fResource() const noexcept { return mResource; }
    Platform::D3d11::tView* fView() const noexcept { return mView; }

    static void fReleaseIfSet(tTexturePlatformHandle* handle) noexcept
    {
        if (handle != nullptr)
        {
            handle->fRelease();
        }
    }

private:
    Platform::D3d11::tResource* mResource = nullptr;
    Platform::D3d11::tView* mView = nullptr;
};

// Render targets and other objects that own a platform handle.
class tTextureHandleOwner : public tThreadSafeRefCounter
{
public:
    virtual tTexturePlatformHandle* fPlatformHandle() const = 0;
};

// Sampler address modes; any other value samples with wrap.
inline constexpr u8 cAddressModeWrap = 0;
inline constexpr u8 cAddressModeClamp = 1;
inline constexpr u8 cAddressModeMirror = 2;
inline constexpr u8 cAddressModeBorderWhite = 3;
inline constexpr u8 cAddressModeBorderBlack = 4;

constexpr u8 fSamplerAddressMode(u8 mode) noexcept
{
    return mode <= cAddressModeBorderBlack ? mode : cAddressModeWrap;
}

// What a texture binding is handed to: the handle (null leaves the slot empty) and the
// sampler built from the filter and the three address modes.
class tDeviceContext
{
public:
    virtual void fBindTexture(u32 slot, const tTexturePlatformHandle* handle, u8 filter, u8 addressU,
                              u8 addressV, u8 addressW, f32 samplerValue) = 0;

protected:
    ~tDeviceContext() = default;
};
} // namespace Ekr::Gfx
