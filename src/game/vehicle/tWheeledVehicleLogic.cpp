/*
 * Turns a player's controls, a path or network input into a drive input for a physics body, steps
 * that body and copies its pose back to the vehicle, wheel and fender entities. At spawn the
 * unit's table row and the named child entities fill the body's description. A control tick may
 * set the input first and raises flags that fPhysicsMT consumes; without them fPhysicsMT finds the
 * input itself. After the step, fMoveST places the entities, and fThinkST runs the transmission,
 * the sound and the units driven over.
 */
#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include "game/weapon/tWeaponUI.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/vehicle/tVehicleCamera.hpp"
#include "game/vehicle/tVehicleLagCamera.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/logics/tCameraTintLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/render/tDebugDraw.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tWeapon.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/shapes/tStandard.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Gav
{
namespace
{
// The unit paths' log group (LOG_GROUP_UNITPATH, "--log UnitPath"): a vehicle driving its path
// tells where it is every step.
constexpr Ekr::s32 cUnitPathLog = 32;
} // namespace

using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

const Ekr::tLogicClassToken tWheeledVehicleLogic::cClassToken{"tWheeledVehicleLogic"};

namespace
{
Ekr::tDevVarFloat gBrakeLightsActive("Gameplay_Vehicle_BrakesLightsActive", 2.0f);
Ekr::tDevVarFloat gBrakeLightsDormant("Gameplay_Vehicle_BrakesLightsDormant", 0.6f);
Ekr::tDevVarFloat gBoost("Gameplay_Vehicle_Boost", 3.0f);
Ekr::tDevVarBool gDebugShowStats("Debug_Vehicle_ShowStats", false);
Ekr::tDevVarBool gShowWheelBounds("Debug_Vehicle_ShowWheelBounds", false);
Ekr::tDevVarBool gRenderTrajectory("Gameplay_Vehicle_Debug_RenderPrimaryWeaponTrajectory", false);
Ekr::tDevVarFloat gBurnoutFadeTime("Gameplay_Vehicle_BurnoutFadeTime", 2.0f);
// The three launch values feed fLaunchVelocity: the push away from the vehicle, the size of the
// random spread added on each axis, and the upward push.
Ekr::tDevVarFloat gLaunchHorz("Gameplay_Vehicle_CharacterLaunchHorz", 8.0f);
Ekr::tDevVarFloat gLaunchRand("Gameplay_Vehicle_CharacterLaunchRand", 4.0f);
Ekr::tDevVarFloat gLaunchVert("Gameplay_Vehicle_CharacterLaunchVert", 6.0f);
Ekr::tDevVarFloat gCenteringMobile("Gameplay_Vehicle_CameraCenteringRotation_SpeedFactorMobile", 11.0f);
Ekr::tDevVarFloat gCenteringStationary("Gameplay_Vehicle_CameraCenteringRotation_SpeedFactorStationary",
                                       24.0f);
// Radians in a degree: the row gives its angles in degrees, so 90 in a cell becomes about 1.571.
constexpr f32 cDegrees = 0.017453292f;
// Columns of the "VEHICLE" row (a missing one reads 0).
constexpr s32 cColumnTopSpeed = 4;
constexpr s32 cColumnSteerAngle = 15;
constexpr s32 cColumnSkidSteer = 19;
constexpr s32 cColumnShiftSteps = 28;
constexpr s32 cColumnShiftTopFactor = 29;
constexpr s32 cColumnShiftMinRpm = 30;
constexpr s32 cColumnShiftUpTime = 31;
constexpr s32 cColumnShiftDownTime = 32;
constexpr s32 cColumnDownshiftFraction = 33;
constexpr s32 cColumnWheelTravel = 35;
constexpr s32 cColumnTracked = 40;

// Slots 0 and 1 are the front pair, 2 and 3 the rear pair. Steering, the axle positions, the wheel
// dust and the surface check all index by this order, so the names can't be reordered alone.
const Ekr::tStringPtr& fWheelName(u32 slot)
{
    static const Ekr::tStringPtr cNames[tWheeledVehicleLogic::cWheelSlots] = {
        Ekr::tStringPtr("LFW"), Ekr::tStringPtr("RFW"), Ekr::tStringPtr("LRW"), Ekr::tStringPtr("RRW")};
    return cNames[slot];
}

// Same slot order as fWheelName, because fMoveWheels pairs a fender with the wheel of its own
// slot.
const Ekr::tStringPtr& fFenderName(u32 slot)
{
    static const Ekr::tStringPtr cNames[tWheeledVehicleLogic::cWheelSlots] = {
        Ekr::tStringPtr("LFF"), Ekr::tStringPtr("RFF"), Ekr::tStringPtr("LRF"), Ekr::tStringPtr("RRF")};
    return cNames[slot];
}
} // namespace

tWheeledVehicleLogic::tWheeledVehicleLogic()
{
    fPath().fSetDistanceTolerance(2.0f);
    fSetBoostEffect(Ekr::tStringPtr("wheeled_vehicle_boost"));
    fSetKeepContactNormal(true);
}

void tWheeledVehicleLogic::fDoCollisionTest(f32 frameTime)
{
    // fCollisionResponse ignores the time it is handed and uses this scaled one, so it has to be
    // set before the base runs the test. The contacts are cleared first too, so that
    // fOnBlockingContact adds to an empty list instead of last frame's.
    mCollideDt = fScaledFrameTime(frameTime);
    mPhysics->mBody.fClearContacts();
    tVehicleLogic::fDoCollisionTest(frameTime);
}

tVec3f tWheeledVehicleLogic::fCollisionResponse(tUnitLogic*, const Ekr::Physics::tContact& contact, f32,
                                                bool& handled)
{
    handled = false;
    return mPhysics->mBody.fPushAgainst(contact, mCollideDt);
}

void tWheeledVehicleLogic::fOnBlockingContact(f32, const Ekr::Physics::tContact& contact)
{
    mPhysics->mBody.fAddContact(contact);
}

Ekr::tScriptObject tWheeledVehicleLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    // Until this class has been made for scripts, the instance is the one tUnitLogic would make.
    return Ekr::fScriptClassData<tWheeledVehicleLogic>().fIsMade()
               ? Ekr::fMakeScriptInstance<tWheeledVehicleLogic>(vm, this)
               : tUnitLogic::fMakeOwnScriptInstance(vm);
}

void tWheeledVehicleLogic::fOnPause(u32 pauseMask)
{
    // Any set bit of the mask counts as paused for the drive's run lists; the base gets the whole
    // mask.
    fRunListsInsertOrRemove(cDriveRunLists, static_cast<u32>(std::size(cDriveRunLists)), pauseMask != 0);
    tVehicleLogic::fOnPause(pauseMask);
}

