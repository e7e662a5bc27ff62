#include "game/unit/trees/tNetSpawnedUnitSync.hpp"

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
tNetSpawnedUnitSync::tNetSpawnedUnitSync(bool authority, Ekr::u32 seed, Ekr::u16 syncId)
    : tUnitLinkedSync(authority, syncId), mSeed(seed)
{
    mDamage = static_cast<tNetDamageSync*>(fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    // The unit's path progress.
    fAddChild(new tNetSyncComponent(authority, fTakeNextChildId()));
    mWeaponTarget = static_cast<tNetWeaponTargetSync*>(
        fAddChild(new tNetWeaponTargetSync(authority, fTakeNextChildId())));
    mWeaponBank =
        static_cast<tNetWeaponBankSync*>(fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    fAddChild(new tCargoNetSync(authority, fTakeNextChildId()));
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
    child->mOwnUnitChild = true;
    return child;
}

void tNetSpawnedUnitSync::fInstallAsOwnUnitMaker() noexcept
{
    tPlayerActionNode::fSetOwnUnitMaker(&fMakeOwnUnitChild);
}

tNetSpawnedUnitSync* tNetSpawnedUnitSync::fAttachOwnUnit(tPlayerActionNode& root, Ekr::tEntity& unit,
                                                         Ekr::s32 playerNetId)
{
    tUnitLogic* const logic = tUnitLogic::fFromEntity(&unit);
    auto* const child = dynamic_cast<tNetSpawnedUnitSync*>(root.fOwnUnitChild());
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
    if (Ekr::tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

void tNetSpawnedUnitSync::fAttach(tUnitLogic& unit)
{
    fLink(unit);
    mDamage->fAttach(unit);
    mWeaponTarget->fAttach(unit);
    mWeaponBank->fAttach(unit);
}
} // namespace Gav
