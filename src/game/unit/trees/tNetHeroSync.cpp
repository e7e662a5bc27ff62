#include "game/unit/trees/tNetHeroSync.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

namespace Gav
{
tNetHeroSync::tNetHeroSync(bool authority, Ekr::u16 syncId) : tUnitLinkedSync(authority, syncId)
{
    mDamage = static_cast<tNetDamageSync*>(fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    mWeaponBank =
        static_cast<tNetWeaponBankSync*>(fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    mWeaponAim =
        static_cast<tNetWeaponAimSync*>(fAddChild(new tNetWeaponAimSync(authority, fTakeNextChildId())));
}

tNetHeroSync::~tNetHeroSync() = default;

tNetHeroSync* tNetHeroSync::fAddHeroTree(tNetSyncComponent& parent, Ekr::tEntity& hero, Ekr::s32 playerNetId)
{
    tUnitLogic* const unit = tUnitLogic::fFromEntity(&hero);
    if (unit == nullptr)
    {
        return nullptr;
    }
    auto* const tree = new tNetHeroSync(parent.fIsAuthority(), parent.fTakeNextChildId());
    parent.fAddChild(tree);
    tree->fAttach(*unit);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryHero, playerNetId, unit);
    return tree;
}

void tNetHeroSync::fDeleteOwnedObjects()
{
    if (Ekr::tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

void tNetHeroSync::fAttach(tUnitLogic& hero)
{
    fLink(hero);
    mDamage->fAttach(hero);
    mWeaponBank->fAttach(hero);
    mWeaponAim->fAttach(hero);
}
} // namespace Gav
