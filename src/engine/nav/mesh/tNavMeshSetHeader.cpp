/*
 * Judges a tile set header by one run of range tests that stops at the first failure, so each
 * later test may rely on the earlier ones.
 */
#include "engine/nav/mesh/tNavMeshSetHeader.hpp"

#include "engine/base/core/NumberConversion.hpp"

#include <cmath>

namespace Ekr::Pathfinding
{
bool tNavMeshSetHeader::fIsSound() const noexcept
{
    if (!fIsCurrent() || mMaxTiles <= 0 || mMaxPolys <= 0 || mMaxTiles > (1 << 14) || mNumTiles < 0 ||
        mNumTiles > mMaxTiles)
    {
        return false;
    }
    // Tile and polygon indices share 22 bits of a polygon reference.
    u32 tileBits = 0;
    // Smallest power of two that holds the tiles: 100 tiles take 7 bits and leave 15, so up to
    // 32768 polygons pass. The 2^14 limit above keeps the shift small.
    while ((1 << tileBits) < mMaxTiles)
    {
        ++tileBits;
    }
    u32 polyBits = 0;
    while ((1 << polyBits) < mMaxPolys && polyBits < 31)
    {
        ++polyBits;
    }
    if (tileBits + polyBits > 22)
    {
        return false;
    }
    // The negated comparison also refuses NaN, for which every ordering test is false.
    if (!(mCellSize > 0.f) || !(mCellHeight > 0.f) || !std::isfinite(mCellSize) ||
        !std::isfinite(mCellHeight) || mTileWidth == 0 || mTileWidth > 255 || mTileHeight == 0 ||
        mTileHeight > 255 || !std::isfinite(mMaxSimplificationError))
    {
        return false;
    }
    for (u32 i = 0; i < 3; ++i)
    {
        if (!std::isfinite(mOrig[i]))
        {
            return false;
        }
    }
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        if (!std::isfinite(mWalkableHeight[t]) || !std::isfinite(mWalkableRadius[t]) ||
            !std::isfinite(mWalkableClimb[t]) || mWalkableHeight[t] < 0.f || mWalkableRadius[t] < 0.f ||
            mWalkableClimb[t] < 0.f)
        {
            return false;
        }
        // The tile build takes the climb in whole cells of height, divided as here.
        if (!fTruncatesInRange<s32>(mWalkableClimb[t] / mCellHeight))
        {
            // A tiny cell height can push the ratio past the int range even when the climb itself
            // is modest.
            return false;
        }
    }
    return true;
}
} // namespace Ekr::Pathfinding
