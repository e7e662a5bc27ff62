#pragma once

// The three objects a tier's tile cache is given: the compressor of its heightfield layers
// (zlib), the scratch allocator it builds tiles in, and the polygon process that gives every
// freshly built polygon its area and flags.

#include "engine/base/core/Types.hpp"

#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

namespace Ekr::Pathfinding
{
class tNavMeshTileCompressor final : public dtTileCacheCompressor
{
public:
    // (int)(size x 1.05): compressed layers stay well below that.
    int maxCompressedSize(const int bufferSize) override;
    // Fails when the compressed bytes do not fit the room given.
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    // Fails on damaged data and on data that inflates to more than the room given.
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// A fixed byte buffer handed out front to back and reset between tiles; requests past its end
// get null, which fails the tile.
class tNavMeshLinearAllocator final : public dtTileCacheAlloc
{
public:
    static constexpr u32 cCapacity = 32000;

    void reset() override { mUsed = 0; }
    void* alloc(const size_t size) override;
    void free(void*) override {}

    u32 fUsed() const noexcept { return mUsed; }

private:
    alignas(16) u8 mBuffer[cCapacity];
    u32 mUsed = 0;
};

class tNavMeshTileProcess final : public dtTileCacheMeshProcess
{
public:
    // Recast's walkable id becomes ground; every polygon of a walkable area gets the walk flag.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};
} // namespace Ekr::Pathfinding
