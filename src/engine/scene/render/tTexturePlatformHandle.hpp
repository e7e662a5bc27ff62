#pragma once

// The renderer's side of a texture as the scene's texture users see it: a counted platform
// handle, objects that own one (render targets and the like), and the device context that
// binds a handle with its sampler to a shader slot.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr::Gfx
{
class tTexturePlatformHandle : public tThreadSafeRefCounter
{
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
// sampler built from the filter and the three address modes (the border colour follows U).
class tDeviceContext
{
public:
    virtual void fBindTexture(u32 slot, const tTexturePlatformHandle* handle, u8 filter, u8 addressU,
                              u8 addressV, u8 addressW, f32 samplerValue) = 0;

protected:
    ~tDeviceContext() = default;
};
} // namespace Ekr::Gfx
