#pragma once

// Binds texture references on a device: texture references (and everything else that binds
// through the scene's device-context interface) reach the shader slots this way.

#include "engine/scene/render/tTexturePlatformHandle.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tTextureBinder final : public tDeviceContext
{
public:
    explicit tTextureBinder(tDevice& device) noexcept : mDevice(device) {}

    // The sampler value is the texture's mip bias.
    void fBindTexture(u32 slot, const tTexturePlatformHandle* handle, u8 filter, u8 addressU, u8 addressV,
                      u8 addressW, f32 samplerValue) override;

private:
    tDevice& mDevice;
};
} // namespace Ekr::Gfx
