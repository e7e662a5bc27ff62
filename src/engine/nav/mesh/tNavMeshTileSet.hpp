#pragma once

// Navigation tile sets: the whole content of the three tiers (a set header and each tier's
// compressed layers by slot) in its two stored forms. The level form keeps each tier's tiles by
// slot beside the header (an entity definition in a level, or the in-memory set below); the
// text form is a named-field XML archive with the tiles in Base64. Both are written from, and
// read into, the navigation-mesh manager. Readers check what they are given before the
// navigation library sees it: the header's magic, version, tile budget and cell sizes, each
// tile's size against the bytes it brings and each layer's header.

#include "engine/base/core/Types.hpp"
#include "engine/nav/mesh/tNavMeshSetHeader.hpp"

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
// Frees the tiers and loads the archive's; false when its header is missing, stale or unsound
// or a tier cannot be made. Every stored slot of every tier is tried; a tile whose text
// decodes to fewer bytes than its size, or that the tile cache refuses, is skipped. The crowd
// is not started.
bool fLoadTileSet(tNavMeshManager& manager, const tNamedFieldReader& reader);

// The level form: false when a tier has no mesh (the later tiers are left as they were).
bool fStoreToEntityDef(const tNavMeshManager& manager, tNavMeshStoredSet& out);
// Frees the tiers, loads the header's tiers with their tiles and starts the crowd with the
// project's tier sizes; false on a stale or unsound header, a tier that cannot be made or a
// crowd that does not start. A tile claiming more bytes than it brings is skipped.
bool fLoadFromTiles(tNavMeshManager& manager, const tNavMeshSetHeader& header,
                    const std::vector<tNavMeshTileView> (&tiers)[cNumNavMeshTiers]);
bool fLoadFromEntityDef(tNavMeshManager& manager, const tNavMeshStoredSet& set);
} // namespace Ekr::Pathfinding
