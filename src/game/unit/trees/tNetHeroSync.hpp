#pragma once

// The root of a player's hero's state tree: children damage 0, weapon bank 1 and weapon aim 2,
// made with it and attached to the hero with it. What the hero itself sends (its transform,
// control block and events) joins this component later; until then it says nothing. The hero's
// children are never ticked or dropped by it.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tNetDamageSync;
class tNetWeaponAimSync;
class tNetWeaponBankSync;

class tNetHeroSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    tNetHeroSync(bool authority, Ekr::u16 syncId);
    ~tNetHeroSync() override;

    // A tree for the hero's entity below the parent (the player's root), with the parent's
    // authority and next child id, attached and added; the hero registered in the hero
    // category with the player's network id as base. Null, taking no id, for an entity that
    // carries no unit.
    static tNetHeroSync* fAddHeroTree(tNetSyncComponent& parent, Ekr::tEntity& hero, Ekr::s32 playerNetId);

    // Links the hero and attaches the children to it.
    void fAttach(tUnitLogic& hero);
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tNetWeaponAimSync* fWeaponAim() const noexcept { return mWeaponAim; }
    void fTick() override {}
    // The hero's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
    tNetWeaponAimSync* mWeaponAim = nullptr;
};
} // namespace Gav
