#pragma once

// The polygon pass of a tile's heightfield layer, in place of Detour's
// `dtBuildTileCachePolyMesh`, and the checks around the library's contour pass. The polygons are
// the library's (its contours triangulated, merged into convex polygons of up to six corners,
// edge vertices removed and the holes they leave filled, neighbours found), built the same way
// from the same scratch memory, so that a sound layer gives the mesh the library gives it.
// Detour (Debian's 1.5.1) writes and reads past its fixed arrays while it removes a vertex that
// many polygons share (a 48-word edge list written three words an edge, a hole's corners copied
// four bytes each into three), triangulates a hole of fewer than three corners from words it
// never wrote, and reads one vertex past its own when it removes the last one; a layer read
// from a file can lead it there. Here such a layer fails instead.

#include "engine/base/core/Types.hpp"

#include <recastnavigation/DetourTileCacheBuilder.h>

namespace Ekr::Pathfinding
{
// Holds a layer's cell connections (the low four bits of each cell) to what the library's layer
// builder writes, before the region and contour passes read them: a connection only between
// two walkable cells of the grid that both have it, none from a cell without an area, and a
// portal mark (the high four bits) only toward a side without a connection.
void fHoldLayerConnections(dtTileCacheLayer& layer) noexcept;
// Whether the cells' connections (`cons`, a w by h grid beside `areas`) are ones the layer builder
// writes: what fHoldLayerConnections would leave as they are.
bool fLayerConnectionsAreHeld(const u8* areas, const u8* cons, s32 w, s32 h) noexcept;

// Builds the polygons of the contours into `mesh`, its arrays taken from the allocator (freed with
// dtFreeTileCachePolyMesh). Fails with DT_OUT_OF_MEMORY when the allocator has no room, with
// DT_BUFFER_TOO_SMALL when the polygons outgrow what the contours allow, and with DT_INVALID_PARAM
// when a contour or a hole cannot be made into polygons.
dtStatus fBuildLayerPolyMesh(dtTileCacheAlloc& alloc, const dtTileCacheContourSet& contours,
                             dtTileCachePolyMesh& mesh) noexcept;

// Whether the polygons are ones the navigation library's queries walk safely: every corner a
// vertex on the layer's grid, at least three a polygon, each polygon strictly convex and wound
// as the polygon pass winds them, each neighbour across an edge a polygon that lists the same
// edge the other way round and this one as its neighbour, each portal toward a side on an edge
// that runs along that side with the polygon away from it, and no more polygons than a tile of
// the mesh holds. A ray cast over such polygons leaves each one into the one beyond its edge.
bool fPolygonsAreSound(const dtTileCachePolyMesh& polys, const dtTileCacheLayerHeader& header,
                       s32 maxPolys) noexcept;
} // namespace Ekr::Pathfinding
