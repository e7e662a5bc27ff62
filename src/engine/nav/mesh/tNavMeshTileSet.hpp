#pragma once

// Navigation tile sets: the whole content of the three tiers (a set header and each tier's
// compressed layers by slot) in its two stored forms. The level form keeps each tier's tiles by
// slot beside the header (an entity definition in a level, or the in-memory set below); the
// text form is a named-field XML archive with the tiles in Base64. Both are written from, and
// read into, the navigation-mesh manager. Readers check what they are given before the
// navigation library sees it: the header's magic, version, tile budget and cell sizes, each
// tile's size against the bytes it brings, and each layer against its tier (its header, its
// grid and place, its inflated cells).

#include "engine/base/core/Types.hpp"
#include "engine/nav/mesh/tNavMeshSetHeader.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tNamedFieldReader;
class tNamedFieldWriter;
} // namespace Ekr

namespace Ekr::Pathfinding
{
class tNavMeshManager;

// One stored tile as a reader sees it: the cache's reference when it was stored (0 marks an
// empty slot), the size the tile claims and the bytes that came with it.
struct tNavMeshTileView
{
    u32 mTileRef = 0;
    s32 mDataSize = 0;
    const u8* mData = nullptr;
    u32 mDataCount = 0;
};

struct tNavMeshStoredTile
{
    u32 mTileRef = 0;
    s32 mDataSize = 0;
    std::vector<u8> mData;
};

// The level form in memory: the header and every tier's slots.
struct tNavMeshStoredSet
{
    tNavMeshSetHeader mHeader{};
    std::vector<tNavMeshStoredTile> mTiers[cNumNavMeshTiers];
};

// Magic and version always; the rest from the loaded tiers when tier 0 exists.
void fFillSetHeader(const tNavMeshManager& manager, tNavMeshSetHeader& header);

// The text form, below the writer's current element.
void fSaveTileSet(const tNavMeshManager& manager, tNamedFieldWriter& writer);

// Loading either form refuses the whole set (false, the tiers freed, and with `refusal` given
// the reason written there, naming the tier and slot of a refused tile) when its header is
// missing, stale or unsound, a tier cannot be made, or a stored tile claims more bytes than it
// brings or is refused by its tier's tile cache (tNavMeshTileCache::fLayerFault, a place taken
// twice, more tiles than slots). Slots with a reference or size of 0 are empty. A set that loads
// leaves out of its meshes each tile whose layer the tile builder refuses (cells that make no
// sound polygons), and names the first of them in `refusal`.

// Frees the tiers and loads the archive's. The crowd is not started.
bool fLoadTileSet(tNavMeshManager& manager, const tNamedFieldReader& reader, std::string* refusal = nullptr);

// The level form: false when a tier has no mesh (the later tiers are left as they were).
bool fStoreToEntityDef(const tNavMeshManager& manager, tNavMeshStoredSet& out);
// Frees the tiers, loads the header's tiers with their tiles and starts the crowd with the
// project's tier sizes. Refused besides as above: a tile count other than tier 0's tiles, or a
// tier with more slots than the tile budget. A crowd that does not start gives false with
// the tiers kept and no refusal.
bool fLoadFromTiles(tNavMeshManager& manager, const tNavMeshSetHeader& header,
                    const std::vector<tNavMeshTileView> (&tiers)[cNumNavMeshTiers],
                    std::string* refusal = nullptr);
bool fLoadFromEntityDef(tNavMeshManager& manager, const tNavMeshStoredSet& set,
                        std::string* refusal = nullptr);
} // namespace Ekr::Pathfinding
