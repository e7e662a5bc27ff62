#pragma once

// The region pass of a tile's heightfield layer, in place of Detour's `dtBuildTileCacheRegions`:
// the same monotone regions, merged and numbered alike, so that the contours and polygons built
// from them are the library's, and the same scratch memory taken from the allocator. Detour
// (Debian's 1.5.1) keeps at most 16 neighbours a region and writes each further one past that
// region, into the next ones and past the end of its scratch block; a layer read from a file
// can give a region a neighbour for every other cell of a row. Here such a layer fails instead.

#include "engine/base/core/Types.hpp"

#include <recastnavigation/DetourTileCacheBuilder.h>

namespace Ekr::Pathfinding
{
// The neighbours a region may have; a layer whose regions have more fails.
inline constexpr u32 cMaxLayerRegionNeighbours = 16;

// Fills `layer.regs` and `layer.regCount` from the layer's areas and heights (cells whose
// heights differ by more than `walkableClimb` are not connected). Fails with DT_BUFFER_TOO_SMALL
// on a region with too many neighbours or more than 255 regions, and with DT_OUT_OF_MEMORY when
// the allocator has no room.
dtStatus fBuildLayerRegions(dtTileCacheAlloc& alloc, dtTileCacheLayer& layer, s32 walkableClimb) noexcept;
} // namespace Ekr::Pathfinding
