#pragma once

// The root of the state tree of a unit that came into play during the level (given to a
// player, spawned by a generator, dropped from cargo): children damage 0, unit path 1, weapon
// target 2, weapon bank 3 and cargo spawner 4, made with it, then the trees of the turrets it
// carries. The seed is the one its parent drew for it; its cargo child's drops draw from it.
// The owner forwards the unit's logic events (a counted array of event number and class-tagged
// payload, at most 255 a send); a copy hands them to its unit in order. The tree is finished
// once its unit is gone and its cargo child is too (units the cargo dropped keep it); it waits
// while its unit is still being added to the scene. Only its cargo child is ticked. A player
// root's child 0 is one of these too, made without a unit; it stays as long as the root.
//
// The path child is made by the world's maker (paths are the world's); without one it is a
// silent component that holds the id.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tNetLogicEventRecord.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tCargoNetSync;
class tNetDamageSync;
class tNetWeaponBankSync;
class tNetWeaponTargetSync;
class tPlayerActionNode;

class tNetSpawnedUnitSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    // The path child: made with the tree, attached to a unit that has a path (with the tree's
    // sync id as the path's argument).
    using tPathMaker = tNetSyncComponent* (*)(bool authority, Ekr::u16 syncId);
    using tPathAttacher = void (*)(tNetSyncComponent& path, tUnitLogic& unit, Ekr::u32 pathArgument);
    static void fSetPathMaker(tPathMaker maker, tPathAttacher attacher) noexcept;

    tNetSpawnedUnitSync(bool authority, Ekr::u32 seed, Ekr::u16 syncId);
    ~tNetSpawnedUnitSync() override;

    // A unit given to the player at run time: a tree with the root's next seed and next child
    // id, attached and added; the unit registered in the spawned-unit category with the
    // player's network id as base. Null, drawing and taking nothing, for an entity that
    // carries no unit.
    static tNetSpawnedUnitSync* fAddSpawnedUnit(tPlayerActionNode& root, Ekr::tEntity& unit,
                                                Ekr::s32 playerNetId);

    // A player root's child 0 (the root's own-unit maker; fInstallAsOwnUnitMaker puts it in
    // place): it stays in the root's tree with or without a unit, and a plain unit given to
    // the player joins it.
    static tNetSyncComponent* fMakeOwnUnitChild(bool authority, Ekr::u32 seed, Ekr::u16 syncId);
    // Also makes this kind the tree of every unit a carrier's cargo drops.
    static void fInstallAsOwnUnitMaker() noexcept;
    // A dropped unit's tree, attached to it (the cargo component's maker).
    static tNetSyncComponent* fMakeDroppedUnit(bool authority, Ekr::u32 seed, Ekr::u16 syncId, tUnitLogic& unit);
    // A plain unit given to the player: attached to the root's child 0 and registered in the
    // vehicle category with the player's network id as base. Null, attaching and registering
    // nothing, for an entity that carries no unit or a root whose child 0 is not one of these.
    static tNetSpawnedUnitSync* fAttachOwnUnit(tPlayerActionNode& root, Ekr::tEntity& unit, Ekr::s32 playerNetId);

    // Links the unit and attaches the damage, path (when it has a path), weapon-target,
    // weapon-bank and cargo (when it carries cargo) children to it; the unit keeps this tree.
    void fAttach(tUnitLogic& unit);
    Ekr::u32 fSeed() const noexcept { return mSeed; }
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetSyncComponent* fPath() const noexcept { return mPath; }
    tNetWeaponTargetSync* fWeaponTarget() const noexcept { return mWeaponTarget; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tCargoNetSync* fCargo() const noexcept { return mCargo; }

    // The owner's logic event of its unit for the next send; nothing on a copy.
    void fQueueEvent(const tNetLogicEventRecord& event);
    const tNetLogicEventRecords& fQueuedEvents() const noexcept { return mEvents; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // Once the unit is gone and its cargo child is finished; a root's own-unit child never is.
    bool fIsFinished() const override;
    bool fIsReady() const override;
    // Only the cargo child is ticked.
    void fTick() override;
    bool fIsOwnUnitChild() const noexcept { return mOwnUnitChild; }
    // The unit's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    Ekr::u32 mSeed;
    bool mOwnUnitChild = false;
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetSyncComponent* mPath = nullptr;
    tNetWeaponTargetSync* mWeaponTarget = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
    tCargoNetSync* mCargo = nullptr;
    tNetLogicEventRecords mEvents;
};
} // namespace Gav
