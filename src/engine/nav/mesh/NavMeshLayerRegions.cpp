#include "engine/nav/mesh/NavMeshLayerRegions.hpp"

#include <cstdlib>
#include <cstring>

namespace Ekr::Pathfinding
{
namespace
{
constexpr u8 cNoRegion = 0xff;

// One run of connected cells of a row: how many of its cells touch the row above in region
// `mNeighbour` (0xff once it touches two), and the region it becomes.
struct tSweepSpan
{
    u16 mCount;
    u8 mId;
    u8 mNeighbour;
};
static_assert(sizeof(tSweepSpan) == 4);

// A monotone region: its cells, its neighbours, the region it is merged into and its area. The
// layout is the library's, so that the allocator gives out the same bytes.
struct tMonotoneRegion
{
    s32 mCells;
    u8 mNeighbours[cMaxLayerRegionNeighbours];
    u8 mNeighbourCount;
    u8 mRegion;
    u8 mArea;
};
static_assert(sizeof(tMonotoneRegion) == 24);

bool fIsConnected(const dtTileCacheLayer& layer, s32 a, s32 b, s32 walkableClimb) noexcept
{
    return layer.areas[a] == layer.areas[b] &&
           std::abs(static_cast<s32>(layer.heights[a]) - static_cast<s32>(layer.heights[b])) <= walkableClimb;
}

// Appends the neighbour unless it is the last one listed; false when the list is full.
bool fAddNeighbour(tMonotoneRegion& region, u8 neighbour) noexcept
{
    const u32 count = region.mNeighbourCount;
    if (count > 0 && region.mNeighbours[count - 1] == neighbour)
    {
        return true;
    }
    if (count == cMaxLayerRegionNeighbours)
    {
        return false;
    }
    region.mNeighbours[count] = neighbour;
    ++region.mNeighbourCount;
    return true;
}

// Whether the regions merged as `from` border the ones merged as `into` exactly once.
bool fCanMerge(u8 from, u8 into, const tMonotoneRegion* regions, s32 count) noexcept
{
    s32 borders = 0;
    for (s32 i = 0; i < count; ++i)
    {
        const tMonotoneRegion& region = regions[i];
        if (region.mRegion != from)
        {
            continue;
        }
        for (u32 j = 0; j < region.mNeighbourCount; ++j)
        {
            borders += regions[region.mNeighbours[j]].mRegion == into ? 1 : 0;
        }
    }
    return borders == 1;
}

// Scratch memory of the allocator for `count` items, freed when it goes.
template <typename T>
class tScratch
{
public:
    tScratch(dtTileCacheAlloc& alloc, s32 count) noexcept
        : mAlloc(alloc), mItems(static_cast<T*>(alloc.alloc(sizeof(T) * static_cast<size_t>(count))))
    {
    }
    ~tScratch() { mAlloc.free(mItems); }
    tScratch(const tScratch&) = delete;
    tScratch& operator=(const tScratch&) = delete;
    T* fGet() const noexcept { return mItems; }

private:
    dtTileCacheAlloc& mAlloc;
    T* mItems;
};
} // namespace

dtStatus fBuildLayerRegions(dtTileCacheAlloc& alloc, dtTileCacheLayer& layer, s32 walkableClimb) noexcept
{
    const s32 w = layer.header->width;
    const s32 h = layer.header->height;
    std::memset(layer.regs, cNoRegion, static_cast<size_t>(w * h));

    const tScratch<tSweepSpan> sweepBlock(alloc, w);
    tSweepSpan* sweeps = sweepBlock.fGet();
    if (sweeps == nullptr)
    {
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    std::memset(sweeps, 0, sizeof(tSweepSpan) * static_cast<size_t>(w));

    // Rows into monotone regions: a run of the row continues the region above when it is the
    // only run touching it, and touches it along all the cells of the region that touch a run.
    u8 touching[256];
    u8 regionCount = 0;
    for (s32 y = 0; y < h; ++y)
    {
        std::memset(touching, 0, regionCount);
        u8 spanCount = 0;
        for (s32 x = 0; x < w; ++x)
        {
            const s32 cell = x + y * w;
            if (layer.areas[cell] == DT_TILECACHE_NULL_AREA)
            {
                continue;
            }
            u8 span = cNoRegion;
            const s32 left = cell - 1;
            if (x > 0 && fIsConnected(layer, cell, left, walkableClimb) && layer.regs[left] != cNoRegion)
            {
                span = layer.regs[left];
            }
            if (span == cNoRegion)
            {
                span = spanCount++;
                sweeps[span].mNeighbour = cNoRegion;
                sweeps[span].mCount = 0;
            }
            const s32 above = cell - w;
            if (y > 0 && fIsConnected(layer, cell, above, walkableClimb) && layer.regs[above] != cNoRegion)
            {
                const u8 neighbour = layer.regs[above];
                if (sweeps[span].mCount == 0)
                {
                    sweeps[span].mNeighbour = neighbour;
                }
                if (sweeps[span].mNeighbour == neighbour)
                {
                    ++sweeps[span].mCount;
                    ++touching[neighbour];
                }
                else
                {
                    sweeps[span].mNeighbour = cNoRegion;
                }
            }
            layer.regs[cell] = span;
        }
        for (u32 i = 0; i < spanCount; ++i)
        {
            tSweepSpan& sweep = sweeps[i];
            if (sweep.mNeighbour != cNoRegion && touching[sweep.mNeighbour] == sweep.mCount)
            {
                sweep.mId = sweep.mNeighbour;
            }
            else
            {
                if (regionCount == cNoRegion)
                {
                    return DT_FAILURE | DT_BUFFER_TOO_SMALL;
                }
                sweep.mId = regionCount++;
            }
        }
        for (s32 x = 0; x < w; ++x)
        {
            u8& region = layer.regs[x + y * w];
            if (region != cNoRegion)
            {
                region = sweeps[region].mId;
            }
        }
    }

    const s32 count = regionCount;
    const tScratch<tMonotoneRegion> regionBlock(alloc, count);
    tMonotoneRegion* regions = regionBlock.fGet();
    if (regions == nullptr)
    {
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    std::memset(regions, 0, sizeof(tMonotoneRegion) * static_cast<size_t>(count));
    for (s32 y = 0; y < h; ++y)
    {
        for (s32 x = 0; x < w; ++x)
        {
            const s32 cell = x + y * w;
            const u8 region = layer.regs[cell];
            if (region == cNoRegion)
            {
                continue;
            }
            ++regions[region].mCells;
            regions[region].mArea = layer.areas[cell];
            const s32 above = cell - w;
            if (y > 0 && fIsConnected(layer, cell, above, walkableClimb))
            {
                const u8 neighbour = layer.regs[above];
                if (neighbour != cNoRegion && neighbour != region &&
                    (!fAddNeighbour(regions[region], neighbour) ||
                     !fAddNeighbour(regions[neighbour], region)))
                {
                    return DT_FAILURE | DT_BUFFER_TOO_SMALL;
                }
            }
        }
    }

    // Each region joins its largest neighbour of the same area that it borders once.
    for (s32 i = 0; i < count; ++i)
    {
        regions[i].mRegion = static_cast<u8>(i);
    }
    for (s32 i = 0; i < count; ++i)
    {
        tMonotoneRegion& region = regions[i];
        s32 merge = -1;
        s32 mergeCells = 0;
        for (u32 j = 0; j < region.mNeighbourCount; ++j)
        {
            const u8 neighbour = region.mNeighbours[j];
            const tMonotoneRegion& other = regions[neighbour];
            if (region.mRegion == other.mRegion || region.mArea != other.mArea || other.mCells <= mergeCells)
            {
                continue;
            }
            if (fCanMerge(region.mRegion, other.mRegion, regions, count))
            {
                mergeCells = other.mCells;
                merge = neighbour;
            }
        }
        if (merge != -1)
        {
            const u8 from = region.mRegion;
            const u8 into = regions[merge].mRegion;
            for (s32 j = 0; j < count; ++j)
            {
                if (regions[j].mRegion == from)
                {
                    regions[j].mRegion = into;
                }
            }
        }
    }

    // The merged regions numbered from 0 in the order of their ids.
    u8 remap[256] = {};
    for (s32 i = 0; i < count; ++i)
    {
        remap[regions[i].mRegion] = 1;
    }
    u8 merged = 0;
    for (u32 i = 0; i < 256; ++i)
    {
        if (remap[i] != 0)
        {
            remap[i] = merged++;
        }
    }
    for (s32 i = 0; i < count; ++i)
    {
        regions[i].mRegion = remap[regions[i].mRegion];
    }
    layer.regCount = merged;
    for (s32 i = 0; i < w * h; ++i)
    {
        if (layer.regs[i] != cNoRegion)
        {
            layer.regs[i] = regions[layer.regs[i]].mRegion;
        }
    }
    return DT_SUCCESS;
}
} // namespace Ekr::Pathfinding
