/*
 * Flies a helicopter by turning a local pilot's controls or its unit path into one input for the
 * flight body, then passes the body's state on to the entity, camera, sound and gauges. fPhysicsMT
 * chooses the input and steps the body, fMoveST brings the entity and the camera position to it,
 * fCoRenderMT tests the ground and fThinkST reports. Spawning has to come first, since it fills
 * the description and places the body. The camera state is shared: the pilot's input turns it,
 * fMoveST places it and tHoverCamera reads it.
 */
#include "game/vehicle/air/tHoverLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/vehicle/air/tHoverCamera.hpp"
#include "game/vehicle/air/tVehicleFlightBox.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"

#include "engine/math/tRay.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using Ekr::Physics::tHoverDescription;
using Ekr::Physics::tHoverInput;

namespace HoverDevVars
{
Ekr::tDevVarFloat gLookAheadMin("Gameplay_Hover_Pathing_LookAheadMin", 4.0f);
Ekr::tDevVarFloat gLookAheadMax("Gameplay_Hover_Pathing_LookAheadMax", 10.0f);
// Both limits are squared distances: 9 stands for 3 units and 0.5 for about 0.71. Between them the
// speed passed in is kept.
Ekr::tDevVarFloat gNetSpeedUpDistSqu("Gameplay_Hover_Pathing_NetSpeedUpDistSqu", 9.0f);
Ekr::tDevVarFloat gNetSpeedDownDistSqu("Gameplay_Hover_Pathing_NetSpeedDownDistSqu", 0.5f);
Ekr::tDevVarFloat gFlightBoxDamper("Gameplay_Hover_FlightBoxDamper", 1.95f);
Ekr::tDevVarFloat gFlightBoxSpring("Gameplay_Hover_FlightBoxSpring", 0.589f);
} // namespace HoverDevVars

namespace
{
constexpr f32 cRadiansPerDegree = 0.017453292f;
} // namespace

// Inside the class the unqualified name finds the class constant before the namespace's event, so
// the two must have the same value or fThinkST would send a different event.
static_assert(tHoverLogic::GAME_EVENT_LAND == static_cast<u32>(Gav::GAME_EVENT_LAND));

const Ekr::tLogicClassToken tHoverLogic::cClassToken{"tHoverLogic"};

tHoverLogic::tHoverLogic()
{
    fSetPathThrottle(0.5f);
}

Ekr::tScriptObject tHoverLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    return Ekr::fScriptClassData<tHoverLogic>().fIsMade() ? Ekr::fMakeScriptInstance<tHoverLogic>(vm, this)
                                                          : tUnitLogic::fMakeOwnScriptInstance(vm);
}

// Cells are read by position, so the row's column order is part of the contract. Columns 0, 6, 8,
// 16 and 17 are in degrees and become radians here. Columns 3, 15, 16 and 17 go to this object and
// not to d, so a call changes the helicopter as well as the description.
void tHoverLogic::fReadDescription(tHoverDescription& d)
{
    const Ekr::tStringPtr table(cTableName);
    const auto cell = [&](s32 column) { return fUnitTableCell(table, column); };
    d.mProbeQueryFlags = 1;
    d.mMaxTilt = cell(0) * cRadiansPerDegree;
    d.mMaxSpeed = cell(1);
    d.mAICruiseFraction = cell(2);
    fSetThrottleBlend(cell(3));
    d.mAcceleration = cell(4);
    d.mDeceleration = cell(5);
    d.mHoverParam6 = cell(6) * cRadiansPerDegree;
    d.mHoverParam7 = cell(7);
    d.mHoverParam8 = cell(8) * cRadiansPerDegree;
    d.mHoverParam9 = cell(9);
    d.mHoverParam10 = cell(10);
    d.mHoverParam11 = cell(11);
    d.mHoverParam12 = cell(12);
    d.mHoverParam13 = cell(13);
    d.mHoverParam14 = cell(14);
    mCameraResponse = cell(15);
    mCameraState.fSetPitchLimits(cell(16) * cRadiansPerDegree, cell(17) * cRadiansPerDegree);
    d.mHoverParam18 = cell(18);
    d.mHoverParam19 = cell(19);
    d.mHoverParam20 = cell(20);
    d.mHoverParam21 = cell(21);
    // Written as a negated comparison so that zero, a negative value and NaN all warn; the value
    // itself is left as read.
    if (!(d.mMaxSpeed > 0.0f))
    {
        // The speed share stays at 0 rather than divide by the top speed.
        Ekr::fLogRaw(0, "Warning: helicopter %s has no top speed (%g) in %s\n", fUnitId().fCStr(),
                     static_cast<double>(d.mMaxSpeed), cTableName);
    }
}

