#pragma once

// The numbers the navigation-mesh tiers share: the project's navigation settings (cell sizes,
// region and edge values, the three agent tiers), the build settings and the Recast
// configuration of one tier derived from them, the tile and polygon budget, the area ids with
// their traversal costs and the standard query filter of every agent.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

struct rcConfig;
class dtQueryFilter;

namespace Ekr
{
// One agent class of navigation-mesh building; tier 0 is the smallest.
struct tNavMeshTier
{
    f32 MaxAgentRadius = 1.0f;
    f32 MaxAgentHeight = 1.0f;
    f32 MaxClimbHeight = 1.0f;
    // In degrees.
    f32 MaxClimbSlope = 45.0f;
};

struct tNavMeshSettings
{
    f32 CellSize = 0.2f;
    f32 CellHeight = 0.2f;
    f32 RegionMinSize = 8.0f;
    f32 RegionMergeSize = 20.0f;
    f32 EdgeMaxLen = 12.0f;
    f32 EdgeMaxError = 1.3f;
    f32 VertsPerPoly = 6.0f;
    f32 DetailSampleDist = 6.0f;
    f32 DetailSampleMaxError = 1.0f;
    u32 TileSize = 64;
    u32 MonotonePartitioning = 0;
    tNavMeshTier Tiers[3];
};
} // namespace Ekr

namespace Ekr::Pathfinding
{
constexpr u32 cNumNavMeshTiers = 3;

// Area ids written into the compact heightfield and the polygons.
enum tNavMeshArea : u8
{
    cNavAreaNull = 0,
    cNavAreaGround = 1,
    cNavAreaSlow = 4,
    // Recast's walkable id, turned into ground when a tile is built.
    cNavAreaRecastWalkable = 63,
};
// Every polygon of a walkable area carries it; agents leave out the other one.
constexpr u16 cNavPolyFlagWalk = 1;
constexpr u16 cNavPolyFlagExcluded = 0x10;

// The project's navigation settings, read at every use. Until the project file hands its own
// over they are the compiled-in defaults.
const tNavMeshSettings& fProjectNavMeshSettings() noexcept;
// The project file's settings object; it outlives every navigation call. Null restores the
// defaults.
void fSetProjectNavMeshSettings(const tNavMeshSettings* settings) noexcept;

struct tNavMeshBuildSettings
{
    Math::tVec3f mBoundsMin{0.f, 0.f, 0.f};
    Math::tVec3f mBoundsMax{0.f, 0.f, 0.f};
    f32 mCellSize = 0.3f;
    f32 mCellHeight = 0.2f;
    f32 mAgentHeight[cNumNavMeshTiers] = {2.f, 2.f, 2.f};
    f32 mAgentRadius[cNumNavMeshTiers] = {0.6f, 0.6f, 0.6f};
    f32 mAgentMaxClimb[cNumNavMeshTiers] = {1.f, 1.f, 1.f};
    f32 mAgentMaxSlope[cNumNavMeshTiers] = {45.f, 45.f, 45.f};
    f32 mRegionMinSize = 8.f;
    f32 mRegionMergeSize = 20.f;
    f32 mEdgeMaxLen = 12.f;
    f32 mEdgeMaxError = 1.3f;
    f32 mVertsPerPoly = 6.f;
    f32 mDetailSampleDist = 6.f;
    f32 mDetailSampleMaxError = 1.f;
    u32 mTileSize = 64;
    bool mMonotonePartitioning = false;

    // Every value but the bounds from the project's settings.
    void fReadFrom(const tNavMeshSettings& project) noexcept;
};

// The Recast configuration of one tier (0 to 2).
void fRecastConfig(const tNavMeshBuildSettings& settings, u32 tier, rcConfig& out) noexcept;

// Tile slots per tier and polygons per tile: 22 bits of a polygon reference shared between the
// tile and the polygon index, with room for four layers per tile and at most 14 tile bits.
struct tNavMeshTileBudget
{
    u32 mTileBits;
    s32 mMaxTiles;
    s32 mMaxPolys;
};
tNavMeshTileBudget fTileBudget(s32 gridWidth, s32 gridHeight, u32 tileSize) noexcept;

// The traversal cost of an area id in the standard filter.
f32 fAreaCost(u32 area) noexcept;
// Every agent's filter: all flags but the excluded one, the costs of fAreaCost.
void fSetStandardQueryFilter(dtQueryFilter& filter) noexcept;

// The tier whose agents are at least as wide: 0, 1 or 2 by the project's tier radii (the
// height does not count).
u32 fTierForAgent(f32 radius, f32 height) noexcept;
} // namespace Ekr::Pathfinding