void tWheeledVehicleLogic::fOnSpawn()
{
    tVehicleLogic::fOnSpawn();
    // Finds the wheels and fenders and sets the cameras' pitch limits, so it comes before the tint
    // loop below, which would otherwise see only empty slots.
    fSetupPhysics();
    if (fWeaponStationCount() > 0)
    {
        const f32 arc = fTurretArc();
        // The arc is split evenly about straight ahead: an arc of 2 radians allows yaw from -1 to
        // 1. Only state 0 is limited, the one fDriveByPlayer steers by.
        mPhysics->mCameraStates[0].fSetYawLimits(-0.5f * arc, 0.5f * arc);
    }
    for (tUnitCameraState& camera : mPhysics->mCameraStates)
    {
        camera.fSetFromMatrix(fOwnerEntity()->fGetMatrix());
        camera.mPosition = fOwnerEntity()->fGetPosition();
    }
    // The wheels and fenders are drawn with the vehicle's per-player camera tint.
    for (u32 slot = 0; slot < cWheelSlots; ++slot)
    {
        for (Ekr::tEntity* part : {mWheels[slot].fGetRawPtr(), mFenders[slot].fGetRawPtr()})
        {
            // A part that already has a logic keeps it and gets no tint logic.
            if (part != nullptr && part->fLogic() == nullptr)
            {
                tSpecialCamTintLogic::fAttachSpecialCamTintLogic(part);
            }
        }
    }
}

void tWheeledVehicleLogic::fOnDelete()
{
    // The references taken in fSetupPhysics and fSpawnWheelDust are dropped here, and the engine's
    // stop event is posted before the base's own deletion work.
    for (u32 i = 0; i < cWheelSlots; ++i)
    {
        mWheels[i].fRelease();
        mFenders[i].fRelease();
    }
    mWheelDust.clear();
    fPostAudioEvent(cAudioStop);
    tVehicleLogic::fOnDelete();
}

// Fills d from the unit's row and its child entities. Without tables or a row it returns false
// before changing anything. On success it also writes straight to this logic: the camera limits,
// the lag camera's values, the slot-to-wheel map and the transmission. It is therefore not a plain
// read, and the wheels must have been found before it runs.
bool tWheeledVehicleLogic::fReadDescription(Ekr::Physics::tVehicleDescription& d)
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    const Ekr::tStringPtr table(cTableName);
    if (tables == nullptr || tables->fRow(fUnitId(), table) < 0)
    {
        return false;
    }
    const auto cell = [&](s32 column) { return tables->fFloat(fUnitId(), table, column); };
    // The body's values in the row's column order.
    f32* const values[] = {
        &d.mMass,        &d.mInertiaScale,   &d.mAcceleration, &d.mBrakeDeceleration, &d.mRollingDrag,
        &d.mTurningDrag, &d.mTiltFreedom,    &d.mSpringForce,  &d.mCompressDamping,   &d.mExtendDamping,
        &d.mMaxSpeed,    &d.mAiSpeedFraction};
    // Pairs with the array above by position: entry 4, the rolling drag, comes from column 7 and
    // entry 10, the top speed, from column 4. The loop counts this array, so a value added to one
    // needs its partner in the other.
    const s32 columns[] = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, cColumnTopSpeed, 5};
    for (u32 i = 0; i < std::size(columns); ++i)
    {
        *values[i] = cell(columns[i]);
    }
    d.mMaxSteerAngle = cell(cColumnSteerAngle) * cDegrees;
    d.mTopSpeedSteerFraction = cell(16);
    d.mSlideFactor = cell(17);
    d.mLateralGrip = cell(18);
    d.mSkidSteer = cell(cColumnSkidSteer) > 0.0f ? 1 : 0;
    d.mResetHubs = cell(20) > 0.0f ? 1 : 0;
    d.mPushFactor = cell(25);
    d.mImpulseCap = cell(26);
    d.mHitFactor = cell(27);
    d.mGravity = cell(34);
    // The row holds each upper bound before its lower one, so the minimum comes from the higher
    // column here and for the damping.
    d.mSpringMin = cell(37);
    d.mSpringMax = cell(36);
    d.mDampingMin = cell(39);
    d.mDampingMax = cell(38);
    mTracked = cell(cColumnTracked) > 0.0f;
    mLagCameraAngle = cell(21) * cDegrees;
    mLagCameraSpeedFactor = cell(22);
    mLagCameraRate = cell(23);
    const Ekr::Math::tVec2f pitch = tables->fPair(fUnitId(), table, 24);
    for (tUnitCameraState& camera : mPhysics->mCameraStates)
    {
        camera.fSetPitchLimits(pitch.x * cDegrees, pitch.y * cDegrees);
    }

    // The chassis box: the lengths of the "vehicleShape" child's axes.
    static const Ekr::tStringPtr cShape("vehicleShape");
    // The axis lengths are taken as half extents without halving: lengths 1, 0.5 and 2 describe a
    // box 2 wide, 1 high and 4 long. Without such a child, d keeps the extents it came with.
    const Ekr::tEntity* owner = fOwnerEntity();
    for (u32 i = 0; owner != nullptr && i < owner->fChildCount(); ++i)
    {
        const Ekr::tEntity* child = owner->fChild(i);
        if (child != nullptr && child->fGetNameStr() == cShape)
        {
            const tMat3f& m = child->fParentRelativeXForm();
            d.mHalfExtents = tVec3f(m.fXAxis().fLength(), m.fYAxis().fLength(), m.fZAxis().fLength());
            mTrajectoryHeight = d.mHalfExtents.y;
        }
    }
    // The wheels in slot order: the front ones steer unless the vehicle skid-steers.
    d.mWheels.fSetCount(0);
    // The body's wheel list has no gaps while the slots may, so mBodyWheel maps one to the other.
    // With slot 1 missing, slots 0, 2 and 3 become body wheels 0, 1 and 2, and slot 1 holds -1,
    // which users of the map must test for.
    for (u32 slot = 0; slot < cWheelSlots; ++slot)
    {
        mBodyWheel[slot] = -1;
        Ekr::tEntity* wheel = mWheels[slot].fGetRawPtr();
        if (wheel == nullptr)
        {
            continue;
        }
        Ekr::Physics::tVehicleWheelDesc entry;
        entry.mFrame = wheel->fParentRelativeXForm();
        const Ekr::Math::tAabbf box = wheel->fCombinedObjectSpaceBox();
        // The radius is half the height of the wheel's own box: from -0.4 to 0.4 gives 0.4. A box
        // without height leaves the description's default radius.
        if (box.mMax.y > box.mMin.y)
        {
            entry.mRadius = 0.5f * (box.mMax.y - box.mMin.y);
        }
        if (slot == 0)
        {
            mWheelBounds = box;
        }
        entry.mSteerFactor = slot < 2 && d.mSkidSteer == 0 ? 1.0f : 0.0f;
        entry.mMirrorIndex = -1;
        entry.mTravel = cell(cColumnWheelTravel);
        mBodyWheel[slot] = static_cast<s32>(d.mWheels.fCount());
        d.mWheels.fPushBack(entry);
    }

    // What the row leaves to the body's owner: the probes look for the ground, the axles stand
    // where the wheels do, and a steered vehicle turns about its front axle.
    d.mQueryMaskA = cTagGround;
    d.mSurfaceKey = tLevelLogic::cEnumSurfaceType;
    d.mQueryMaskB = 0;
    // Mean z of the wheels present in two neighbouring slots: 1.5 and 1.7 give 1.6, a single wheel
    // gives its own z, none gives 0. It reads the wheel frames and the map, so the wheel loop has
    // to be finished.
    const auto axle = [&](u32 first)
    {
        f32 sum = 0.0f;
        u32 count = 0;
        for (u32 slot = first; slot < first + 2; ++slot)
        {
            if (mBodyWheel[slot] >= 0)
            {
                sum += d.mWheels[static_cast<u32>(mBodyWheel[slot])].mFrame.fTranslation().z;
                ++count;
            }
        }
        return count > 0 ? sum / static_cast<f32>(count) : 0.0f;
    };
    d.mFrontAxleZ = axle(0);
    d.mRearAxleZ = axle(2);
    d.mSteerPivotZ = d.mSkidSteer != 0 ? 0.0f : d.mFrontAxleZ;

    // A step count the row gives as any number: whole steps from 0 to the box's limit.
    const f32 steps = cell(cColumnShiftSteps);
    // Clamped before the cast, because converting a float beyond the integer's range is undefined.
    // The finite test comes first since a clamp would let a NaN through. A cell of 6.9 gives 6
    // steps.
    const s32 count = std::isfinite(steps) ? static_cast<s32>(std::clamp(steps, 0.0f, 64.0f)) : 0;
    // The steps' top is the body's top speed times the row's factor, so 1.2 and 20 spread the
    // steps up to 24. fSetUp also puts the transmission back in its first step.
    mPhysics->mTransmission.fSetUp(count, cell(cColumnShiftTopFactor) * cell(cColumnTopSpeed));
    mPhysics->mTransmission.mMinRpm = cell(cColumnShiftMinRpm);
    mPhysics->mTransmission.mShiftUpTime = cell(cColumnShiftUpTime);
    mPhysics->mTransmission.mShiftDownTime = cell(cColumnShiftDownTime);
    mPhysics->mTransmission.mDownshiftFraction = cell(cColumnDownshiftFraction);
    return true;
}

