#pragma once

// The CPU staging buffers through which the levels of a file texture reach the GPU: per face,
// per level, a buffer of the level's bytes, made when the level is to be read and freed once
// it is uploaded. File textures stream their levels this way: a level is read into its staging
// buffer, then uploaded and its buffer freed.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <memory>
#include <vector>

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tTexturePlatformHandle;

class tTextureStagingData : public tRefCounter
{
public:
    explicit tTextureStagingData(u32 faceCount);
    ~tTextureStagingData() override;

    // The staging buffer of one level, made on the first request: the face's list of
    // `levelCount` levels, then `bytes` bytes for the level. An existing buffer comes back as it
    // is. Null for a face or level outside the counts.
    u8* fStagingBuffer(u32 face, u32 level, u32 levelCount, u32 bytes);
    // The level's buffer and its bytes; null when the level has none.
    const u8* fExisting(u32 face, u32 level, u32* bytes = nullptr) const noexcept;
    // Uploads the level's buffer into the texture (of engine format `formatCode`) and frees it.
    void fUploadStaged(tDevice& device, const tTexturePlatformHandle& texture, u32 formatCode, u32 face,
                       u32 level);
    // Frees the level's buffer without uploading it.
    void fFree(u32 face, u32 level) noexcept;

private:
    struct tEntry
    {
        std::unique_ptr<u8[]> mBuffer;
        u32 mBytes = 0;
    };
    std::vector<std::vector<tEntry>> mFaces;
};

// Updates subresource level + face x (the texture's mips) from the data on the immediate
// context: rows of fRowPitch(max(width >> level, 1), format) bytes, the whole level `bytes` long.
void fUploadLevel(tDevice& device, const tTexturePlatformHandle& texture, u32 formatCode, u32 face, u32 level,
                  const void* data, u32 bytes);
} // namespace Ekr::Gfx
