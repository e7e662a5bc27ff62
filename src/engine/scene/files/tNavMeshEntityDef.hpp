#pragma once

// A finished navigation mesh carried by a scene: the tile set's header and, per tier, its
// compressed tiles by slot. When the scene spawns, the definition is handed to the navigation
// manager, which rebuilds its tiers from it and starts its crowd.

#include "engine/nav/mesh/tNavMeshSetHeader.hpp"
#include "engine/scene/files/tEntityDef.hpp"

#include <string>

namespace Ekr
{
namespace lip
{
struct tNavMeshTileHeader
{
    // The tile cache's reference when the tile was stored; 0 marks an empty slot.
    u32 mTileRef;
    s32 mDataSize;
};

struct tNavMeshTile
{
    tNavMeshTileHeader mTileHeader;
    Array<u8> mTileData;
};

struct tNavMeshTierSerializeData
{
    Array<tNavMeshTile> mTiles;
};

struct tNavMeshEntityDef
{
    tEntityDef base;
    Pathfinding::tNavMeshSetHeader mNavMeshSetHeader;
    tNavMeshTierSerializeData mNavMeshSerializeTierDatas[Pathfinding::cNumNavMeshTiers];
};

static_assert(sizeof(tNavMeshTileHeader) == 8 && alignof(tNavMeshTileHeader) == 4);
static_assert(offsetof(tNavMeshTileHeader, mDataSize) == 4);
static_assert(sizeof(tNavMeshTile) == 16 && alignof(tNavMeshTile) == 4);
static_assert(offsetof(tNavMeshTile, mTileData) == 8);
static_assert(sizeof(tNavMeshTierSerializeData) == 8);
static_assert(sizeof(tNavMeshEntityDef) == Rtti::FixedSize::tNavMeshEntityDef &&
              alignof(tNavMeshEntityDef) == 4);
static_assert(offsetof(tNavMeshEntityDef, mNavMeshSetHeader) == 176 &&
              offsetof(tNavMeshEntityDef, mNavMeshSerializeTierDatas) == 264);
} // namespace lip

// The definition when the record is of that class, else null.
const lip::tNavMeshEntityDef* fAsNavMeshEntityDef(const lip::tEntityDef& def) noexcept;

// Enters the class in the class table; again does nothing. The program's start-up calls it, so
// that the class reaches the program even where nothing else names this file.
void fRegisterNavMeshEntityDef() noexcept;

namespace Pathfinding
{
// Hands a loaded definition to the navigation manager, which rebuilds every tier with the
// tiles whose reference and size are both set and starts the crowd. A set whose header or any
// stored tile fails the manager's checks (fLoadFromTiles) is refused: false, the tiers freed,
// and the reason in `refusal` when given.
bool fAddNavMeshSet(const lip::tNavMeshEntityDef& def, std::string* refusal = nullptr);
} // namespace Pathfinding
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::Pathfinding::tNavMeshSetHeader)
EKR_RTTI_DECLARE(Ekr::lip::tNavMeshTileHeader)
EKR_RTTI_DECLARE(Ekr::lip::tNavMeshTile)
EKR_RTTI_DECLARE(Ekr::lip::tNavMeshTierSerializeData)
EKR_RTTI_DECLARE(Ekr::lip::tNavMeshEntityDef)