void tHoverLogic::fOnSpawn()
{
    tVehicleLogic::fOnSpawn();
    Ekr::tEntity* owner = fOwnerEntity();
    tHoverDescription description;
    fReadDescription(description);
    mFlight.fSetDescription(description);
    mFlight.fTeleport(owner->fGetMatrix());
    static const Ekr::tStringPtr cProbe("collisionProbe");
    // If several children have the name, the last one visited is kept. With none, the pointer
    // stays empty and fCoRenderMT casts no ray.
    owner->fForEachChildWithName(
        [this](Ekr::tEntity& child) { mGroundProbe = Ekr::tRefCounterPtr<Ekr::tEntity>(&child); }, cProbe);
    fPath().fSetDistanceTolerance(2.0f);
}

void tHoverLogic::fOnDelete()
{
    mGroundProbe.fRelease();
    tVehicleLogic::fOnDelete();
}

void tHoverLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cFlightRunLists, static_cast<u32>(std::size(cFlightRunLists)), pauseMask != 0);
    tVehicleLogic::fOnPause(pauseMask);
}

// The gap is horizontal only: a point above the box but within its sides gets no push, just its
// motion scaled to length 1. Against a motion of length 1 straight outwards, the push wins once
// the gap passes 1 / 0.589, about 1.7 units.
tVec3f tHoverLogic::fBoxedMotion(const tVec3f& motion, const tVec3f& clamped, const tVec3f& point) noexcept
{
    const tVec3f gap(clamped.x - point.x, 0.0f, clamped.z - point.z);
    const f32 distance = gap.fLength();
    // The gap's direction times its length: the push grows with the distance.
    const tVec3f pushed = motion + (distance > 1e-6f ? gap : tVec3f(0.0f, 0.0f, 0.0f)) * HoverDevVars::gFlightBoxSpring.mValue;
    const f32 length = pushed.fLength();
    return length > 1e-6f ? pushed / length : tVec3f(0.0f, 0.0f, 0.0f);
}

