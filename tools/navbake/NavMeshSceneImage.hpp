#pragma once

// The scene file a baked navigation mesh travels in: one object, a navigation-mesh definition
// holding the tile set's header and every tier's compressed tiles by slot. The level places it,
// and its spawn hands the tiers to the navigation manager.

#include "engine/base/core/Types.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"

#include <vector>

namespace Ekr::Tools
{
std::vector<u8> fNavMeshSceneImage(const Pathfinding::tNavMeshStoredSet& set);
} // namespace Ekr::Tools
