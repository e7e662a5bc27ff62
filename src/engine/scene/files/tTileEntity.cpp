/*
 * Turns a tile definition and a loaded package into a placed scene with scripts run on it. The
 * variant is chosen first, then its scene is looked up in the scene depot, and the entity is
 * created only once both have passed their checks. Script entries are resolved through the same
 * depot lookup as the variant's scene.
 */
#include "engine/scene/files/tTileEntity.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTileEntityDef.hpp"

namespace Ekr
{
namespace
{
// The resource a stored resource entry names, from the scene's depot; null without one.
tResourcePtr fTileEntryResource(const lip::tLoadInPlaceResourcePtr* entry)
{
    tResourceDepot* depot = fSceneDepot();
    // A path id of 0 counts as no path, so an entry that is present but unset gives null just like
    // a missing one.
    if (entry == nullptr || depot == nullptr || entry->base.fPathId() == 0)
    {
        return tResourcePtr();
    }
    return depot->fQuery({entry->base.mClassId, tFilePathPtr(tFilePathPtr::fShareId(entry->base.fPathId()))});
}

const tTileDef* fTileVariantFor(const lip::tTileEntityDef& definition, lip::tTilePackage& package)
{
    const lip::tLoadInPlaceStringPtr* id = definition.mIdString.get();
    // An absent id and a stored id of 0 both become the null string, so the chooser sees a single
    // form of "no id".
    const tStringPtr idText = id != nullptr && id->fStringId() != 0
                                  ? tStringPtr(tStringPtr::fShareId(id->fStringId()))
                                  : tStringPtr();
    return fChooseTileDef(package, definition.mTileType, idText);
}

// Each script runs on its own: one that is missing, not loaded or without a function is
// skipped, and a script error (reported by the script layer) does not stop the others.
void fRunTileScripts(const lip::tTileEntityDef& definition, tTileEntity& tile)
{
    for (u32 i = 0; i < definition.mTileScripts.fCount(); ++i)
    {
        const tResourcePtr resource = fTileEntryResource(definition.mTileScripts[i].get());
        const lip::tScriptFile* file =
            resource ? resource->fFileAs<lip::tScriptFile>(Rtti::FixedId::tScriptFile) : nullptr;
        if (file == nullptr)
        {
            continue;
        }
        // Only the export at index 0 is run; other exports of the file are not called here.
        const tScriptFunction function = fStandardExport(*file, 0);
        if (!function.fIsNull())
        {
            function.fCall(&tile);
        }
    }
}
} // namespace

const tLogicClassToken tTileEntity::cClassToken{"tTileEntity"};

// The definition and the variant are kept as references, not copies, so the definition must
// outlive the tile. The counted package pointer is stored beside them because the variant was
// chosen from that package.
tTileEntity::tTileEntity(const lip::tTileEntityDef& definition, const tResourcePtr& variantScene,
                         const tResourcePtr& package, const tTileDef& variant) noexcept
    : tSceneRefEntity(variantScene), mTileDefinition(definition), mVariant(variant), mPackage(package)
{
}

tTileEntity::~tTileEntity() = default;

tLogic* tTileEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSceneRefEntity::fQueryDerived(token);
}

tTileEntity* tTileEntity::fInstantiate(const lip::tTileEntityDef& definition, const tResourcePtr& package,
                                       tEntity& parent, const tSpawnContext& context)
{
    lip::tTilePackage* tiles = fLoadedTilePackage(package.fGetRawPtr());
    if (tiles == nullptr)
    {
        return nullptr;
    }
    // The choice is made before the scene is checked, so a weighted pick may already have drawn
    // from the generator when the tile is then given up.
    const tTileDef* variant = fTileVariantFor(definition, *tiles);
    if (variant == nullptr)
    {
        return nullptr;
    }
    const tResourcePtr scene = fTileEntryResource(variant->mEkrml.get());
    // The order matters: the recursion test gets a scene already known to be present and loaded.
    // Without that test, a scene A holding a tile whose variant is A again would keep spawning
    // itself.
    if (!scene || scene->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile) == nullptr ||
        fWouldRecurse(&parent, scene.fGetRawPtr()))
    {
        return nullptr;
    }
    const lip::tEntityDef& common = definition.base.base;
    const tRefCounterPtr<tTileEntity> tile(new tTileEntity(definition, scene, package, *variant));
    tile->fSetParentRelativeXForm(common.mObjectToLocal);
    // The tile has its transform and its parent before its contents spawn, and the scripts come
    // last, so they find it with contents and LOD settings in place.
    tile->fReparentDeferred(&parent);
    tile->fSetSpawnData({&common, tResourcePtr()});
    tile->fSpawnContents(lip::fCombine(context, common.mProperties.mCreationFlags), &common.mProperties);
    tile->fApplyLodSettings(definition.base.mLODSettings.get());
    fRunTileScripts(definition, *tile);
    // The local counted reference ends here and the caller gets a plain pointer, so a caller that
    // wants to keep the tile must take its own reference, as the canvas does in fKeepTile.
    return tile.fGetRawPtr();
}

void tTileEntity::fExportScriptInterface(tScriptVm& vm)
{
    // Scripts cannot construct this class; they receive tiles the engine has spawned, for example
    // as the argument of a tile script.
    vm.fRootTable().fBind(
        "TileEntity", tScriptDerivedClass<tTileEntity, tEntity, tScriptNoConstructor<tTileEntity>>(vm.fVm()));
}
} // namespace Ekr
