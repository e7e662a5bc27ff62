#pragma once

// The root of a vehicle's state tree: children damage 0, weapon bank 1, weapon aim 2, vehicle
// control 3 and use lock 4, made with it and attached to the vehicle with it, then the trees of
// the turrets mounted on it (tNetTurretSync::fAddTurretTree with this as parent). Attached, it is the vehicle's replicator.
//
// The machine that drives the vehicle sends its transform: the authority while no player of
// another machine drives it, a copy while its own player does; a transform goes when a matrix
// element moved by more than 0.1 since the last send, or with any event. The events are a
// player taking control (only when the lock's holder is a player of this machine), leaving it,
// and the goal box reached (only on the authority); an event raised while the same event from
// another machine is replayed is not sent back. The machines that do not drive the vehicle
// glide it to what they receive (the vehicle's think step).
//
// Record: the transform (tNetTransform), then the events (a counted array, at most 255 a
// send). A record that is cut, lies about its count or is not finite is applied not at all.

#include "game/unit/net/tNetLogicEventRecord.hpp"
#include "game/unit/net/tUnitNetSync.hpp"

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tNetDamageSync;
class tNetUseLockSync;
class tNetVehicleControlSync;
class tNetWeaponAimSync;
class tNetWeaponBankSync;
class tVehicleLogic;

class tNetVehicleSync : public tUnitNetSync
{
public:
    static constexpr Ekr::u32 cEventControlBegin = 4;
    static constexpr Ekr::u32 cEventControlEnd = 5;
    static constexpr Ekr::u32 cEventReachedGoalBox = 59;
    // One past the last game event: no event is being replayed.
    static constexpr Ekr::u32 cNoEvent = 61;

    tNetVehicleSync(bool authority, Ekr::u16 syncId);
    ~tNetVehicleSync() override;

    // A tree for the vehicle's entity below the parent (its owner's root), with the parent's
    // authority and next child id, attached and added; the vehicle registered in the vehicle
    // category with the owner's network id as base. Null, taking no id, for an entity that
    // carries no vehicle.
    static tNetVehicleSync* fAddVehicleTree(tNetSyncComponent& parent, Ekr::tEntity& vehicle,
                                            Ekr::s32 ownerNetId);

    // Links the vehicle, attaches the children to it and becomes its replicator; the event
    // queue empties.
    void fAttach(tVehicleLogic& vehicle);
    tVehicleLogic* fVehicle() const noexcept;
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tNetWeaponAimSync* fWeaponAim() const noexcept { return mWeaponAim; }
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock; }
    tNetVehicleControlSync* fControl() const noexcept { return mControl; }

    // The vehicle's logic events: those that travel join the queue.
    void fRecordEvent(Ekr::u32 eventId) override;
    const tNetLogicEventRecords& fQueuedEvents() const noexcept { return mQueue; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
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
    tNetVehicleControlSync* mControl = nullptr;
    tNetUseLockSync* mUseLock = nullptr;
    tNetLogicEventRecords mQueue;
    Ekr::u32 mApplying = cNoEvent;
    // Nothing sent yet: the first send carries the transform.
    Ekr::Math::tMat3f mSentMatrix = Ekr::Math::tMat3f(0.0f);
};
} // namespace Gav
