#pragma once

// The header of a navigation tile set: the tiling and the agent values of the three tiers. It
// is stored as it is in level images (88 bytes, little-endian) and field by field in the text
// form.

#include "engine/base/core/Types.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include <cstddef>

namespace Ekr::Pathfinding
{
constexpr s32 cNavMeshSetMagic = 0x4D534554;
constexpr s32 cNavMeshSetVersion = 2;

struct tNavMeshSetHeader
{
    s32 mMagic;
    s32 mVersion;
    // Tier 0's stored tiles.
    s32 mNumTiles;
    f32 mOrig[3];
    u32 mTileWidth;
    u32 mTileHeight;
    s32 mMaxTiles;
    s32 mMaxPolys;
    f32 mCellSize;
    f32 mCellHeight;
    f32 mWalkableHeight[cNumNavMeshTiers];
    f32 mWalkableRadius[cNumNavMeshTiers];
    f32 mWalkableClimb[cNumNavMeshTiers];
    f32 mMaxSimplificationError;

    // Magic and version as this build writes them.
    bool fIsCurrent() const noexcept { return mMagic == cNavMeshSetMagic && mVersion == cNavMeshSetVersion; }
    // Whether a tier built from it stays within what the library and the tile cache take: the
    // current magic and version, a tile budget of at most 2^14 slots sharing 22 bits with the
    // polygons, positive finite cell sizes, a tile side of 1 to 255 cells, finite values and
    // climbs of fewer than 2^31 cells of height.
    bool fIsSound() const noexcept;
};
static_assert(sizeof(tNavMeshSetHeader) == 88);
static_assert(alignof(tNavMeshSetHeader) == 4);
static_assert(offsetof(tNavMeshSetHeader, mMagic) == 0);
static_assert(offsetof(tNavMeshSetHeader, mVersion) == 4);
static_assert(offsetof(tNavMeshSetHeader, mNumTiles) == 8);
static_assert(offsetof(tNavMeshSetHeader, mOrig) == 12);
static_assert(offsetof(tNavMeshSetHeader, mTileWidth) == 24);
static_assert(offsetof(tNavMeshSetHeader, mTileHeight) == 28);
static_assert(offsetof(tNavMeshSetHeader, mMaxTiles) == 32);
static_assert(offsetof(tNavMeshSetHeader, mMaxPolys) == 36);
static_assert(offsetof(tNavMeshSetHeader, mCellSize) == 40);
static_assert(offsetof(tNavMeshSetHeader, mCellHeight) == 44);
static_assert(offsetof(tNavMeshSetHeader, mWalkableHeight) == 48);
static_assert(offsetof(tNavMeshSetHeader, mWalkableRadius) == 60);
static_assert(offsetof(tNavMeshSetHeader, mWalkableClimb) == 72);
static_assert(offsetof(tNavMeshSetHeader, mMaxSimplificationError) == 84);
} // namespace Ekr::Pathfinding
