#pragma once

// The resource limits of the Flash player's renderer kit: handles and bytes of render targets,
// textures and vertex buffers, and two words not read here. The defaults are the record the
// "Fui_Limits_Default_..." dev variables keep; the game fills its own before start-up.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
struct tFuiLimits
{
    u32 mRenderTargetHandles = 1;
    u32 mRenderTargetBytes = 16777216;
    u32 mTextureHandles = 200;
    u32 mTextureBytes = 26214400;
    u32 mVertexBufferHandles = 1000;
    u32 mVertexBufferBytes = 1048576;
    s32 mReserved[2] = {0, 0};
};
} // namespace Ekr
