/*
 * Passes each texture binding on to fBindToShader, adding the kept device and putting the handle
 * ahead of the slot.
 */
#include "engine/gfx/textures/tTextureBinder.hpp"

#include "engine/gfx/textures/TextureHandles.hpp"

namespace Ekr::Gfx
{
void tTextureBinder::fBindTexture(u32 slot, const tTexturePlatformHandle* handle, u8 filter, u8 addressU,
                                  u8 addressV, u8 addressW, f32 samplerValue)
{
    fBindToShader(mDevice, handle, slot, filter, addressU, addressV, addressW, samplerValue);
}
} // namespace Ekr::Gfx
