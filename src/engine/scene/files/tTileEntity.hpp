#pragma once

// A tile: the scene-reference entity that places the variant a tile definition picked from
// its canvas's tile package. It holds the definition and the picked variant, and keeps the
// package loaded while it lives. Scripts see it as "TileEntity".

#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/files/tTilePackage.hpp"

namespace Ekr
{
namespace lip
{
struct tTileEntityDef;
} // namespace lip

class tTileEntity : public tSceneRefEntity
{
public:
    static const tLogicClassToken cClassToken;

    tTileEntity(const lip::tTileEntityDef& definition, const tResourcePtr& variantScene,
                const tResourcePtr& package, const tTileDef& variant) noexcept;
    ~tTileEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    const lip::tTileEntityDef& fTileDefinition() const noexcept { return mTileDefinition; }
    const tTileDef& fVariant() const noexcept { return mVariant; }

    // Spawns the tile the definition describes below `parent`: the variant by id, or a
    // weighted pick from the package's generator or the game's; the variant's scene with the
    // definition's properties; then the definition's tile scripts on the new tile, each with
    // the tile as its one argument. Null, with nothing spawned, when the package is not
    // loaded, the type lies beyond it, no variant is found, the variant's scene is not
    // loaded, or the scene would hold itself.
    static tTileEntity* fInstantiate(const lip::tTileEntityDef& definition, const tResourcePtr& package,
                                     tEntity& parent, const tSpawnContext& context);

    // "TileEntity", derived from "Entity", with no members of its own.
    static void fExportScriptInterface(tScriptVm& vm);

private:
    const lip::tTileEntityDef& mTileDefinition;
    const tTileDef& mVariant;
    tResourcePtr mPackage;
};
} // namespace Ekr
