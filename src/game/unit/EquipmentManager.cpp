/*
 * Keeps a list of items and hangs each one's scene file under named anchor entities of an owner.
 * Items may be added before there is an owner: they are only stored then, and fSpawn hangs them
 * all later. Once an owner is set, fAddItem spawns at once. The anchor that fSpawnOn finds is
 * remembered in the item, and fSetItem and fSwitchWeapons work from it without searching the owner
 * again. Script reaches the same methods through small wrappers that turn away negative indices
 * before the unsigned cast.
 */
#include "game/unit/EquipmentManager.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <utility>

namespace Gav
{
using Ekr::tEntity;
using Ekr::u32;

namespace
{
// Reaches the whole subtree below the entity, so hiding an anchor also hides whatever hangs under
// it at that moment.
void fSetHidden(tEntity& entity, bool hidden)
{
    Ekr::Gfx::tRenderableEntity::fSetFlagsRecursive(entity, Ekr::Gfx::tRenderableEntity::cFlagHidden, hidden);
}
// An anchor that carries an animation skeleton: its logic animates.
bool fIsAnimatedModel(tEntity& anchor)
{
    Ekr::tLogic* logic = anchor.fLogic();
    // An entity that is its own logic does not count as animated; the skeleton has to come from a
    // separate logic object.
    return logic != nullptr && logic != &anchor && logic->fAnimatable() != nullptr;
}
} // namespace

void EquipmentManagerItem::fSpawnOn(tEntity& entity)
{
    Ekr::tGrowableArray<tEntity*> anchors;
    entity.fAllChildrenWithName(mAnchorName, anchors, true);
    for (u32 i = 0; i < anchors.fCount(); ++i)
    {
        tEntity* const anchor = anchors[i];
        mAnchor = anchor;
        // Hidden before the item is spawned below it; as the flag goes down the tree, hiding
        // afterwards would hide the new item too.
        fSetHidden(*anchor, true);
        if (mItem.fEmpty())
        {
            // The anchor is already remembered, so a later fSetItem with a file can fill this
            // empty item.
            continue;
        }
        mSpawned = anchor->fSpawnChild(mItem);
        if (!mSpawned)
        {
            continue;
        }
        if (mSpawned->fLogicHolder().fHasScriptObject())
        {
            // The script hook runs with the owner as its argument, while mSpawned is already set
            // and before the item is explicitly shown.
            Ekr::tScriptFunction(mSpawned->fLogicHolder().fScriptObject(), "OnEquipped").fCall(&entity);
        }
        fSetHidden(*mSpawned, false);
    }
}

EquipmentManagerItem* EquipmentManager::fAddItem(const EquipmentManagerItem& item)
{
    tEntity* const owner = fOwner();
    // Without an owner there is no anchor to look at, so even a mesh is stored like any other
    // item.
    if (owner != nullptr && Ekr::StringUtil::fHasExtension(item.mItem.fCStr(), cMeshExtension))
    {
        tEntity* const anchor = owner->fFirstChildWithName(item.mAnchorName, true);
        if (anchor != nullptr && fIsAnimatedModel(*anchor))
        {
            owner->fSpawnChildFromProxy(item.mItem, anchor, true);
            return nullptr;
        }
    }
    mItems.push_back(item);
    EquipmentManagerItem& stored = mItems.back();
    if (owner != nullptr)
    {
        stored.fSpawnOn(*owner);
    }
    // Points into the vector: a later add that makes it grow, or fReset, leaves this pointer
    // dangling.
    return &stored;
}

void EquipmentManager::fReset(u32 capacity)
{
    // Entities are deleted before the list is cleared, because the items hold the manager's
    // pointers to them. The owner stays set, so items added afterwards spawn at once.
    for (EquipmentManagerItem& item : mItems)
    {
        if (item.mSpawned)
        {
            item.mSpawned->fDelete();
        }
    }
    mItems.clear();
    mItems.reserve(capacity);
}

void EquipmentManager::fSetItem(u32 index, const Ekr::tFilePathPtr& path, Ekr::s32 row)
{
    EquipmentManagerItem* const item = fItem(index);
    if (item == nullptr)
    {
        return;
    }
    item->mItem = path;
    item->mRow = row;
    // An item not yet anchored just keeps the new file and row; the next fSpawn uses them.
    if (!item->mAnchor)
    {
        return;
    }
    if (item->mSpawned)
    {
        item->mSpawned->fDeleteImmediate();
        // Cleared right after the deletion, so that an empty path leaves a null mSpawned and not a
        // reference to the deleted entity.
        item->mSpawned.fRelease();
    }
    if (path.fEmpty())
    {
        return;
    }
    item->mSpawned = item->mAnchor->fSpawnChild(path);
    if (item->mSpawned)
    {
        fSetHidden(*item->mSpawned, false);
    }
}

void EquipmentManager::fSpawn(tEntity* entity)
{
    // Set even for null: the manager then has no owner, and later items are only stored. Entities
    // spawned earlier are not touched.
    mOwner.fReset(entity);
    if (entity == nullptr)
    {
        return;
    }
    for (EquipmentManagerItem& item : mItems)
    {
        item.fSpawnOn(*entity);
    }
}

bool EquipmentManager::fSwitchWeapons(u32 i, u32 j)
{
    EquipmentManagerItem* const a = fItem(i);
    EquipmentManagerItem* const b = fItem(j);
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    const auto snap = [](EquipmentManagerItem& item, tEntity* anchor)
    {
        if (item.mSpawned && anchor != nullptr)
        {
            item.mSpawned->fReparent(anchor);
            item.mSpawned->fSetParentRelativeXForm(Ekr::Math::tMat3f::cIdentity);
        }
    };
    // Both items move while the anchors are still the old ones; swapping first would snap each
    // item back onto its own anchor.
    snap(*a, b->mAnchor.fGetRawPtr());
    snap(*b, a->mAnchor.fGetRawPtr());
    std::swap(a->mAnchor, b->mAnchor);
    // The names go along because fSpawnOn searches by name. With a rifle on prop_0 and a pistol on
    // prop_1, item 0 is still the rifle afterwards but named for prop_1, and a later fSpawn puts
    // it there.
    std::swap(a->mAnchorName, b->mAnchorName);
    return true;
}

namespace
{
// The script property "Item" is this spawned entity, not the file path stored in mItem.
Ekr::tScriptObject fScriptSpawned(EquipmentManagerItem& item)
{
    return Ekr::fEntityScriptObject(item.mSpawned.fGetRawPtr());
}
Ekr::tScriptObject fScriptAnchor(EquipmentManagerItem& item)
{
    return Ekr::fEntityScriptObject(item.mAnchor.fGetRawPtr());
}
const Ekr::tStringPtr& fScriptAnchorName(EquipmentManagerItem& item)
{
    return item.mAnchorName;
}
EquipmentManagerItem* fScriptItem(EquipmentManager& manager, Ekr::s32 index)
{
    return index >= 0 ? manager.fItem(static_cast<u32>(index)) : nullptr;
}
Ekr::s32 fScriptItemCount(EquipmentManager& manager)
{
    return static_cast<Ekr::s32>(manager.fItemCount());
}
void fScriptSpawn(EquipmentManager& manager, tEntity* entity)
{
    manager.fSpawn(entity);
}
// A negative index changes nothing, and script is not told whether the swap took place.
void fScriptSwitchWeapons(EquipmentManager& manager, Ekr::s32 i, Ekr::s32 j)
{
    if (i >= 0 && j >= 0)
    {
        manager.fSwitchWeapons(static_cast<u32>(i), static_cast<u32>(j));
    }
}
} // namespace

void EquipmentManager::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptTable& root = vm.fRootTable();
    root.fBind(
        "EquipmentManagerItem",
        Ekr::tScriptClass<EquipmentManagerItem, Ekr::tScriptNoConstructor<EquipmentManagerItem>>(vm.fVm())
            .fProp("Item", &fScriptSpawned)
            .fProp("AnchorName", &fScriptAnchorName)
            .fProp("Anchor", &fScriptAnchor));
    root.fBind("EquipmentManager",
               Ekr::tScriptClass<EquipmentManager, Ekr::tScriptNoConstructor<EquipmentManager>>(vm.fVm())
                   .fFunc("Item", &fScriptItem)
                   .fProp("ItemCount", &fScriptItemCount)
                   .fFunc("Spawn", &fScriptSpawn)
                   .fFunc("SwitchWeapons", &fScriptSwitchWeapons));
}
} // namespace Gav