// Not a pure query: each call with a gamepad advances the camera state by dt, so it belongs once
// in a physics step. Without a gamepad the motion is zero and the heading comes from the last aim,
// while the climb buttons are still read.
tHoverInput tHoverLogic::fPilotInput(const tPlayer& pilot, f32 dt)
{
    tHoverInput input;
    const bool startUp = fStarted();
    input.mFlags[0] = startUp ? 0 : 1;
    input.mFlags[1] = startUp ? 1 : 0;
    input.mFlags[2] = 1;
    input.mFlags[3] = 1;
    const Ekr::tUser* user = pilot.fUserPtr();
    const Ekr::tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr;
    tVec3f motion(0.0f, 0.0f, 0.0f);
    if (pad != nullptr)
    {
        // The aim turns before the motion and heading are taken from it, so both use this frame's
        // view.
        mCameraState.fUpdate(dt, pad->fRightStick().x, pad->fRightStick().y, fOwnerEntity(), false);
        const Ekr::Math::tVec2f stick = pad->fLeftStick();
        motion = mCameraState.mLookMatrix.fXAxis() * -stick.x + mCameraState.mLookMatrix.fZAxis() * stick.y;
        // The vertical part is dropped without rescaling: with the view pitched 60 degrees, a full
        // forward stick leaves a horizontal motion of 0.5.
        motion.y = 0.0f;
    }
    const tGameController& controls = pilot.fGameController();
    const bool down = controls.fButtonHeld(cFlightInputSet, GAME_CONTROLS_DECREASE_ALTITUDE);
    const bool up = controls.fButtonHeld(cFlightInputSet, GAME_CONTROLS_INCREASE_ALTITUDE);
    input.mClimb = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
    if (const Ekr::tEntity* box = tVehicleFlightBox::fOfTeam(fTeam()))
    {
        // The damper serves as a lead factor on the frame time: at speed 20 and dt 1/30 the tested
        // point lies 20 x 1.95 / 30 = 1.3 units ahead.
        const tVec3f ahead = mFlight.fPosition() + mFlight.mVelocity * (HoverDevVars::gFlightBoxDamper.mValue * dt);
        tVec3f clamped;
        bool above = false;
        if (!tVehicleFlightBox::fTest(*box, ahead, clamped, above))
        {
            motion = fBoxedMotion(motion, clamped, ahead);
            // Only a climb is cancelled, so a helicopter above the box can still descend.
            if (above && input.mClimb > 0.0f)
            {
                input.mClimb = 0.0f;
            }
        }
    }
    input.mMoveX = motion.x;
    input.mMoveZ = motion.z;
    const tVec3f forward = mCameraState.mLookMatrix.fZAxis();
    // Headings here are measured from +z towards +x: a view along +x gives pi / 2.
    input.mHeading = std::atan2(forward.x, forward.z);
    return input;
}

void tHoverLogic::fOnUserControlBegin(tPlayer& player, u32)
{
    if (const Ekr::tEntity* owner = fOwnerEntity())
    {
        // Starts the aim from the body's present direction, so a new pilot doesn't inherit the aim
        // left by the last one. This is done for remote players too; the camera below is for local
        // ones.
        mCameraState.fSetFromMatrix(owner->fGetMatrix());
    }
    Ekr::tUser* user = player.fUserPtr();
    if (player.fIsLocalUser() && user != nullptr && user->fViewport() != nullptr)
    {
        player.fPushCamera(new tHoverCamera(user->fViewport(), &player, this));
    }
}

void tHoverLogic::fOnUserControlEnd(tPlayer& player)
{
    // No pointer to the pushed camera is kept, so it is found again by its class id.
    player.fCameraStack().fRemoveOfClass(tHoverCamera::fClassId());
}

tVec3f tHoverLogic::fLimitMove(const tVec3f& move) noexcept
{
    const f32 length = move.fLength();
    // Above length 1 the factor is 1 / length; below it the factor is 1, so gentle commands keep
    // their strength.
    return length <= 1e-6f ? tVec3f(0.0f, 0.0f, 0.0f) : move * (std::min(length, 1.0f) / length);
}

f32 tHoverLogic::fNetSpeed(f32 speed, f32 topSpeed, f32 distanceSquared) noexcept
{
    if (distanceSquared > HoverDevVars::gNetSpeedUpDistSqu.mValue)
    {
        return topSpeed;
    }
    return distanceSquared < HoverDevVars::gNetSpeedDownDistSqu.mValue ? 0.0f : speed;
}

