#pragma once

// The entity a tile canvas definition spawns: a spatial entity with the definition's box whose
// children are the canvas's tiles. It keeps counted references to the tiles of types 5, 6 and
// 9 (and separately to those of type 9), which outlive their deletion from the scene graph until
// the canvas itself goes.

#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
struct tSpawnContext;
namespace lip
{
struct tTileCanvasEntityDef;
} // namespace lip

class tTileCanvasEntity : public tSpatialEntity
{
public:
    static const tLogicClassToken cClassToken;

    // An invalid box (the inverted one of definitions built in memory) gives the default one.
    explicit tTileCanvasEntity(const Math::tAabbf& objectSpaceBox) noexcept;
    ~tTileCanvasEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Files a tile just spawned below the canvas by its type.
    void fKeepTile(tEntity& tile, u32 tileType);

    // The package a canvas spawned below `parent` picks from: the override's whatever the
    // parent, else the one of the scene the parent (a scene-reference entity) places. Null
    // when either is missing or not loaded.
    static tResourcePtr fPackageFor(const tEntity* parent);

    // Spawns the canvas below `parent`: finds the package (nothing at all without one),
    // prepares its picks (the fixed tile seed, when on, reseeds the package's generator),
    // spawns each tile below the new canvas in order, then gives the canvas the definition's
    // properties and attaches it below the parent. The new canvas, or null.
    static tTileCanvasEntity* fInstantiate(const lip::tTileCanvasEntityDef& definition, tEntity& parent,
                                           const tSpawnContext& context);

    const tGrowableArray<tRefCounterPtr<tEntity>>& fType9Tiles() const noexcept { return mType9Tiles; }
    const tGrowableArray<tRefCounterPtr<tEntity>>& fType569Tiles() const noexcept { return mType569Tiles; }

private:
    tGrowableArray<tRefCounterPtr<tEntity>> mType9Tiles;
    tGrowableArray<tRefCounterPtr<tEntity>> mType569Tiles;
};
} // namespace Ekr
