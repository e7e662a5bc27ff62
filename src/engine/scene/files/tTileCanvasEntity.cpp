/*
 * Builds a tile canvas and the tiles below it from a stored definition. The package comes first,
 * since no canvas is created without one, and its picks are prepared once, before the loop, so
 * that the tiles are chosen in definition order from that one state. The canvas goes to its parent
 * only after the loop has filled it.
 */
#include "engine/scene/files/tTileCanvasEntity.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTileEntity.hpp"
#include "engine/scene/files/tTileEntityDef.hpp"

namespace Ekr
{
namespace
{
// Nearly a point at the origin, 2e-4 along each axis, yet its minimum stays below its maximum, so
// it is not inverted like the box it replaces.
const Math::tAabbf cTileCanvasDefaultBox(Math::tVec3f(-1e-4f, -1e-4f, -1e-4f), Math::tVec3f(1e-4f, 1e-4f, 1e-4f));
}

const tLogicClassToken tTileCanvasEntity::cClassToken{"tTileCanvasEntity"};

tTileCanvasEntity::tTileCanvasEntity(const Math::tAabbf& objectSpaceBox) noexcept
    : tSpatialEntity(objectSpaceBox.fIsValid() ? objectSpaceBox : cTileCanvasDefaultBox, 0xFFFF)
{
}

tTileCanvasEntity::~tTileCanvasEntity() = default;

tLogic* tTileCanvasEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, not by their text, so a match needs this very object; other
    // tokens go on to the base class.
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void tTileCanvasEntity::fKeepTile(tEntity& tile, u32 tileType)
{
    // The two tests are separate on purpose: type 9 lands in both lists, type 5 or 6 in the first
    // alone, and type 4 in neither.
    if (tileType == 5 || tileType == 6 || tileType == 9)
    {
        mType569Tiles.fPushBack(tRefCounterPtr<tEntity>(&tile));
    }
    if (tileType == 9)
    {
        mType9Tiles.fPushBack(tRefCounterPtr<tEntity>(&tile));
    }
}

tResourcePtr tTileCanvasEntity::fPackageFor(const tEntity* parent)
{
    tResourcePtr package = fTilePackageOverride();
    if (!package)
    {
        const auto* scene = fLogicCast<tSceneRefEntity>(const_cast<tEntity*>(parent));
        const lip::tSceneGraphFile* file = scene != nullptr ? scene->fSceneFile() : nullptr;
        if (file == nullptr)
        {
            return tResourcePtr();
        }
        package = fSceneTilePackage(*file);
    }
    // Both sources pass this check, which is why fInstantiate can dereference the loaded package
    // after testing only for a null result.
    return fLoadedTilePackage(package.fGetRawPtr()) != nullptr ? package : tResourcePtr();
}

tTileCanvasEntity* tTileCanvasEntity::fInstantiate(const lip::tTileCanvasEntityDef& definition, tEntity& parent,
                                                   const tSpawnContext& context)
{
    const tResourcePtr package = fPackageFor(&parent);
    if (!package)
    {
        return nullptr;
    }
    fPrepareTilePicks(*fLoadedTilePackage(package.fGetRawPtr()));

    const lip::tEntityDef& common = definition.base;
    const tRefCounterPtr<tTileCanvasEntity> canvas(new tTileCanvasEntity(common.mBounds));
    canvas->fSetParentRelativeXForm(common.mObjectToLocal);
    // The canvas's creation flags reach its tiles through this combined context. The canvas itself
    // gets the plain context below, together with the properties that hold those flags.
    const tSpawnContext tileContext = lip::fCombine(context, common.mProperties.mCreationFlags);
    for (u32 i = 0; i < definition.mTileDefs.fCount(); ++i)
    {
        const lip::tTileEntityDef* tileDef = definition.mTileDefs[i].get();
        if (tileDef == nullptr)
        {
            continue;
        }
        // A tile that fails to spawn is passed over like a null entry, so a canvas can end up with
        // fewer tiles than its definition lists, or none.
        if (tTileEntity* tile = tTileEntity::fInstantiate(*tileDef, package, *canvas, tileContext))
        {
            canvas->fKeepTile(*tile, tileDef->mTileType);
        }
    }
    common.mProperties.fApplyAndAttach(*canvas, parent, context);
    return canvas.fGetRawPtr();
}
} // namespace Ekr
