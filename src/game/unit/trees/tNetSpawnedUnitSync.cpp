/*
 * Builds the component tree around a unit that joined play and carries the unit's logic events
 * from its owner to the copies. A tree comes from fAddSpawnedUnit or fMakeDroppedUnit with its
 * unit attached, or from fMakeOwnUnitChild without one, to be filled later by fAttachOwnUnit;
 * these routes all bind the unit through fAttach. From then on events pass from fQueueEvent
 * through fSerialize to the copy's fDeserialize, which raises them on the entity. The path hooks
 * are shared by all trees and must be set before a tree is constructed for it to get a real path
 * child.
 */
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/net/tNetWeaponTargetSync.hpp"
#include "game/unit/tCargoNetSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

namespace Gav
{
namespace
{
// Read when a tree is constructed; a tree built earlier keeps the path child it has.
tNetSpawnedUnitSync::tPathMaker gPathMaker = nullptr;
// Read at each fAttach, so it also takes effect for trees that already exist.
tNetSpawnedUnitSync::tPathAttacher gPathAttacher = nullptr;
} // namespace

void tNetSpawnedUnitSync::fSetPathMaker(tPathMaker maker, tPathAttacher attacher) noexcept
{
    gPathMaker = maker;
    gPathAttacher = attacher;
}

tNetSpawnedUnitSync::tNetSpawnedUnitSync(bool authority, Ekr::u32 seed, Ekr::u16 syncId)
    : tUnitLinkedSync(authority, syncId), mSeed(seed)
{
    mDamage = static_cast<tNetDamageSync*>(fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    // The id is taken before the maker is asked and whether or not there is one, so the children
    // after it get 2, 3 and 4 in either case.
    const Ekr::u16 pathId = fTakeNextChildId();
    mPath = gPathMaker != nullptr ? gPathMaker(authority, pathId) : nullptr;
    // A component under another id would not match the peer's path child, so it is not used; mPath
    // is never null after this.
    if (mPath == nullptr || mPath->fSyncId() != pathId)
    {
        mPath = new tNetSyncComponent(authority, pathId);
    }
    fAddChild(mPath);
    mWeaponTarget = static_cast<tNetWeaponTargetSync*>(
        fAddChild(new tNetWeaponTargetSync(authority, fTakeNextChildId())));
    mWeaponBank =
        static_cast<tNetWeaponBankSync*>(fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    mCargo = static_cast<tCargoNetSync*>(fAddChild(new tCargoNetSync(authority, fTakeNextChildId(), seed)));
}

tNetSpawnedUnitSync::~tNetSpawnedUnitSync() = default;

tNetSpawnedUnitSync* tNetSpawnedUnitSync::fAddSpawnedUnit(tPlayerActionNode& root, Ekr::tEntity& unit,
                                                          Ekr::s32 playerNetId)
{
    tUnitLogic* const logic = tUnitLogic::fFromEntity(&unit);
    if (logic == nullptr)
    {
        return nullptr;
    }
    const Ekr::u32 seed = root.fNextChildSeed();
    auto* const tree = new tNetSpawnedUnitSync(root.fIsAuthority(), seed, root.fTakeNextChildId());
    root.fAddChild(tree);
    tree->fAttach(*logic);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategorySpawnedUnit, playerNetId, logic);
    return tree;
}

tNetSyncComponent* tNetSpawnedUnitSync::fMakeOwnUnitChild(bool authority, Ekr::u32 seed, Ekr::u16 syncId)
{
    auto* const child = new tNetSpawnedUnitSync(authority, seed, syncId);
    // The flag keeps the tree from finishing while it has no unit and marks it as one that
    // fAttachOwnUnit may fill.
    child->mOwnUnitChild = true;
    return child;
}

void tNetSpawnedUnitSync::fInstallAsOwnUnitMaker() noexcept
{
    // A root whose child 0 was made by another maker gets null from fAttachOwnUnit.
    tPlayerActionNode::fSetOwnUnitMaker(&fMakeOwnUnitChild);
    tCargoNetSync::fSetDroppedUnitMaker(&fMakeDroppedUnit);
}

// Unlike fAddSpawnedUnit, this neither adds the tree to a parent nor registers the unit; the
// caller receives a tree that is only attached.
tNetSyncComponent* tNetSpawnedUnitSync::fMakeDroppedUnit(bool authority, Ekr::u32 seed, Ekr::u16 syncId,
                                                          tUnitLogic& unit)
{
    auto* const tree = new tNetSpawnedUnitSync(authority, seed, syncId);
    tree->fAttach(unit);
    return tree;
}

tNetSpawnedUnitSync* tNetSpawnedUnitSync::fAttachOwnUnit(tPlayerActionNode& root, Ekr::tEntity& unit,
                                                         Ekr::s32 playerNetId)
{
    tUnitLogic* const logic = tUnitLogic::fFromEntity(&unit);
    auto* const child = dynamic_cast<tNetSpawnedUnitSync*>(root.fOwnUnitChild());
    // The cast alone is not enough: a tree of this type built for a spawned or dropped unit passes
    // it, and only the flag tells them apart.
    if (logic == nullptr || child == nullptr || !child->mOwnUnitChild)
    {
        return nullptr;
    }
    child->fAttach(*logic);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryVehicle, playerNetId, logic);
    return child;
}

void tNetSpawnedUnitSync::fDeleteOwnedObjects()
{
    // The entity is reached through the unit link, so with the unit already gone only the base
    // class's part runs.
    if (Ekr::tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

void tNetSpawnedUnitSync::fAttach(tUnitLogic& unit)
{
    // The own-unit child can be given one unit after another; events of the earlier one must not
    // be sent for the next.
    mEvents.clear();
    fLink(unit);
    mDamage->fAttach(unit);
    // The attacher is handed whatever mPath is, the plain component included.
    if (unit.fUnitPath() != nullptr && gPathAttacher != nullptr)
    {
        gPathAttacher(*mPath, unit, fSyncId());
    }
    mWeaponTarget->fAttach(unit);
    mWeaponBank->fAttach(unit);
    if (unit.fCargoIfAny() != nullptr)
    {
        mCargo->fAttach(unit);
    }
    // Comes last, so the unit gets hold of the tree only when its children are attached.
    unit.fSetSpawnedUnitSync(this);
}

void tNetSpawnedUnitSync::fQueueEvent(const tNetLogicEventRecord& event)
{
    // No filter by event number here, unlike the hero's queue: on the owner each event is taken.
    if (fIsAuthority())
    {
        mEvents.push_back(event);
    }
}

bool tNetSpawnedUnitSync::fSerialize(Ekr::tBinaryStream& stream)
{
    // Queued events alone decide whether a record goes; with none queued nothing is written, not
    // even a zero count.
    if (!fIsAuthority() || mEvents.empty())
    {
        return false;
    }
    tArchiveWriter archive(stream);
    fSendLogicEvents(archive, mEvents);
    return true;
}

void tNetSpawnedUnitSync::fDeserialize(Ekr::tBinaryStream& stream)
{
    if (fIsAuthority())
    {
        return;
    }
    tArchiveReader archive(stream);
    tNetLogicEventRecords events;
    // The array is read in full before the first event is raised, so a record that fails part way
    // raises none.
    if (!fReadCountedArray(archive, events))
    {
        return;
    }
    Ekr::tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr;
    for (const tNetLogicEventRecord& event : events)
    {
        // Without an entity the events are dropped, not kept for a later unit.
        if (entity != nullptr)
        {
            entity->fHandleLogicEvent(Ekr::tLogicEvent(event.mEvent));
        }
    }
}

bool tNetSpawnedUnitSync::fIsFinished() const
{
    // mCargo needs no null check, as the constructor always makes it. A unit that is gone while
    // its cargo is unfinished gives false, and the tree stays.
    return !mOwnUnitChild && fUnit() == nullptr && mCargo->fIsFinished();
}

bool tNetSpawnedUnitSync::fIsReady() const
{
    const Ekr::tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr;
    // No unit counts as ready, which an own-unit child waiting for its first unit relies on.
    return entity == nullptr || !entity->fIsAddPending();
}

void tNetSpawnedUnitSync::fTick()
{
    mCargo->fTick();
}
} // namespace Gav