// Reads the row again onto a copy of the body's current description, so values that no column
// supplies survive. Without a row the body is left as it is.
void tWheeledVehicleLogic::fApplyTable()
{
    Ekr::Physics::tVehicleDescription description = mPhysics->mBody.fDescription();
    if (fReadDescription(description))
    {
        mPhysics->mBody.fSetDescription(description);
    }
}

// The order matters: the children are matched to slots first because fReadDescription measures the
// wheels, the collision box needs the resulting half extents, and the body is put at the owner's
// place once it has been described.
void tWheeledVehicleLogic::fSetupPhysics()
{
    // Drawn at spawn on the main thread, in step on every peer.
    mRandomScale = 2.0f + 8.0f * Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
    Ekr::tEntity* owner = fOwnerEntity();
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        Ekr::tEntity* child = owner->fChild(i);
        for (u32 slot = 0; child != nullptr && slot < cWheelSlots; ++slot)
        {
            if (child->fGetNameStr() == fWheelName(slot))
            {
                mWheels[slot] = Ekr::tRefCounterPtr<Ekr::tEntity>(child);
            }
            else if (child->fGetNameStr() == fFenderName(slot))
            {
                mFenders[slot] = Ekr::tRefCounterPtr<Ekr::tEntity>(child);
                // The untouched pose is kept because fMoveWheels adds each frame's rise to it;
                // adding to the fender's current pose would pile the rises up.
                mFenderRest[slot] = child->fParentRelativeXForm();
            }
        }
    }
    Ekr::Physics::tVehicleDescription description = mPhysics->mBody.fDescription();
    if (fReadDescription(description))
    {
        mPhysics->mBody.fSetDescription(description);
    }
    else
    {
        // A body its owner described already: the slots take its wheels in order.
        for (u32 slot = 0; slot < cWheelSlots; ++slot)
        {
            // Slots beyond the body's wheel count get -1 and are then skipped. Two wheels fill
            // slots 0 and 1.
            mBodyWheel[slot] = slot < mPhysics->mBody.fWheels().fCount() ? static_cast<s32>(slot) : -1;
        }
    }
    const tVec3f half = mPhysics->mBody.fDescription().mHalfExtents;
    fCollisionBox() = Ekr::Math::tAabbf(-half, half);
    mPhysics->mBody.fTeleport(owner->fGetMatrix());
    fSpawnWheelDust();
    fSendPendingSurface();
}

void tWheeledVehicleLogic::fSetPlacement(const tMat3f& placement)
{
    tVehicleLogic::fSetPlacement(placement);
    // fMoveST copies the body's pose to the entity, so moving the entity alone would be undone at
    // the next move.
    mPhysics->mBody.fTeleport(placement);
}

// Gives each rear wheel that exists its own dust effect. The effect is a child of the vehicle and
// not of the wheel, so it sits where the wheel is but does not spin with it. fMoveST later sets
// how much it emits from the speed.
void tWheeledVehicleLogic::fSpawnWheelDust()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (mWheelDustPath.fEmpty() || owner == nullptr)
    {
        return;
    }
    for (u32 slot = cWheelSlots / 2; slot < cWheelSlots; ++slot)
    {
        const Ekr::tEntity* wheel = mWheels[slot].fGetRawPtr();
        if (wheel == nullptr)
        {
            continue;
        }
        Ekr::Effects::tFxSystem* dust =
            Ekr::Effects::tFxSystem::fSpawnFxChildFromPath(*owner, mWheelDustPath.fCStr(), -1, true);
        if (dust != nullptr)
        {
            tMat3f at = tMat3f::cIdentity;
            at.fSetTranslation(wheel->fParentRelativeXForm().fTranslation());
            dust->fSetParentRelativeXForm(at);
            mWheelDust.push_back(Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem>(dust));
        }
    }
}

// Copies the body's wheel poses to the entities. The poses are in world space, while the fenders
// are set relative to the vehicle.
void tWheeledVehicleLogic::fMoveWheels()
{
    const auto& wheels = mPhysics->mBody.fWheels();
    const auto& descs = mPhysics->mBody.fDescription().mWheels;
    const tMat3f toChassis = mPhysics->mBody.mTransform.fInverse();
    for (u32 slot = 0; slot < cWheelSlots; ++slot)
    {
        const s32 index = mBodyWheel[slot];
        // A slot without a wheel, or with an index past the body's present wheels, keeps its
        // entities where they are.
        if (index < 0 || static_cast<u32>(index) >= wheels.fCount())
        {
            continue;
        }
        const tMat3f& pose = wheels[static_cast<u32>(index)].mPose;
        if (mWheels[slot])
        {
            mWheels[slot]->fMoveToXForm(pose);
        }
        // A fender rides up and down with its wheel: by the wheel's rise above the point where
        // it is attached to the chassis.
        if (mFenders[slot] && static_cast<u32>(index) < descs.fCount())
        {
            // Taking the pose back into the chassis' space removes the vehicle's own height and
            // tilt, leaving the suspension's movement. A wheel attached at y 0.5 and now at 0.6
            // lifts its fender by 0.1 from rest.
            const f32 rise =
                (toChassis * pose).fTranslation().y - descs[static_cast<u32>(index)].mFrame.fTranslation().y;
            tMat3f fender = mFenderRest[slot];
            fender.fSetTranslation(fender.fTranslation() + tVec3f(0.0f, rise, 0.0f));
            mFenders[slot]->fSetParentRelativeXForm(fender);
        }
    }
}

