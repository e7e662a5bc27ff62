#include "game/vehicle/tNetVehicleSync.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

namespace Gav
{
tNetVehicleSync::tNetVehicleSync(bool authority, Ekr::u16 syncId) : tUnitNetSync(authority, syncId)
{
    // The base's own child list is of turret entities; these are the tree's children.
    tNetSyncComponent& tree = *this;
    mDamage = static_cast<tNetDamageSync*>(tree.fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    mWeaponBank = static_cast<tNetWeaponBankSync*>(
        tree.fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    mWeaponAim =
        static_cast<tNetWeaponAimSync*>(tree.fAddChild(new tNetWeaponAimSync(authority, fTakeNextChildId())));
    // The driver's steering input.
    tree.fAddChild(new tNetSyncComponent(authority, fTakeNextChildId()));
    mUseLock =
        static_cast<tNetUseLockSync*>(tree.fAddChild(new tNetUseLockSync(authority, fTakeNextChildId())));
}

tNetVehicleSync::~tNetVehicleSync() = default;

tNetVehicleSync* tNetVehicleSync::fAddVehicleTree(tNetSyncComponent& parent, Ekr::tEntity& vehicle,
                                                  Ekr::s32 ownerNetId)
{
    tVehicleLogic* const logic = tVehicleLogic::fFromEntity(&vehicle);
    if (logic == nullptr)
    {
        return nullptr;
    }
    auto* const tree = new tNetVehicleSync(parent.fIsAuthority(), parent.fTakeNextChildId());
    parent.fAddChild(tree);
    tree->fAttach(*logic);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryVehicle, ownerNetId, logic);
    return tree;
}

void tNetVehicleSync::fAttach(tVehicleLogic& vehicle)
{
    mVehicle.fReset(&vehicle);
    mDamage->fAttach(vehicle);
    mWeaponBank->fAttach(vehicle);
    mWeaponAim->fAttach(vehicle);
    mUseLock->fAttach(vehicle);
    vehicle.fSetNetSync(tUnitNetSyncPtr(this));
}

void tNetVehicleSync::fDeleteOwnedObjects()
{
    if (Ekr::tEntity* entity = mVehicle.fGet() != nullptr ? mVehicle.fGet()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

tVehicleLogic* tNetVehicleSync::fVehicle() const noexcept
{
    return static_cast<tVehicleLogic*>(mVehicle.fGet());
}
} // namespace Gav
