/*
 * Runs a wheeled vehicle through three per-frame steps. The physics step turns the path into drive
 * controls and advances the body, the move step carries the body's transform over to the entity,
 * and the think step updates the path, the goal check, the battery and the timers. The body leads
 * and the entity follows, so spawning has to place the body first. Each step receives the raw
 * frame time and scales it itself.
 */
#include "game/objects/tWheeledVehicleLogic.hpp"
#include "game/unit/tCameraTintLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"

#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;

const Ekr::tLogicClassToken tWheeledVehicleLogic::cClassToken{"tWheeledVehicleLogic"};

Ekr::tLogic* tWheeledVehicleLogic::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tVehicleLogic::fQueryDerived(token);
}

tWheeledVehicleLogic* tWheeledVehicleLogic::fFromEntity(Ekr::tEntity* entity) noexcept
{
    return static_cast<tWheeledVehicleLogic*>(
        Ekr::fLogicCast<tWheeledVehicleLogic>(tUnitLogic::fFromEntity(entity)));
}

Ekr::tScriptObject tWheeledVehicleLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    return Ekr::fScriptClassData<tWheeledVehicleLogic>().fIsMade()
               ? Ekr::fMakeScriptInstance<tWheeledVehicleLogic>(vm, this)
               : tUnitLogic::fMakeOwnScriptInstance(vm);
}

void tWheeledVehicleLogic::fOnPause(u32 pauseMask)
{
    // Any set bit counts as paused for the drive lists, while the base class gets the whole mask.
    fRunListsInsertOrRemove(cDriveRunLists, static_cast<u32>(std::size(cDriveRunLists)), pauseMask != 0);
    tVehicleLogic::fOnPause(pauseMask);
}

void tWheeledVehicleLogic::fOnSpawn()
{
    tVehicleLogic::fOnSpawn();
    Ekr::tEntity* owner = fOwnerEntity();
    // Without this the first move step would carry the entity to wherever the body's transform
    // started.
    mPhysics.fTeleport(owner->fGetMatrix());
    // The wheels and fenders are drawn with the vehicle's per-player camera tint.
    for (const char* part : {"LFW", "RFW", "LRW", "RRW", "LFF", "RFF", "LRF", "RRF"})
    {
        Ekr::tEntity* child = owner->fFirstChildWithName(Ekr::tStringPtr(part), false);
        // Missing parts are passed over, and a part that already has a logic keeps it.
        if (child != nullptr && child->fLogic() == nullptr)
        {
            tSpecialCamTintLogic::fAttach(child);
        }
    }
}

void tWheeledVehicleLogic::fOnDelete()
{
    tVehicleLogic::fOnDelete();
}

void tWheeledVehicleLogic::fDrive(f32 dt)
{
    Ekr::Physics::tVehicleDriveInput controls;
    if (fPath().fRingCount() > 0)
    {
        mDriveState.fDriveAlongPath(controls, mPhysics, *this, fPath(), dt);
    }
    else if (dt > 0.0f)
    {
        mPhysics.fComputeThrottleBrake(0.0f, mPhysics.fForwardSpeed(), dt, controls, 0.0f);
    }
    // Also reached with no path points and a dt of 0; the controls then keep their default values.
    mPhysics.fSetDriveInput(controls);
}

void tWheeledVehicleLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    // Comes before the step so that the body moves with this frame's controls, not the previous
    // ones.
    fDrive(dt);
    mPhysics.fStep(*this, dt);
}

void tWheeledVehicleLogic::fMoveST(f32 frameTime)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mPhysics.mTransform);
    }
    tVehicleLogic::fMoveST(fScaledFrameTime(frameTime));
}

void tWheeledVehicleLogic::fThinkST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    fTickChargeWait(dt);
    fPath().fUpdate(dt);
    // Follows the path update, so it judges the sequence index and mode which that update left
    // behind.
    fReachGoalAtRouteEnd(fPath());
    fTickBattery(dt);
    fTickExpiry(dt);
}
} // namespace Gav