// Makes the input for one drive step. With a path it follows the path; with none it asks for a
// speed of 0, so the vehicle brakes to a stop instead of rolling on. A step of no length and no
// path leaves the input at its defaults.
void tWheeledVehicleLogic::fDrive(f32 dt, bool logged)
{
    Ekr::Physics::tVehicleDriveInput controls;
    if (fPath().fRingCount() > 0)
    {
        mPhysics->mDrive.fSnapToOwner(mPhysics->mBody, fPath());
        mPhysics->mDrive.fDriveAlongPath(controls, mPhysics->mBody, *this, fPath(), dt);
        const tLevelLogic* const level = tLevelLogic::fCurrent();
        if (logged && level != nullptr && Ekr::fLogGroupEnabled(cUnitPathLog))
        {
            const tVec3f at = mPhysics->mBody.mTransform.fTranslation();
            Ekr::fLogPrint(cUnitPathLog, "Vehicle %s drives its path at %.3f s: %.3f %.3f %.3f, %.3f m/s\n",
                           fUnitId().fCStr(), level->fLevelTime(), at.x, at.y, at.z,
                           mPhysics->mBody.fForwardSpeed());
        }
    }
    else if (dt > 0.0f)
    {
        mPhysics->mBody.fComputeThrottleBrake(0.0f, mPhysics->mBody.fForwardSpeed(), dt, controls, 0.0f);
    }
    mPhysics->mBody.fSetDriveInput(controls);
}

// How many sub-steps a frame is cut into so that none is longer than cDriveStep, apart from
// rounding. With a step of 1/60 s, a frame of 0.04 s is 2.4 steps and gives 3. Zero, negative and
// NaN times fail the comparison and give 1, so callers can divide by the result.
u32 tWheeledVehicleLogic::fDriveSteps(f32 dt) noexcept
{
    if (!(dt > cDriveStep))
    {
        return 1u;
    }
    // A frame of a whole number of sub-steps (1/20 s is three) is not taken for one more by the
    // rounding of its float.
    return static_cast<u32>(std::ceil(dt / cDriveStep - 1e-3f));
}

u32 tWheeledVehicleLogic::fBodyDriveSteps(f32 dt) const noexcept
{
    // A body in full dynamics takes the frame's contacts in each of its steps: it steps once.
    return mPhysics->mBody.mFullDynamics != 0 ? 1u : fDriveSteps(dt);
}

// Steers anew before each sub-step, so the path is followed as closely on a slow frame as on a
// fast one. firstGiven says that fAIControlTick has already set the first step's input: a frame of
// 0.05 s then steps the body three times but calls fDrive only twice. Only the first sub-step asks
// for the log line.
void tWheeledVehicleLogic::fDriveAndStep(f32 dt, bool firstGiven)
{
    const u32 steps = fBodyDriveSteps(dt);
    const f32 step = dt / static_cast<f32>(steps);
    for (u32 i = 0; i < steps; ++i)
    {
        if (i > 0 || !firstGiven)
        {
            fDrive(step, i == 0);
        }
        mPhysics->mBody.fStep(*this, step);
    }
}

// Steering that turns the heading towards the camera; both must be flat and of unit length. v is
// then the sine of the angle between them, with its side as the sign. Its square root keeps small
// errors from fading away too early. With the heading along +z, a camera x of 0.25, the mobile
// factor 11 and 1/60 s, v is -0.25 and the steer 11 / 60 x 0.5, about 0.092.
f32 tWheeledVehicleLogic::fCenteringSteer(const tVec3f& camera, const tVec3f& heading, f32 forwardSpeed,
                                          f32 dt) noexcept
{
    const f32 v = camera.z * heading.x - camera.x * heading.z;
    // The comparison is signed, so driving backwards takes the stationary factor as well.
    const f32 k = forwardSpeed < 0.1f ? gCenteringStationary.mValue : gCenteringMobile.mValue;
    const f32 sign = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    return -k * dt * sign * std::sqrt(std::fabs(v));
}

// Builds the input from the driver's pad and camera. Without a pad the stick reads as centred and
// the camera is not turned.
void tWheeledVehicleLogic::fDriveByPlayer(const tPlayer& driver, f32 dt)
{
    Ekr::Physics::tVehicleDriveInput controls;
    const Ekr::tUser* user = driver.fUserPtr();
    const Ekr::tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr;
    const Ekr::Math::tVec2f stick = pad != nullptr ? pad->fLeftStick() : Ekr::Math::tVec2f(0.0f, 0.0f);
    tUnitCameraState& camera = mPhysics->mCameraStates[0];
    fDrawTrajectory();
    if (pad != nullptr && dt > 0.0f)
    {
        camera.fUpdate(dt, pad->fRightStick().x, pad->fRightStick().y, fOwnerEntity(), false);
    }
    // A boost pushes on and lets the vehicle run past its top speed while it lasts.
    fBoost(false);
    const f32 boost = fBoostFraction();
    // With the default value a full boost adds 3 to the acceleration and raises the speed limit to
    // 1.5 times; at half a boost these are 1.5 and 1.25.
    controls.mBoostAcceleration = boost * gBoost.mValue;
    controls.mMaxSpeedScale = 1.0f + 0.5f * boost;
    f32 wanted = 0.0f;
    const tMat3f& body = mPhysics->mBody.mTransform;
    if (mCameraAutoCentering)
    {
        tVec3f view = camera.mLookMatrix.fZAxis();
        view.y = 0.0f;
        tVec3f heading = body.fZAxis();
        heading.y = 0.0f;
        const f32 viewLength = view.fLength();
        const f32 headingLength = heading.fLength();
        // A view or heading that points straight up or down has no flat direction to divide by, so
        // the steer then stays at its default.
        if (viewLength > 1e-6f && headingLength > 1e-6f)
        {
            controls.mSteer = fCenteringSteer(view / viewLength, heading / headingLength,
                                              mPhysics->mBody.fForwardSpeed(), dt);
        }
        wanted = mPhysics->mBody.fMaxSpeed() * std::clamp(stick.y, -1.0f, 1.0f);
    }
    else
    {
        // Capped at 1 so that a stick pushed into a corner asks for no more than full speed.
        const f32 magnitude = std::min(std::sqrt(stick.x * stick.x + stick.y * stick.y), 1.0f);
        tVec3f direction = camera.mLookMatrix.fXAxis() * stick.x + camera.mLookMatrix.fZAxis() * stick.y;
        direction.y = 0.0f;
        f32 sign = 1.0f;
        // A wish that points behind the vehicle is mirrored and driven in reverse, so the vehicle
        // backs up instead of turning round. With the camera along the heading and the stick fully
        // back, the direction becomes straight ahead and the wanted speed minus the top speed.
        if (direction.fDot(body.fZAxis()) < 0.0f)
        {
            sign = -1.0f;
            direction = tVec3f(0.0f, 0.0f, 0.0f) - direction;
        }
        if (direction.fLength() > 1e-6f)
        {
            controls.mSteer = mPhysics->mBody.fSteerTowards(direction) * magnitude;
        }
        wanted = sign * mPhysics->mBody.fMaxSpeed() * magnitude;
    }
    // A tracked vehicle keeps the steering found above but takes throttle and brake from its
    // pedals, so the wanted speed goes unused.
    if (mTracked)
    {
        fDriveTracked(driver, controls, dt);
    }
    else if (dt > 0.0f)
    {
        mPhysics->mBody.fComputeThrottleBrake(wanted, mPhysics->mBody.fForwardSpeed(), dt, controls, 0.0f);
    }
    if (mPhysics->mTransmission.mSteps.fCount() > 0)
    {
        const u32 step = static_cast<u32>(std::max(mPhysics->mTransmission.mStep, 0));
        const f32 ratio =
            mPhysics->mTransmission.mSteps[std::min(step, mPhysics->mTransmission.mSteps.fCount() - 1)]
                .mRatio;
        // The ratio lowers the torque as the steps rise: with four steps the first gives 0.8125 of
        // it and the last 0.25. mShiftDone is 0 while a shift runs, which cuts the drive for that
        // time. Both come from the transmission's last update in fUpdateEngineSound.
        controls.mTorqueScale *= ratio * mPhysics->mTransmission.mShiftDone;
    }
    mPhysics->mBody.fSetDriveInput(controls);
}

