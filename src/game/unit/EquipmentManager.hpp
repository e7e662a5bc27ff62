#pragma once

// The items a unit carries on named anchor entities of its model (script classes
// "EquipmentManager" and "EquipmentManagerItem"): the weapons a hero holds in its hands or on its
// back, grenades, props. Each item is a scene file spawned under every descendant of the owner
// named as its anchor; the anchors are hidden and the spawned items shown. "SwitchWeapons"
// swaps the anchors of two items, so the weapon in the hands goes onto the back and back again.
// An index outside 0 .. ItemCount - 1 gives null and changes nothing. Main thread only.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
struct EquipmentManagerItem
{
    Ekr::tFilePathPtr mItem;
    Ekr::tStringPtr mAnchorName;
    // The anchor found at the last spawn and the item spawned under it (the last ones when the
    // owner has several anchors of the name).
    Ekr::tRefCounterPtr<Ekr::tEntity> mAnchor;
    Ekr::tRefCounterPtr<Ekr::tEntity> mSpawned;
    // The item's row in its table of the hero configuration; -1 for none.
    Ekr::s32 mRow = -1;
    Ekr::s32 mTable = 0;

    // Spawns the item under every anchor of its name below the entity, in tree order.
    void fSpawnOn(Ekr::tEntity& entity);
};

class EquipmentManager : public Ekr::tRefCounter
{
public:
    static constexpr const char* cMeshExtension = ".mshml";

    // A mesh whose anchor on the spawned owner is an animated model goes straight onto it and is
    // not kept (null); any other item is kept, and spawned at once on a spawned owner.
    EquipmentManagerItem* fAddItem(const EquipmentManagerItem& item);
    // Every spawned item deleted, the list emptied, room for the number of items.
    void fReset(Ekr::u32 capacity);
    // Room for that many more items.
    void fReserve(Ekr::u32 count) { mItems.reserve(mItems.size() + count); }
    // The item's file and row; on an anchored item the old one goes at once and the new one is
    // spawned in its place.
    void fSetItem(Ekr::u32 index, const Ekr::tFilePathPtr& path, Ekr::s32 row);
    // The entity becomes the owner and every item is spawned on it, in order.
    void fSpawn(Ekr::tEntity* entity);
    // Swaps the anchors (and anchor names) of the two items, each spawned item snapping onto
    // its new anchor; false for an index out of range.
    bool fSwitchWeapons(Ekr::u32 i, Ekr::u32 j);

    Ekr::u32 fItemCount() const noexcept { return static_cast<Ekr::u32>(mItems.size()); }
    // Null outside the list.
    EquipmentManagerItem* fItem(Ekr::u32 index) noexcept
    {
        return index < mItems.size() ? &mItems[index] : nullptr;
    }
    Ekr::tEntity* fOwner() const noexcept { return mOwner.fGetEntity(); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    std::vector<EquipmentManagerItem> mItems;
    Ekr::tEntityWeakPtr mOwner;
};
using EquipmentManagerPtr = Ekr::tRefCounterPtr<EquipmentManager>;
} // namespace Gav
