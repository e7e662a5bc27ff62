/*
 * Keeps texture level data in CPU memory between the read that fills it and the GPU upload that
 * consumes it. A caller gets a buffer from fStagingBuffer, fills it and hands it over through
 * fUploadStaged, which passes it to the free function fUploadLevel and empties the entry. The
 * level lists start empty and are sized on first use, so lookups check both face and level.
 */
#include "engine/gfx/textures/tTextureStagingData.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"
#include "platform/gfx/D3d11.hpp"

#include <algorithm>
#include <new>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

tTextureStagingData::tTextureStagingData(u32 faceCount) : mFaces(faceCount) {}

tTextureStagingData::~tTextureStagingData() = default;

u8* tTextureStagingData::fStagingBuffer(u32 face, u32 level, u32 levelCount, u32 bytes)
{
    if (face >= mFaces.size())
    {
        return nullptr;
    }
    std::vector<tEntry>& levels = mFaces[face];
    // The first request fixes the face's level count; a different levelCount later changes
    // nothing.
    if (levels.empty())
    {
        levels.resize(levelCount);
    }
    if (level >= levels.size())
    {
        return nullptr;
    }
    tEntry& entry = levels[level];
    if (!entry.mBuffer)
    {
        // A failed allocation gives null instead of throwing and leaves mBytes at 0, so a later
        // request tries again.
        entry.mBuffer.reset(new (std::nothrow) u8[bytes]);
        entry.mBytes = entry.mBuffer ? bytes : 0;
    }
    return entry.mBuffer.get();
}

const u8* tTextureStagingData::fExisting(u32 face, u32 level, u32* bytes) const noexcept
{
    if (face >= mFaces.size() || level >= mFaces[face].size())
    {
        return nullptr;
    }
    const tEntry& entry = mFaces[face][level];
    if (bytes != nullptr)
    {
        *bytes = entry.mBytes;
    }
    return entry.mBuffer.get();
}

void tTextureStagingData::fUploadStaged(tDevice& device, const tTexturePlatformHandle& texture,
                                        u32 formatCode, u32 face, u32 level)
{
    if (face >= mFaces.size() || level >= mFaces[face].size() || !mFaces[face][level].mBuffer)
    {
        return;
    }
    tEntry& entry = mFaces[face][level];
    fUploadLevel(device, texture, formatCode, face, level, entry.mBuffer.get(), entry.mBytes);
    // Freed even when fUploadLevel returned early, so another attempt needs the level staged
    // again.
    entry.mBuffer.reset();
    entry.mBytes = 0;
}

void tTextureStagingData::fFree(u32 face, u32 level) noexcept
{
    if (face < mFaces.size() && level < mFaces[face].size())
    {
        mFaces[face][level].mBuffer.reset();
        mFaces[face][level].mBytes = 0;
    }
}

void fUploadLevel(tDevice& device, const tTexturePlatformHandle& texture, u32 formatCode, u32 face, u32 level,
                  const void* data, u32 bytes)
{
    D3d::tDeviceContext* const context = device.fImmediateContext();
    D3d::tResource* const resource = texture.fResource();
    if (context == nullptr || resource == nullptr || resource->GetKind() != D3d::eResourceKind::cTexture2D ||
        data == nullptr)
    {
        return;
    }
    const D3d::tTexture2DDesc& desc = static_cast<D3d::tTexture2D*>(resource)->GetDesc();
    // Shifting a u32 by 32 or more is undefined, hence the guard. Sizes stop at 1: a 256 by 64
    // texture at level 7 is 2 by 1.
    const u32 width = level < 32 ? std::max(desc.mWidth >> level, 1u) : 1u;
    const u32 height = level < 32 ? std::max(desc.mHeight >> level, 1u) : 1u;
    // Compressed data is stored in rows of blocks 4 texels high, a partly used row counting whole:
    // height 6 gives (6 + 3) / 4 = 2.
    const u32 rows = fIsBlockCompressedFormat(formatCode) ? (height + 3) / 4 : height;
    const u32 pitch = fRowPitch(width, formatCode);
    // The device reads whole rows: a level shorter than they are is not uploaded.
    if (pitch == 0 || level >= desc.mMipLevels || u64(pitch) * rows > bytes)
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "a texture level of %u bytes does not fill %u rows of %u bytes", bytes,
                  rows, pitch);
        return;
    }
    // Each face's mips lie together: with 10 mips, level 3 of face 2 is subresource 23. The null
    // box means the whole level.
    context->UpdateSubresource(resource, level + face * desc.mMipLevels, nullptr, data, pitch, bytes);
}
} // namespace Ekr::Gfx