// Turns the pedals into throttle, brake, handbrake and burnout. The caller has already set the
// steer and the boost in controls, and these are left alone.
void tWheeledVehicleLogic::fDriveTracked(const tPlayer& driver, Ekr::Physics::tVehicleDriveInput& controls,
                                         f32 dt)
{
    const tGameController& pedals = driver.fGameController();
    const Ekr::tUser* user = driver.fUserPtr();
    const Ekr::tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr;
    const bool keys = pedals.fIsKeyboardMouse();
    // Keys, or a missing pad, give 0 or 1; a pad gives the trigger's travel. The caller's right
    // flag has to name the trigger that belongs to the action.
    const auto amount = [&](u32 action, bool right)
    {
        if (keys || pad == nullptr)
        {
            return pedals.fButtonHeld(cVehicleInputSet, action) ? 1.0f : 0.0f;
        }
        return right ? pad->fRightTrigger() : pad->fLeftTrigger();
    };
    const f32 accelerate = amount(GAME_CONTROLS_ACCELERATE, true);
    const f32 decelerate = amount(GAME_CONTROLS_DECCELERATE, false);
    controls.mThrottle = accelerate;
    controls.mBrake = decelerate;
    controls.mHandbrake = pedals.fButtonHeld(cVehicleInputSet, GAME_CONTROLS_HANDBRAKE) ? 1 : 0;
    const bool still = std::fabs(mPhysics->mBody.fForwardSpeed()) < 0.1f;
    // mReverseBlend counts seconds from 0 to 1 and moves only at a standstill with a pedal more
    // than half down. From 0, just over half a second on the decelerate pedal passes 0.5 and
    // selects reverse; accelerating counts back down. Braking from speed therefore doesn't flip
    // straight into reverse.
    if (still)
    {
        if (accelerate > 0.5f)
        {
            mReverseBlend = std::max(mReverseBlend - dt, 0.0f);
        }
        if (decelerate > 0.5f)
        {
            mReverseBlend = std::min(mReverseBlend + dt, 1.0f);
        }
    }
    if (mReverseBlend > 0.5f)
    {
        // In reverse the pedals trade places: decelerate drives backwards and accelerate brakes.
        controls.mThrottle = -decelerate;
        controls.mBrake = accelerate;
    }
    const bool pressed = pedals.fButtonDown(cVehicleInputSet, GAME_CONTROLS_ACCELERATE) ||
                         (!keys && pad != nullptr && pad->fRightTriggerDown());
    // Brake and throttle together normally cancel the throttle. The exception is a burnout, which
    // starts when accelerate is newly pressed at a standstill with the brake on. It lasts until
    // the brake is fully released, even after its timer has run out, so the throttle stays on for
    // that long.
    if (controls.mBrake == 0.0f)
    {
        mBurnout = false;
        mBurnoutTime = 0.0f;
    }
    else if (still && pressed)
    {
        mBurnout = true;
        mBurnoutTime = gBurnoutFadeTime.mValue;
    }
    else if (!mBurnout)
    {
        controls.mThrottle = 0.0f;
    }
    else
    {
        mBurnoutTime -= dt;
    }
    const f32 fade = gBurnoutFadeTime.mValue;
    // The strength falls from 1 to 0 over the fade time: with 2 s, half a second in, it is 1.5 / 2
    // = 0.75. A fade time of 0 gives no burnout strength instead of dividing by zero.
    controls.mBurnout = fade > 0.0f ? std::max(mBurnoutTime / fade, 0.0f) : 0.0f;
}

void tWheeledVehicleLogic::fAIControlTick(f32 frameTime)
{
    // The input of the frame's first drive step; the physics step finds the others.
    const f32 dt = fScaledFrameTime(frameTime);
    // Divides by the same count as fDriveAndStep, so this input is made for exactly the length of
    // the first sub-step it is used in.
    fDrive(dt / static_cast<f32>(fBodyDriveSteps(dt)));
    // The two flags tell fPhysicsMT that an input is waiting and that it follows the path, so the
    // remaining sub-steps are steered there.
    mDrivenAlongPathByGoal = true;
    mDrivenByGoal = true;
    tVehicleLogic::fAIControlTick(frameTime);
}

void tWheeledVehicleLogic::fUserControlTick(f32 frameTime)
{
    const tPlayer* driver = fUsingPlayer();
    // A driver on another machine sets neither flag, which leaves fPhysicsMT free to use the input
    // from the network.
    if (driver != nullptr && driver->fIsLocalUser())
    {
        fDriveByPlayer(*driver, fScaledFrameTime(frameTime));
        mDrivenAlongPathByGoal = false;
        mDrivenByGoal = true;
    }
    tVehicleLogic::fUserControlTick(frameTime);
}

// Chooses one source of input, then steps the body. A control tick's input comes first, then a
// local driver, then input from the network, and last the path, or braking when there is none.
// Only path driving is cut into sub-steps; the other sources step the body once.
void tWheeledVehicleLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    const tPlayer* driver = fUsingPlayer();
    // Without a control goal ticking it, the vehicle finds its own input.
    bool alongPath = false;
    const bool byGoal = mDrivenByGoal;
    if (mDrivenByGoal)
    {
        // The flags count for one frame. If they stayed up, a vehicle whose goal has stopped
        // ticking would go on with its last input.
        mDrivenByGoal = false;
        alongPath = std::exchange(mDrivenAlongPathByGoal, false);
    }
    else if (driver != nullptr && driver->fIsLocalUser())
    {
        fDriveByPlayer(*driver, dt);
    }
    else if (mRemoteInput.mFromNetwork != 0 && (driver != nullptr || !fHasNetAuthority()))
    {
        // Driven on another machine: its driver's steering, handbrake and burnout.
        Ekr::Physics::tVehicleDriveInput controls;
        // The bytes have the order that fCurrentNetInput writes. Throttle and brake are not sent
        // and stay at their defaults.
        controls.mSteer = mRemoteInput.mValue;
        controls.mHandbrake = mRemoteInput.mBytes[0];
        controls.mReverseSteer = mRemoteInput.mBytes[1];
        controls.mBurnout = mRemoteInput.mBytes[2] != 0 ? 1.0f : 0.0f;
        mPhysics->mBody.fSetDriveInput(controls);
    }
    else
    {
        alongPath = true;
    }
    if (alongPath)
    {
        fDriveAndStep(dt, byGoal);
    }
    else
    {
        mPhysics->mBody.fStep(*this, dt);
    }
    tVehicleLogic::fPhysicsMT(frameTime);
    // Runs after the step so that it reads the surfaces this step's wheels found.
    fNoteFrontSurfaces();
}

