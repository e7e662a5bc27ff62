/*
 * Gives Detour's tile cache three independent hooks: packing layers, lending scratch memory and
 * labelling polygons. The compressor keeps nothing between calls; both directions zero the output
 * size first and fill it in only on success, so a failed call leaves 0 there. The allocator's
 * methods share one offset: alloc moves it forward and reset puts it back to the start, after
 * which the same bytes are handed out again, so no block may be used past a reset.
 */
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include "engine/base/files/tZlibInflater.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include <recastnavigation/DetourNavMeshBuilder.h>

#include <cstring>

namespace Ekr::Pathfinding
{
int tNavMeshTileCompressor::maxCompressedSize(const int bufferSize)
{
    return static_cast<int>(static_cast<f64>(bufferSize) * 1.05);
}

dtStatus tNavMeshTileCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                          unsigned char* compressed, const int maxCompressedSize,
                                          int* compressedSize)
{
    *compressedSize = 0;
    if (bufferSize < 0 || maxCompressedSize <= 0)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const u32 size =
        fZlibCompress(buffer, static_cast<u32>(bufferSize), compressed, static_cast<u32>(maxCompressedSize));
    if (size == 0)
    {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    *compressedSize = static_cast<int>(size);
    return DT_SUCCESS;
}

dtStatus tNavMeshTileCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                            unsigned char* buffer, const int maxBufferSize, int* bufferSize)
{
    *bufferSize = 0;
    if (compressedSize < 0 || maxBufferSize < 0)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    tZlibInflater inflater;
    const s32 size = inflater.fInflate(compressed, static_cast<u32>(compressedSize), buffer,
                                       static_cast<u32>(maxBufferSize));
    // A stream cut short inflates without error but never reaches its end: damaged too.
    if (size < 0 || !inflater.fFinished())
    {
        return DT_FAILURE;
    }
    *bufferSize = size;
    return DT_SUCCESS;
}

void* tNavMeshLinearAllocator::alloc(const size_t size)
{
    // Every block starts on a 16-byte boundary: the tile builder keeps ints and shorts in them.
    const size_t rounded = (size + 15u) & ~size_t(15u);
    // The first test catches a size so large that adding 15 wraps to a small number. The
    // subtraction cannot underflow, because mUsed never passes cCapacity.
    if (rounded < size || rounded > cCapacity - mUsed)
    {
        return nullptr;
    }
    u8* block = mBuffer + mUsed;
    mUsed += static_cast<u32>(rounded);
    std::memset(block, 0, size);
    return block;
}

void tNavMeshTileProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                                  unsigned short* polyFlags)
{
    for (int i = 0; i < params->polyCount; ++i)
    {
        if (polyAreas[i] == cNavAreaRecastWalkable)
        {
            polyAreas[i] = cNavAreaGround;
        }
        // Tested after the remapping, so polygons that came in with Recast's walkable id are
        // flagged too; null-area polygons keep the flags they came with.
        if (polyAreas[i] != cNavAreaNull)
        {
            polyFlags[i] = cNavPolyFlagWalk;
        }
    }
}
} // namespace Ekr::Pathfinding
