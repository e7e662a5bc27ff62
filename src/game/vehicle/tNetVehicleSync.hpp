#pragma once

// The root of a vehicle's state tree: children damage 0, weapon bank 1, weapon aim 2, vehicle
// control 3 and use lock 4, made with it and attached to the vehicle with it (the control child
// only holds its id so far), then the trees of the turrets mounted on it. Attached, it is the
// vehicle's replicator, which records its events and smooths its transform.

#include "game/unit/net/tUnitNetSync.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tNetDamageSync;
class tNetUseLockSync;
class tNetWeaponAimSync;
class tNetWeaponBankSync;
class tVehicleLogic;

class tNetVehicleSync : public tUnitNetSync
{
public:
    tNetVehicleSync(bool authority, Ekr::u16 syncId);
    ~tNetVehicleSync() override;

    // A tree for the vehicle's entity below the parent (its owner's root), with the parent's
    // authority and next child id, attached and added; the vehicle registered in the vehicle
    // category with the owner's network id as base. Null, taking no id, for an entity that
    // carries no vehicle.
    static tNetVehicleSync* fAddVehicleTree(tNetSyncComponent& parent, Ekr::tEntity& vehicle,
                                            Ekr::s32 ownerNetId);

    // Links the vehicle, attaches the children to it and becomes its replicator.
    void fAttach(tVehicleLogic& vehicle);
    tVehicleLogic* fVehicle() const noexcept;
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tNetWeaponAimSync* fWeaponAim() const noexcept { return mWeaponAim; }
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock; }
    // Once the vehicle is gone.
    bool fIsFinished() const override { return mVehicle.fIsNull(); }
    // The vehicle's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    Ekr::tEntityWeakPtr mVehicle;
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
    tNetWeaponAimSync* mWeaponAim = nullptr;
    tNetUseLockSync* mUseLock = nullptr;
};
} // namespace Gav