// The counterpart of the network branch in fPhysicsMT; the byte order has to match there. Burnout
// travels as on or off, so a strength of 0.75 arrives as 1.
tNetVehicleInput tWheeledVehicleLogic::fCurrentNetInput() const
{
    const Ekr::Physics::tVehicleDriveInput& controls = mPhysics->mBody.fDriveInput();
    tNetVehicleInput input;
    input.mValue = controls.mSteer;
    input.mBytes[0] = controls.mHandbrake != 0 ? 1 : 0;
    input.mBytes[1] = controls.mReverseSteer != 0 ? 1 : 0;
    input.mBytes[2] = controls.mBurnout > 0.0f ? 1 : 0;
    return input;
}

// Remembers a front wheel's change of surface during the physics step, for fSendPendingSurface to
// hand to the sound later. There is one pending value, so when both wheels change in the same step
// slot 1 wins.
void tWheeledVehicleLogic::fNoteFrontSurfaces() noexcept
{
    const auto& wheels = mPhysics->mBody.fWheels();
    if (wheels.fCount() <= 1)
    {
        return;
    }
    for (u32 front = 0; front < 2; ++front)
    {
        const s32 index = mBodyWheel[front];
        if (index < 0 || static_cast<u32>(index) >= wheels.fCount())
        {
            continue;
        }
        const s32 surface = wheels[static_cast<u32>(index)].mSurface;
        // A wheel reporting -1 keeps its last surface, so coming back to the same ground is no
        // change.
        if (surface != -1 && surface != mFrontWheelSurface[front])
        {
            mFrontWheelSurface[front] = surface;
            mPendingSurface = surface;
        }
    }
}

void tWheeledVehicleLogic::fSendPendingSurface()
{
    Ekr::tAudioSource* audio = fAudioSource();
    if (mPendingSurface < 0)
    {
        return;
    }
    if (audio != nullptr)
    {
        audio->fSetSwitchByName("SURFACE_TYPE",
                                SURFACE_TYPEEnumToValueString(static_cast<u32>(mPendingSurface)).fCStr());
    }
    // Cleared even without an audio source, so that surface is not sent later; the next change
    // sets a new one.
    mPendingSurface = -1;
}

// Brings the entities to where the body ended up. The cameras take only the position and keep
// their own direction, so a turning vehicle doesn't swing the view.
void tWheeledVehicleLogic::fMoveST(f32 frameTime)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mPhysics->mBody.mTransform);
        fMoveWheels();
        for (tUnitCameraState& camera : mPhysics->mCameraStates)
        {
            camera.mPosition = mPhysics->mBody.mTransform.fTranslation();
        }
        for (const Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem>& dust : mWheelDust)
        {
            dust->fSetEmissionPercent(mPhysics->mBody.fSpeedFraction());
        }
        fDrawWheelBounds();
    }
    tVehicleLogic::fMoveST(fScaledFrameTime(frameTime));
}

void tWheeledVehicleLogic::fThinkST(f32 frameTime)
{
    // The budget drains at the cap per second, so a full one is empty after a second. With a cap
    // of 3, a frame of 1/30 s takes off 0.1.
    mImpulseBudget = std::max(
        mImpulseBudget - mPhysics->mBody.fDescription().mImpulseCap * fScaledFrameTime(frameTime), 0.0f);
    fUpdateEngineSound(fScaledFrameTime(frameTime));
    if (tWeaponUI* hud =
            fShowVehicleStats(mPhysics->mBody.fSpeedFraction(), mPhysics->mTransmission.mRpm,
                              0.5f * fEngineLoad(), mTracked && static_cast<bool>(gDebugShowStats)))
    {
        fShowWheelStats(*hud);
    }
    fRunOver();
    // The seated players feel the vehicle's speed.
    const f32 top = mPhysics->mBody.fMaxSpeed();
    // The rumble grows with speed: 0.4 at the top speed, and at most 1 beyond it. A body without a
    // top speed gives none.
    const f32 shake = top > 0.0f ? mPhysics->mBody.mVelocity.fLength() / top : 0.0f;
    if (std::fabs(shake) > 1e-5f)
    {
        fRumbleSeated(fRumbleOf(std::min(1.0f, 0.4f * shake), 0.0f, 0.5f, 0.5f));
    }
    tVehicleLogic::fThinkST(frameTime);
}

void tWheeledVehicleLogic::fDrawWheelBounds() const
{
    Ekr::tDebugDraw* draw = static_cast<bool>(gShowWheelBounds) ? Ekr::tDebugDraw::fInstance() : nullptr;
    const Ekr::tEntity* wheel = mWheels[0].fGetRawPtr();
    // The bounds are those of slot 0, measured in fReadDescription; a box whose maximum lies below
    // its minimum is not drawn.
    if (draw != nullptr && wheel != nullptr && mWheelBounds.mMax.y >= mWheelBounds.mMin.y)
    {
        draw->fAddShapeRenderable(Ekr::Math::tObbf(mWheelBounds, wheel->fGetMatrix()),
                                  Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 0.25f));
    }
}

void tWheeledVehicleLogic::fDrawTrajectory()
{
    Ekr::tDebugDraw* draw = static_cast<bool>(gRenderTrajectory) ? Ekr::tDebugDraw::fInstance() : nullptr;
    // The station is looked up only when there is something to draw with, so the bank test below
    // also covers a null draw.
    tWeaponStation* station = draw != nullptr && fWeaponStationCount() > 0 ? fWeaponStation(0) : nullptr;
    const tWeaponBank* bank =
        station != nullptr && station->fBankCount() > 0 ? station->fBankPtr(0) : nullptr;
    if (bank == nullptr || bank->fWeaponCount() == 0)
    {
        return;
    }
    tVec3f along = bank->fWeapon(0).fAimDirection();
    along.y = 0.0f;
    const f32 length = along.fLength();
    if (length <= 1e-6f)
    {
        return;
    }
    const tVec3f from = mPhysics->mBody.mTransform.fTranslation() + tVec3f(0.0f, mTrajectoryHeight, 0.0f);
    // The aim is flattened and stretched to a length of 100, starting at the top of the chassis
    // box.
    draw->fAddLine(from, from + along * (100.0f / length), Ekr::Math::tVec4f(1.0f, 1.0f, 0.0f, 1.0f));
}

void tWheeledVehicleLogic::fShowWheelStats(tWeaponUI& hud) const
{
    for (u32 side = 0; side < 2; ++side)
    {
        const Ekr::tScriptFunction call = hud.fSetWheelStats();
        // Without the HUD's script function the remaining side is skipped too.
        if (call.fIsNull())
        {
            return;
        }
        const Ekr::Physics::tVehicleAxle& axle = mPhysics->mBody.fAxle(side);
        call.fCall(side, axle.mSpinRate, axle.mGripping != 0,
                   tVec3f(axle.mSlipG.x, axle.mSlipG.y, axle.mCompression), axle.mLoad, axle.mSlip,
                   axle.mTemperature);
    }
}

