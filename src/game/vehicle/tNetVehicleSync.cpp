/*
 * Keeps one networked vehicle alike on several machines: it sends the entity's transform together
 * with queued logic events and, on receipt, sets a glide target and replays changes of control.
 * fAttach must come first, since without a vehicle both directions do nothing. fRecordEvent fills
 * the queue that fSerialize writes, and fDeserialize sets mApplying to tell fRecordEvent which
 * event is a replay. Damage, weapons, steering and the use lock travel in the child components
 * made by the constructor.
 */
#include "game/vehicle/tNetVehicleSync.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/vehicle/tNetVehicleControlSync.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

namespace Gav
{
using namespace Ekr;

// Each child takes the next id as it is made, so the order of these statements decides the ids.
// Reordering them, or putting a new child between them, changes the ids that other machines know
// the children by.
tNetVehicleSync::tNetVehicleSync(bool authority, u16 syncId) : tUnitNetSync(authority, syncId)
{
    // The base's own child list is of turret entities; these are the tree's children.
    tNetSyncComponent& tree = *this;
    mDamage = static_cast<tNetDamageSync*>(tree.fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    mWeaponBank = static_cast<tNetWeaponBankSync*>(
        tree.fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    mWeaponAim =
        static_cast<tNetWeaponAimSync*>(tree.fAddChild(new tNetWeaponAimSync(authority, fTakeNextChildId())));
    mControl = static_cast<tNetVehicleControlSync*>(
        tree.fAddChild(new tNetVehicleControlSync(authority, fTakeNextChildId())));
    mUseLock =
        static_cast<tNetUseLockSync*>(tree.fAddChild(new tNetUseLockSync(authority, fTakeNextChildId())));
}

tNetVehicleSync::~tNetVehicleSync() = default;

tNetVehicleSync* tNetVehicleSync::fAddVehicleTree(tNetSyncComponent& parent, tEntity& vehicle, s32 ownerNetId)
{
    tVehicleLogic* const logic = tVehicleLogic::fFromEntity(&vehicle);
    if (logic == nullptr)
    {
        return nullptr;
    }
    auto* const tree = new tNetVehicleSync(parent.fIsAuthority(), parent.fTakeNextChildId());
    // The parent holds the tree before fAttach gives the vehicle a pointer to it.
    parent.fAddChild(tree);
    tree->fAttach(*logic);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryVehicle, ownerNetId, logic);
    return tree;
}

void tNetVehicleSync::fAttach(tVehicleLogic& vehicle)
{
    // Events recorded for a vehicle attached earlier must not go out as events of this one.
    mQueue.clear();
    mVehicle.fReset(&vehicle);
    mDamage->fAttach(vehicle);
    mWeaponBank->fAttach(vehicle);
    mWeaponAim->fAttach(vehicle);
    mUseLock->fAttach(vehicle);
    // A vehicle that is no tNetVehicleInputController gives null here; its control component then
    // sends nothing and hands nothing on.
    mControl->fAttach(vehicle, dynamic_cast<tNetVehicleInputController*>(&vehicle));
    if (const tEntity* entity = vehicle.fOwnerEntity())
    {
        const Math::tMat3f& at = entity->fGetMatrix();
        // The interpolator starts from the present placement, so the first glide begins where the
        // vehicle stands.
        fInterpolator().fReset(at.fTranslation(), Math::tQuatf(at));
    }
    vehicle.fSetNetSync(tUnitNetSyncPtr(this));
}

void tNetVehicleSync::fDeleteOwnedObjects()
{
    if (tEntity* entity = mVehicle.fGet() != nullptr ? mVehicle.fGet()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

tVehicleLogic* tNetVehicleSync::fVehicle() const noexcept
{
    // The cast relies on fAttach, which takes a tVehicleLogic, being the one place that sets
    // mVehicle.
    return static_cast<tVehicleLogic*>(mVehicle.fGet());
}

void tNetVehicleSync::fRecordEvent(u32 eventId)
{
    // Only the events that travel are kept: the queue empties at every send.
    if (eventId == mApplying)
    {
        // Outside a replay mApplying is cNoEvent, 61, which equals none of the events handled
        // below, so nothing is held back then.
        return;
    }
    bool accepted = false;
    switch (eventId)
    {
        case cEventControlBegin:
        {
            // The use lock must already name its holder when this event is raised; with no holder
            // the event is dropped.
            const tPlayer* holder = mUseLock->fHolderPlayer();
            accepted = holder != nullptr && holder->fIsLocalUser();
            break;
        }
        case cEventControlEnd:
            accepted = true;
            break;
        case cEventReachedGoalBox:
            accepted = fIsAuthority();
            break;
        default:
            break;
    }
    if (accepted)
    {
        mQueue.push_back(tNetLogicEventRecord{eventId, {}});
    }
}

bool tNetVehicleSync::fSerialize(tBinaryStream& stream)
{
    const tVehicleLogic* vehicle = fVehicle();
    const tEntity* entity = vehicle != nullptr ? vehicle->fOwnerEntity() : nullptr;
    if (entity == nullptr)
    {
        return false;
    }
    const tPlayer* driver = vehicle->fControllingSeatPlayer();
    const bool remoteDriver = driver != nullptr && !driver->fIsLocalUser();
    const bool considered = !remoteDriver && (fIsAuthority() || driver != nullptr);
    bool moved = false;
    if (considered)
    {
        const Math::tMat3f& matrix = entity->fGetMatrix();
        if (!mQueue.empty() || !fMatricesWithin(mSentMatrix, matrix, cNetTransformTolerance))
        {
            mSentMatrix = matrix;
            moved = true;
        }
    }
    // Events alone are reason enough to send, even on a machine that does not drive; the record
    // then carries the transform kept in mSentMatrix.
    if (!moved && mQueue.empty())
    {
        return false;
    }
    tNetTransform transform = tNetTransform::fOf(mSentMatrix);
    fInterpolator().fReset(transform.mPosition, transform.mOrientation);
    tArchiveWriter archive(stream);
    // The queue is not cleared in this method: taking out the written events is left to this call,
    // and any that stayed would go out again.
    fWriteMoveRecord(archive, transform, mQueue);
    return true;
}

void tNetVehicleSync::fDeserialize(tBinaryStream& stream)
{
    tVehicleLogic* const vehicle = fVehicle();
    tEntity* const entity = vehicle != nullptr ? vehicle->fOwnerEntity() : nullptr;
    if (entity == nullptr)
    {
        return;
    }
    tArchiveReader archive(stream);
    tNetTransform transform;
    tNetLogicEventRecords events;
    fReadMoveRecord(archive, transform, events);
    if (!archive.fOk())
    {
        return;
    }
    fInterpolator().fSetTarget(transform.mPosition, transform.mOrientation);
    for (const tNetLogicEventRecord& event : events)
    {
        // Set before the replay, because taking or ending control below can raise the same event
        // again through fRecordEvent.
        mApplying = event.mEvent;
        if (event.mEvent == cEventControlBegin)
        {
            // The event carries no player, so the lock's holder is the one to seat. While the lock
            // knows no holder, the event passes without effect.
            if (tPlayer* holder = mUseLock->fHolderPlayer())
            {
                vehicle->fTryToUse(holder);
            }
        }
        else if (event.mEvent == cEventControlEnd)
        {
            // The entity hears of the end only when someone was driving and fEndUse succeeded, so
            // a repeated event does nothing.
            if (tPlayer* user = vehicle->fControllingSeatPlayer(); user != nullptr && vehicle->fEndUse(*user))
            {
                entity->fHandleLogicEvent(tLogicEvent(cEventControlEnd));
            }
        }
    }
    // Left at 5, for instance, this would make fRecordEvent swallow the next end of control raised
    // on this machine.
    mApplying = cNoEvent;
}
} // namespace Gav
