#pragma once

// The root of the state tree of a unit that came into play during the level (given to a
// player, spawned by a generator, dropped from cargo): children damage 0, unit path 1, weapon
// target 2, weapon bank 3 and cargo spawner 4, made with it, then the trees of the turrets it
// carries. The path and cargo children only hold their ids so far. The seed is the one its
// parent drew for it, which the cargo child's drops draw from. What the unit itself sends (its
// logic events) joins this component later; until then it says nothing. A player root's child
// 0 is one of these too, made without a unit; it stays as long as the root.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tNetDamageSync;
class tNetWeaponBankSync;
class tNetWeaponTargetSync;
class tPlayerActionNode;

class tNetSpawnedUnitSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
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
    static void fInstallAsOwnUnitMaker() noexcept;
    // A plain unit given to the player: attached to the root's child 0 and registered in the
    // vehicle category with the player's network id as base. Null, attaching and registering
    // nothing, for an entity that carries no unit or a root whose child 0 is not one of these.
    static tNetSpawnedUnitSync* fAttachOwnUnit(tPlayerActionNode& root, Ekr::tEntity& unit, Ekr::s32 playerNetId);

    // Links the unit and attaches the damage, weapon-target and weapon-bank children to it.
    void fAttach(tUnitLogic& unit);
    Ekr::u32 fSeed() const noexcept { return mSeed; }
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponTargetSync* fWeaponTarget() const noexcept { return mWeaponTarget; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    // Once the unit is gone; a root's own-unit child never is.
    bool fIsFinished() const override { return !mOwnUnitChild && fUnit() == nullptr; }
    bool fIsOwnUnitChild() const noexcept { return mOwnUnitChild; }
    // The unit's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    Ekr::u32 mSeed;
    bool mOwnUnitChild = false;
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetWeaponTargetSync* mWeaponTarget = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
};
} // namespace Gav
