/*
 * Turns the project's navigation settings into the values that mesh building and path queries work
 * with. The settings are reached through one shared pointer; fReadFrom copies them into build
 * settings, and fRecastConfig converts those from world units into whole cells for one tier. The
 * tile budget, area costs, query filter and tier choice stand beside that path, and only the tier
 * choice reads the shared settings itself.
 */
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include "engine/base/core/NumberConversion.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Ekr::Pathfinding
{
namespace
{
// Borrowed, not owned; null stands for the defaults.
std::atomic<const tNavMeshSettings*> gProjectSettings{nullptr};
}

const tNavMeshSettings& fProjectNavMeshSettings() noexcept
{
    static const tNavMeshSettings defaults;
    // Pairs with the release store in the setter: a thread that sees the pointer also sees the
    // values written to the object before it was set.
    const tNavMeshSettings* settings = gProjectSettings.load(std::memory_order_acquire);
    return settings != nullptr ? *settings : defaults;
}

void fSetProjectNavMeshSettings(const tNavMeshSettings* settings) noexcept
{
    gProjectSettings.store(settings, std::memory_order_release);
}

void tNavMeshBuildSettings::fReadFrom(const tNavMeshSettings& project) noexcept
{
    mCellSize = project.CellSize;
    mCellHeight = project.CellHeight;
    mRegionMinSize = project.RegionMinSize;
    mRegionMergeSize = project.RegionMergeSize;
    mEdgeMaxLen = project.EdgeMaxLen;
    mEdgeMaxError = project.EdgeMaxError;
    mVertsPerPoly = project.VertsPerPoly;
    mDetailSampleDist = project.DetailSampleDist;
    mDetailSampleMaxError = project.DetailSampleMaxError;
    mTileSize = project.TileSize;
    mMonotonePartitioning = project.MonotonePartitioning != 0;
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        mAgentHeight[t] = project.Tiers[t].MaxAgentHeight;
        mAgentRadius[t] = project.Tiers[t].MaxAgentRadius;
        mAgentMaxClimb[t] = project.Tiers[t].MaxClimbHeight;
        mAgentMaxSlope[t] = project.Tiers[t].MaxClimbSlope;
    }
}

namespace
{
// A cell count from the project's settings, which may hold any number: truncated and held to
// 0 to 2^15 - 1, so that the builder's sums and squares of it stay within an int.
int fCellCount(f32 value) noexcept
{
    return std::clamp(fTruncateSaturated<int>(value), 0, 0x7FFF);
}
} // namespace

void fRecastConfig(const tNavMeshBuildSettings& s, u32 tier, rcConfig& c) noexcept
{
    c = rcConfig{};
    // Both cell sizes are set first, since the counts below divide by them.
    c.cs = s.mCellSize;
    c.ch = s.mCellHeight;
    c.walkableSlopeAngle = s.mAgentMaxSlope[tier];
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it does not fit.
    c.walkableHeight = fCellCount(std::ceil(s.mAgentHeight[tier] / c.ch));
    c.walkableClimb = fCellCount(std::floor(s.mAgentMaxClimb[tier] / c.ch));
    c.walkableRadius = fCellCount(std::ceil(s.mAgentRadius[tier] / c.cs));
    c.maxEdgeLen = fCellCount(s.mEdgeMaxLen / s.mCellSize);
    c.maxSimplificationError = s.mEdgeMaxError;
    c.minRegionArea = fTruncateSaturated<int>(s.mRegionMinSize * s.mRegionMinSize);
    c.mergeRegionArea = fTruncateSaturated<int>(s.mRegionMergeSize * s.mRegionMergeSize);
    c.maxVertsPerPoly = fTruncateSaturated<int>(s.mVertsPerPoly);
    // The distance is in cells; below 0.9 it becomes 0, which turns Recast's detail sampling off.
    c.detailSampleDist = s.mDetailSampleDist < 0.9f ? 0.f : s.mCellSize * s.mDetailSampleDist;
    c.detailSampleMaxError = s.mCellHeight * s.mDetailSampleMaxError;
    c.tileSize = static_cast<int>(std::min<u32>(s.mTileSize, 0x7FFF));
    // The margin around the tile covers the erosion by the radius plus three cells. A 32-cell tile
    // with radius 2 gets a border of 5 and a grid of 42.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    c.bmin[0] = s.mBoundsMin.x;
    c.bmin[1] = s.mBoundsMin.y;
    c.bmin[2] = s.mBoundsMin.z;
    c.bmax[0] = s.mBoundsMax.x;
    c.bmax[1] = s.mBoundsMax.y;
    c.bmax[2] = s.mBoundsMax.z;
}

tNavMeshTileBudget fTileBudget(s32 gridWidth, s32 gridHeight, u32 tileSize) noexcept
{
    const u64 size = tileSize == 0 ? 1u : tileSize;
    // Rounds up to whole tiles. 65 x 64 cells with tiles of 64 give 2 x 1 tiles and 8 layers,
    // hence 3 bits, 8 slots and 2^19 polygons.
    const u64 across = (static_cast<u64>(gridWidth < 0 ? 0 : gridWidth) + size - 1) / size;
    const u64 down = (static_cast<u64>(gridHeight < 0 ? 0 : gridHeight) + size - 1) / size;
    const u64 layers = across * down * 4;
    u32 bits = 0;
    while ((u64(1) << bits) < layers && bits < 14)
    {
        ++bits;
    }
    return {bits, s32(1) << bits, s32(1) << (22 - bits)};
}

f32 fAreaCost(u32 area) noexcept
{
    static constexpr f32 costs[] = {0.f, 1.f, 5.f, 10.f, 50.f, 100.f};
    return area < 6 ? costs[area] : 1.f;
}

void fSetStandardQueryFilter(dtQueryFilter& filter) noexcept
{
    // Starting from a fresh filter resets the include flags and leaves the areas from 6 up at
    // Detour's cost of 1, as fAreaCost gives them.
    filter = dtQueryFilter();
    filter.setExcludeFlags(cNavPolyFlagExcluded);
    for (u32 area = 0; area < 6; ++area)
    {
        filter.setAreaCost(static_cast<int>(area), fAreaCost(area));
    }
}

u32 fTierForAgent(f32 radius, f32) noexcept
{
    const tNavMeshSettings& settings = fProjectNavMeshSettings();
    // The limits are inclusive. A NaN radius fails both comparisons and lands in tier 2.
    if (radius <= settings.Tiers[0].MaxAgentRadius)
    {
        return 0;
    }
    return radius <= settings.Tiers[1].MaxAgentRadius ? 1 : 2;
}
} // namespace Ekr::Pathfinding