// Deals with the units met while someone drives; without a driver nothing is hit. Enemies that no
// user can control are killed, and other living soldiers are thrown aside. The return value counts
// only the kills, while the effect plays once however many were hit.
u32 tWheeledVehicleLogic::fRunOver()
{
    const tPlayer* driver = fUsingPlayer();
    Ekr::tEntity* owner = fOwnerEntity();
    if (driver == nullptr || owner == nullptr)
    {
        return 0;
    }
    u32 hits = 0;
    u32 killed = 0;
    for (const Ekr::tEntityWeakPtr& met : fUnitsMet())
    {
        Ekr::tEntity* entity = met.fGetEntity();
        tCharacterLogic* soldier =
            entity != nullptr ? Ekr::fLogicCast<tCharacterLogic>(tUnitLogic::fFromEntity(entity)) : nullptr;
        if (soldier == nullptr || soldier->fIsDestroyed())
        {
            continue;
        }
        ++hits;
        if (driver->fIsEnemyTeam(soldier->fTeam()) && !soldier->fUserControllable())
        {
            // Damage follows the soldier's own hit points, a hundred times over: 50 points take
            // 5000.
            soldier->fDealDamage(100.0f * soldier->fHitPoints(), driver->fTeam());
            ++killed;
            continue;
        }
        fLaunchCharacter(*soldier, *owner);
    }
    if (hits > 0)
    {
        tUnitServices::fGet().fSpawnEffect(Ekr::tStringPtr("drove_over_infantry"), *owner,
                                           owner->fGetPosition(), 1.0f);
    }
    return killed;
}

// The vehicle's velocity plus a push away from it and upwards, scaled by its speed. With the
// default values, no spread and a soldier straight ahead along +z, a vehicle at 10 and half its
// top speed gives (0, 6, 8) x 0.5 on top of (0, 0, 10): (0, 3, 14). The fraction counts as at
// least 0.25, so a slow touch still throws.
tVec3f tWheeledVehicleLogic::fLaunchVelocity(const tVec3f& vehicleVelocity, const tVec3f& from,
                                             const tVec3f& to, const tVec3f& spread,
                                             f32 speedFraction) noexcept
{
    tVec3f d(to.x - from.x, 0.0f, to.z - from.z);
    const f32 length = d.fLength();
    // A soldier exactly above or below the vehicle's origin has no side to go to and gets only the
    // upward push and the spread.
    d = length > 0.0f ? d * (1.0f / length) : tVec3f(0.0f, 0.0f, 0.0f);
    const f32 h = gLaunchHorz.mValue;
    const f32 r = gLaunchRand.mValue;
    const tVec3f push(d.x * h + spread.x * r, gLaunchVert.mValue + spread.y * r, d.z * h + spread.z * r);
    return vehicleVelocity + push * std::max(speedFraction, 0.25f);
}

void tWheeledVehicleLogic::fLaunchCharacter(tCharacterLogic& character, const Ekr::tEntity& owner)
{
    // Every peer draws the same spread, so the launch agrees across machines.
    Ekr::tRandom& random = Ekr::tRandom::fObjectiveRand();
    tVec3f spread(0.0f, 0.0f, 0.0f);
    // Draws again while all three parts are almost zero, since such a vector has no direction to
    // normalize.
    do
    {
        spread =
            tVec3f(random.fFloatMinusOneToOne(), random.fFloatMinusOneToOne(), random.fFloatMinusOneToOne());
    } while (std::fabs(spread.x) <= 1e-5f && std::fabs(spread.y) <= 1e-5f && std::fabs(spread.z) <= 1e-5f);
    spread = spread.fNormalizeSafe();
    const Ekr::tEntity* body = character.fOwnerEntity();
    const tVec3f at = body != nullptr ? body->fGetPosition() : owner.fGetPosition();
    Ekr::Physics::tCharacter& physics = character.fPhysics();
    // The velocity is left pending, and the flag marks it as waiting; the fall time starts over
    // with the launch.
    physics.mPendingVelocity = fLaunchVelocity(mPhysics->mBody.mVelocity, owner.fGetPosition(), at, spread,
                                               mPhysics->mBody.fSpeedFraction());
    physics.fSetFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_PENDING_VELOCITY);
    physics.mFallTime = 0.0f;
}