// Gives the idle input when there is neither a path nor a target to face, brakes when there are no
// points or the path is stopped, and otherwise flies towards a target point. Though const, it can
// mark the path's target as passed, so an extra call in a frame may have an effect.
tHoverInput tHoverLogic::fAutopilotInput() const
{
    tHoverInput input;
    input.mFlags[2] = 1;
    const tUnitPath& path = fPath();
    // AI flag 1: a helicopter that holds still faces its weapon's target.
    tVec3f aim;
    // The aim is filled in only when both tests pass, so it may be read only where facesTarget is
    // true.
    const bool facesTarget = fAIData().fValue(1) != 0 && fStationTargetPosition(aim);
    const bool hasPoints = path.fRingCount() != 0;
    if (!hasPoints && !facesTarget)
    {
        return input;
    }
    const tHoverDescription& d = mFlight.fDescription();
    const tVec3f position = mFlight.fPosition();
    const tVec3f velocity(mFlight.mVelocity.x, 0.0f, mFlight.mVelocity.z);
    f32 speed = fThrottleScale() * fThrottle() * d.mAICruiseFraction * d.mMaxSpeed;
    input.mFlags[2] = 0;
    input.mFlags[0] = hasPoints ? 1 : 0;
    tVec3f target = path.fNetDriven() ? path.fNetTargetPosition() : position;
    if (path.fNetDriven())
    {
        // This distance includes height: a replicated target 4 units straight above gives 16, over
        // the limit of 9, and so the top speed.
        speed = fNetSpeed(speed, d.mMaxSpeed, (target - position).fLengthSquared());
    }
    tVec3f move;
    if (!hasPoints || path.fPathMode() == tUnitPath::PATH_MODE_STOP)
    {
        // The wanted velocity is zero, which leaves the negated current one as the command. No
        // climb command is set in this branch.
        move = velocity * -1.0f;
        const tVec3f forward = mFlight.mTransform.fZAxis();
        input.mHeading = facesTarget ? std::atan2(aim.x - position.x, aim.z - position.z)
                                     : std::atan2(forward.x, forward.z);
    }
    else
    {
        // The horizontal speed is used as a distance: with the default limits, speed 0 looks 4
        // units ahead, speed 7 looks 7 and speed 20 looks 10.
        const f32 lookAhead = std::clamp(mFlight.fHorizontalSpeed(), HoverDevVars::gLookAheadMin.mValue,
                                         HoverDevVars::gLookAheadMax.mValue);
        f32 distance = 0.0f;
        f32 fraction = 0.0f;
        tVec3f closest;
        tVec3f ahead;
        const s32 kind = path.fProjectOntoPath(position, lookAhead, distance, closest, ahead, fraction);
        if (!path.fNetDriven())
        {
            target = ahead;
            // A replicated path isn't advanced here, and neither is a path down to a single point.
            if (kind == 2 && path.fRingCount() >= 2)
            {
                fPath().fSetPassedTarget();
            }
        }
        input.mClimb = mFlight.fHeightCommand(target.y);
        tVec3f delta(target.x - position.x, 0.0f, target.z - position.z);
        input.mHeading = std::atan2(delta.x, delta.z);
        const Ekr::tEntity* point = path.fWaypoint();
        // Replicated facing comes first, then a tagged point's path facing, else the heading to
        // the target stays. Only the heading changes; the move still goes to the target, so the
        // helicopter may fly sideways.
        if (path.fNetDriven())
        {
            input.mHeading = std::atan2(path.fNetFacing().x, path.fNetFacing().z);
        }
        else if (point != nullptr && point->fHasAnyGameTag(cTagFacePath))
        {
            const tVec3f facing = path.fFacingAlongPath(kind, fraction);
            input.mHeading = std::atan2(facing.x, facing.z);
        }
        const f32 length = delta.fLength();
        // With a wanted speed of 10 along +z, a current speed of 4 leaves 6, later cut to 1, while
        // 9.6 leaves a gentle 0.4. With the target straight above or below, only braking is left.
        move = (length > 1e-6f ? delta * (speed / length) : tVec3f(0.0f, 0.0f, 0.0f)) - velocity;
    }
    const tVec3f limited = fLimitMove(move);
    input.mMoveX = limited.x;
    input.mMoveZ = limited.z;
    return input;
}

void tHoverLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    const tPlayer* pilot = fUsingPlayer();
    if (pilot != nullptr && pilot->fIsLocalUser())
    {
        // A local pilot comes first, and the autopilot flies only when no player is in control.
        // For a remote player neither branch runs and the body steps with the input it already
        // has.
        mFlight.fSetInput(fPilotInput(*pilot, dt));
    }
    else if (fControllingPlayer() < 0)
    {
        mFlight.fSetInput(fAutopilotInput());
    }
    mFlight.fStep(*this, dt);
    tVehicleLogic::fPhysicsMT(frameTime);
}