void tWheeledVehicleLogic::fOnUserControlBegin(tPlayer& player, u32 seat)
{
    if (const Ekr::tEntity* owner = fOwnerEntity())
    {
        // Done for every player who takes the seat; the camera itself is pushed only for a local
        // user with a viewport.
        fCameraState(seat).fSetFromMatrix(owner->fGetMatrix());
    }
    Ekr::tUser* user = player.fUserPtr();
    if (!player.fIsLocalUser() || user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    if (mTracked)
    {
        player.fPushCamera(new tVehicleCamera(user->fViewport(), &player, this, seat));
    }
    else
    {
        player.fPushCamera(new tVehicleLagCamera(user->fViewport(), &player, this, seat));
    }
}

void tWheeledVehicleLogic::fOnUserControlEnd(tPlayer& player)
{
    // Picks the class by the same flag as fOnUserControlBegin. mTracked has to keep its value
    // while a player is seated, or the pushed camera would not be found.
    player.fCameraStack().fRemoveOfClass(mTracked ? tVehicleCamera::fClassId()
                                                  : tVehicleLagCamera::fClassId());
}

void tWheeledVehicleLogic::fStartup(bool on)
{
    if (on)
    {
        fPostAudioEvent(cAudioStart);
    }
    tVehicleLogic::fStartup(on);
}

void tWheeledVehicleLogic::fShutDown(bool on)
{
    if (on)
    {
        fPostAudioEvent(cAudioStop);
    }
    tVehicleLogic::fShutDown(on);
}

// Reverse has one value of its own; the forward steps take six consecutive ones, so step 7 gives
// the same as step 5.
u32 tWheeledVehicleLogic::fShiftState(s32 step, bool reverse) noexcept
{
    constexpr u32 cReverse = 0x9737158F;
    constexpr u32 cFirst = 0x5C80E7C1;
    return reverse ? cReverse : cFirst + static_cast<u32>(std::clamp(step, 0, 5));
}

f32 tWheeledVehicleLogic::fEngineLoad() const noexcept
{
    const u32 count = mPhysics->mTransmission.mSteps.fCount();
    const u32 step = static_cast<u32>(std::max(mPhysics->mTransmission.mStep, 0));
    const f32 ratio = count > 0 ? mPhysics->mTransmission.mSteps[std::min(step, count - 1)].mRatio : 1.0f;
    return ratio * mPhysics->mTransmission.mShiftDone * std::fabs(mPhysics->mBody.fDriveInput().mThrottle);
}

void tWheeledVehicleLogic::fUpdateEngineSound(f32 dt)
{
    // The one place that advances the transmission, so the step and shift state that
    // fDriveByPlayer reads change once per think.
    const u32 changed = mPhysics->mTransmission.fUpdate(dt, mPhysics->mBody.fForwardSpeed());
    Ekr::tAudioSource* audio = fAudioSource();
    // The engine's pitch and strain glide at their rates per 1/30 s.
    const auto glide = [dt](f32& value, f32 target, f32 rate)
    { value += (target - value) * std::clamp(rate * dt * 30.0f, 0.0f, 1.0f); };
    // The target is half the square of the revolutions, so 1 aims at 0.5 and 0.5 at 0.125. A rate
    // of 0.1 closes a twentieth of the gap in 1/60 s; the clamp keeps a long frame from
    // overshooting.
    glide(mAudioRpm, 0.5f * mPhysics->mTransmission.mRpm * mPhysics->mTransmission.mRpm,
          VehicleDevVars::gAudioRPMLerp.mValue);
    glide(mAudioLoad, fEngineLoad(), VehicleDevVars::gAudioDriveLerp.mValue);
    if (audio != nullptr)
    {
        audio->fSetAudioParam(cAudioSpeedParam, mPhysics->mBody.fSpeedFraction());
        audio->fSetAudioParamByName(cAudioRpmParam, mAudioRpm);
        audio->fSetAudioParamByName(cAudioLoadParam, mAudioLoad);
    }
    if (changed != 0)
    {
        if (audio != nullptr)
        {
            // Set before the event is posted, so that the shift is heard with the new step or
            // direction.
            audio->fSetSwitch(cAudioShiftSwitch,
                              fShiftState(mPhysics->mTransmission.mStep, mPhysics->mTransmission.mReverse));
        }
        fPostAudioEvent(cAudioShift);
    }
    fSendPendingSurface();
}

// Answers the named values for brake lights and treads, repeated in all four components; other
// names go to the base.
void tWheeledVehicleLogic::fQueryInstanceVector(Ekr::Math::tVector4<f32>& out, const Ekr::tStringPtr& name,
                                                u32 index)
{
    static const Ekr::tStringPtr cBrakeLights("brake_lights");
    static const Ekr::tStringPtr cLeftTread("leftTread");
    static const Ekr::tStringPtr cRightTread("rightTread");
    f32 value = 0.0f;
    if (name == cBrakeLights)
    {
        const Ekr::Physics::tVehicleDriveInput& input = mPhysics->mBody.fDriveInput();
        const bool braking = std::fabs(input.mBrake) > 1e-5f || input.mHandbrake != 0;
        value = braking ? gBrakeLightsActive.mValue : gBrakeLightsDormant.mValue;
    }
    else if (name == cLeftTread || name == cRightTread)
    {
        // The body's first offset is its +x side, the vehicle's right.
        value = mPhysics->mBody.fTrackOffset(name == cLeftTread ? 1 : 0);
    }
    else
    {
        tVehicleLogic::fQueryInstanceVector(out, name, index);
        return;
    }
    out = Ekr::Math::tVector4<f32>(value, value, value, value);
}

// Adds to the impulse budget and returns the part that fitted under the cap. With a cap of 5 and 4
// already used, an amount of 3 returns 1. Negative amounts count as 0. The outer maximum keeps the
// result from going negative if the cap has dropped below the budget.
f32 tWheeledVehicleLogic::fAddImpulse(f32 amount) noexcept
{
    const f32 before = mImpulseBudget;
    mImpulseBudget = std::max(
        std::min(mImpulseBudget + std::max(amount, 0.0f), mPhysics->mBody.fDescription().mImpulseCap),
        before);
    return mImpulseBudget - before;
}

void tWheeledVehicleLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    fEjectRidersOnHit(hit);
    if (hit.mWeapon && hit.mWeapon->mDamageType == DAMAGE_TYPE_EXPLOSION)
    {
        const tVec3f& at = hit.mPosition;
        // A hit without a finite position pushes at the body's own position, with its plain
        // amount. A placed one counts as at least 0.25 and is tripled, so 0.1 becomes 0.75.
        const bool placed = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
        const f32 amount = placed ? std::max(hit.mAmount, 0.25f) * 3.0f : hit.mAmount;
        const f32 push = fAddImpulse(mPhysics->mBody.fDescription().mHitFactor * amount);
        if (push > 0.0f)
        {
            // Straight up in the world, and scaled by the mass so that heavy and light vehicles
            // react alike.
            mPhysics->mBody.fApplyImpulseAt(tVec3f(0.0f, mPhysics->mBody.mMass * push * 30.0f, 0.0f),
                                            placed ? at : mPhysics->mBody.fPosition());
        }
    }
    tVehicleLogic::fApplyDamage(hit, result);
}

// Pushes the vehicle against the given direction at a point in its own space. The impulse shares
// the budget with explosions, so a rapid series of effects is limited as a whole.
void tWheeledVehicleLogic::fApplyWeaponEffect(const tVec3f& direction, const tVec3f& localPoint, f32 impulse)
{
    const f32 length = direction.fLength();
    const f32 push = fAddImpulse(impulse);
    // Written as negations so that a NaN length or push is turned away too.
    if (!(length > 1e-6f) || !(push > 0.0f))
    {
        return;
    }
    const Ekr::Physics::tVehicleDescription& d = mPhysics->mBody.fDescription();
    const tMat3f& body = mPhysics->mBody.mTransform;
    // The division by the length makes the push independent of how long the direction is. The turn
    // into the body's space lets the factors below weigh the sideways, vertical and forward parts
    // separately before the result is turned back.
    tVec3f local = body.fInverseXformVector(direction * (-push / length));
    local = tVec3f(local.x * d.mSideImpulseFactor, local.y * (d.mUpImpulseFactor - d.mLiftFactor),
                   local.z * d.mForwardImpulseFactor);
    mPhysics->mBody.fApplyImpulseAt(body.fXformVector(local) * (mPhysics->mBody.mMass * 30.0f),
                                    body.fXformPoint(localPoint));
}

namespace
{
// The vehicle's path, which lives as long as the vehicle.
Ekr::tScriptObject fScriptVehicleUnitPath(tWheeledVehicleLogic& vehicle)
{
    return Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), vehicle.fUnitPath());
}

Ekr::s32 fScriptCameraAutoCentering(tWheeledVehicleLogic& vehicle)
{
    return vehicle.fCameraAutoCentering() ? 1 : 0;
}

void fScriptSetCameraAutoCentering(tWheeledVehicleLogic& vehicle, Ekr::s32 on)
{
    // Scripts pass a number; any value but 0 switches it on.
    vehicle.fSetCameraAutoCentering(on != 0);
}
} // namespace

// Binds the class for scripts as a child of tVehicleLogic's. The quoted names are what scripts
// use, so changing one breaks the scripts that call it.
void tWheeledVehicleLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "WheeledVehicleLogic",
        Ekr::tScriptDerivedClass<tWheeledVehicleLogic, tVehicleLogic,
                                 Ekr::tScriptCountedAlloc<tWheeledVehicleLogic>>(vm.fVm())
            .fProp("UnitPath", &fScriptVehicleUnitPath)
            .fProp("CameraAutoCenteringRotation", &fScriptCameraAutoCentering, &fScriptSetCameraAutoCentering)
            .fFunc("SetWheelDustZivedPath", &tWheeledVehicleLogic::fSetWheelDustPath));
}
} // namespace Gav