void tHoverLogic::fMoveST(f32 frameTime)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        // The flight body decides the position: a move made to the entity alone is overwritten
        // here.
        owner->fMoveToXForm(mFlight.mTransform);
    }
    mCameraState.mPosition = mFlight.fPosition();
    tVehicleLogic::fMoveST(fScaledFrameTime(frameTime));
}

void tHoverLogic::fCoRenderMT(f32 frameTime)
{
    Ekr::tEntity* owner = fOwnerEntity();
    Ekr::tSceneGraph* sceneGraph = owner != nullptr ? owner->fSceneGraph() : nullptr;
    if (mGroundProbe && sceneGraph != nullptr)
    {
        const tVec3f probe = mGroundProbe->fGetPosition();
        const tVec3f from = probe + tVec3f(0.0f, 100.0f, 0.0f);
        Ekr::tEntityQueryFilter query(owner, static_cast<u32>(mFlight.fDescription().mProbeQueryFlags), 0);
        query.fQueryRay(*sceneGraph, Ekr::Math::tRayf(from, probe));
        // The hit is a fraction of the way down the ray. With the probe at height 8 the ray starts
        // at 108, so ground topped at 9 is met at 0.99, while ground topped at 0 lies past the
        // end.
        if (query.mBestT >= 0.0f && query.mBestT <= 1.0f)
        {
            mLanded = 1;
        }
    }
    tVehicleLogic::fCoRenderMT(fScaledFrameTime(frameTime));
}

void tHoverLogic::fThinkST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    const f32 top = mFlight.fDescription().mMaxSpeed;
    // Climbing counts towards the length too, and the share isn't capped at 1.
    const f32 speed = top > 0.0f ? mFlight.mVelocity.fLength() / top : 0.0f;
    const f32 strain = mFlight.fStrain();
    // At 30 frames a second dt x 30 is 1, so a lerp value of 0.2 takes the sound from 0 to 0.2 and
    // then 0.36 of a steady strain of 1. The clamp keeps a long frame from overshooting. The
    // gauges below get the unsmoothed strain.
    mAudioStrain += (strain - mAudioStrain) * std::clamp(VehicleDevVars::gAudioDriveLerp.mValue * dt * 30.0f, 0.0f, 1.0f);
    if (Ekr::tAudioSource* audio = fAudioSource())
    {
        audio->fSetAudioParam(cAudioSpeedParam, speed);
        audio->fSetAudioParam(cAudioStrainParam, mAudioStrain);
        audio->fSetAudioParam(cAudioTiltXParam, std::fabs(mFlight.fTilt(0)));
        audio->fSetAudioParam(cAudioTiltZParam, std::fabs(mFlight.fTilt(1)));
    }
    fShowVehicleStats(speed, 0.0f, strain * 0.5f);
    if (mLanded != 0)
    {
        // The ray sets the flag again on the next frame, so a probe resting in the ground sends
        // the event once a frame, not once a touchdown.
        mLanded = 0;
        if (Ekr::tEntity* owner = fOwnerEntity())
        {
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_LAND));
        }
    }
    tVehicleLogic::fThinkST(frameTime);
}

bool tHoverLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    if (event.mId == static_cast<u32>(GAME_EVENT_UNIT_DESTROYED))
    {
        // The body is marked dead before the base class handles the event, which is still passed
        // on.
        mFlight.fSetDead();
    }
    return tVehicleLogic::fHandleLogicEvent(event);
}

void tHoverLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    fEjectRidersOnHit(hit);
    tVehicleLogic::fApplyDamage(hit, result);
}

namespace
{
} // namespace

void tHoverLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "HoverLogic",
        Ekr::tScriptDerivedClass<tHoverLogic, tVehicleLogic, Ekr::tScriptCountedAlloc<tHoverLogic>>(
            vm.fVm()));
}
} // namespace Gav
