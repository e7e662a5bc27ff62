// The run-list steps every vehicle shares, its engine, parking, bounds and destruction.
#include "game/vehicle/tVehicleLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/wave/tWaveServices.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/unit/tCargo.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <algorithm>
#include <iterator>

namespace Gav
{
using namespace Ekr;

namespace VehicleDevVars
{
// Seconds that count as a full boost. fBoostFraction divides by it and treats zero or less as no
// boost.
tDevVarFloat gBoostTime("Gameplay_Vehicle_BoostTime", 1.0f);
tDevVarFloat gMinCrushVelocity("Gameplay_Vehicles_MinCrushVelocity", 0.05f);
// While set, fActST applies the table again in every act step, so changed values show on living
// vehicles.
tDevVarBool gApplyTable("Gameplay_Vehicle_ApplyTable", false);
// Registered for the debug menu and the option files; the vehicles do not read them.
tDevVarBool gWeaponsRenderTargets("Debug_Vehicle_Weapons_RenderTargets", false);
tDevVarBool gPathingAvoidCharacters("Gameplay_Vehicle_Pathing_AvoidCharacters", false);
tDevVarFloat gTurretAngleDamp("Gameplay_Vehicle_Weapons_TurretAngleDamp", 0.2f);
tDevVarFloat gTurretLowerLimit("Gameplay_Vehicle_Weapons_TurretLowerLimit", -10.0f, -90.0f, 90.0f);
} // namespace VehicleDevVars

// The run lists only learn whether any pause bit is set, while the base class receives the whole
// mask.
void tVehicleLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cVehicleRunLists, static_cast<u32>(std::size(cVehicleRunLists)), pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

// Sorts the owner's direct children by name into seat parts, the exhaust and movement effects. It
// needs an owner entity. It also fixes the number of seats, as mSeats grows to hold the highest
// seat index found.
void tVehicleLogic::fGatherChildren()
{
    tEntity* owner = fOwnerEntity();
    static const tStringPtr cEnterPoint("enterPoint");
    static const tStringPtr cSeatPoint("seatPoint");
    static const tStringPtr cDoor("door");
    static const tStringPtr cDoorHinge("doorHinge");
    static const tStringPtr cExhaustSource("exhaustSource");
    tEntity* exhaust = nullptr;
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        tEntity* child = owner->fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        const tStringPtr& name = child->fGetNameStr();
        if (name == cExhaustSource)
        {
            exhaust = child;
            continue;
        }
        // A pointer to the member lets one piece of code below fill any of the four seat parts. A
        // child named door with seat index 1 ends up in mSeats[1].mDoor; any other name gives
        // null.
        tSeatEntityRef tVehicleSeat::*field = name == cEnterPoint  ? &tVehicleSeat::mEnterPoint
                                              : name == cSeatPoint ? &tVehicleSeat::mSeatPoint
                                              : name == cDoor      ? &tVehicleSeat::mDoor
                                              : name == cDoorHinge ? &tVehicleSeat::mDoorHinge
                                                                   : nullptr;
        if (field == nullptr)
        {
            // A child that is no seat part may name the movement list its effects belong to. A
            // missing value gives -1 and is ignored, as is a number past the last list.
            const s32 list = child->fQueryEnumValue(cEnumVehicleMotionFx, -1);
            if (list >= 0 && static_cast<u32>(list) < cMotionFxLists)
            {
                mHasDirectionalFx = true;
                Effects::tFxSystemCollector(mMotionFx[list]).fVisitTree(*child);
            }
            continue;
        }
        const s32 seat = child->fQueryEnumValue(cEnumExtraSeatIndex, -1);
        if (seat < 0)
        {
            continue;
        }
        // The seat number comes from the scene file: one past any vehicle's seats is refused,
        // so a lying file cannot make the vehicle allocate billions of seats.
        if (static_cast<u32>(seat) >= cMaxSeats)
        {
            Ekr::fLogRaw(0, "Warning: vehicle '%s' names seat %d, above the %u seats a vehicle can have\n",
                         fOwnerEntity() != nullptr ? fOwnerEntity()->fGetName() : "", static_cast<int>(seat),
                         static_cast<unsigned>(cMaxSeats));
            continue;
        }
        if (static_cast<u32>(seat) >= mSeats.size())
        {
            // Children can come in any order, so the seats grow as needed. Index 2 on an empty
            // vehicle makes three seats, and seats 0 and 1 stay without parts until their children
            // turn up.
            mSeats.resize(static_cast<u32>(seat) + 1);
        }
        // If two children carry the same name and seat index, the later one replaces the earlier.
        mSeats[static_cast<u32>(seat)].*field = tSeatEntityRef(child);
    }
    // The lists run from the start, each at no emission until the vehicle moves (the running
    // one until the engine starts).
    for (Effects::tFxSystemList& list : mMotionFx)
    {
        list.fPauseAll(false);
        for (u32 i = 0; i < list.fCount(); ++i)
        {
            list[i]->fSetEmissionPercent(0.0f);
        }
    }
    if (exhaust != nullptr)
    {
        // The exhaust gets a sound source of its own, so engine sounds come from its position.
        // Without an exhaust child mEngineAudio stays empty and fPostEngineAudio uses the
        // vehicle's own source.
        mEngineAudio = tAudioSourcePtr(new tAudioSource("Vehicle Exhaust"));
        mEngineAudio->fAttachAndSpawn(exhaust);
        mEngineAudio->fSetSwitchByName(tStringPtr("UNIT_ID"), fUnitId());
        if (tAudioSource* own = fAudioSource())
        {
            own->fAddEventChild(mEngineAudio);
        }
    }
}

// Sets all effects of one movement list to the same emission, where 0 is none and 1 full. The list
// number is used as an index unchecked, so it must be below cMotionFxLists.
void tVehicleLogic::fSetMotionFxEmission(s32 list, f32 emission)
{
    const Effects::tFxSystemList& systems = mMotionFx[list];
    for (u32 i = 0; i < systems.fCount(); ++i)
    {
        systems[i]->fSetEmissionPercent(emission);
    }
}

void tVehicleLogic::fPostEngineAudio(u32 eventId)
{
    if (mEngineAudio)
    {
        mEngineAudio->fPostEvent(eventId);
    }
    else
    {
        fPostAudioEvent(eventId);
    }
}

// Records whether the engine is on and plays the start sounds the first time it is switched on.
// Callers may repeat the call, as mEngineStartPlayed keeps the sounds from starting again. Passing
// false only clears mStarted; the stop sounds belong to fShutDown.
void tVehicleLogic::fStartup(bool on)
{
    mStarted = on;
    if (on && !mEngineStartPlayed)
    {
        mEngineStartPlayed = true;
        fPostAudioEvent(cAudioEngineStart);
        fPostEngineAudio(cAudioExhaustStart);
        fSetMotionFxEmission(VEHICLE_MOTION_FX_RUNNING, 1.0f);
    }
}

void tVehicleLogic::fShutDown(bool on)
{
    // Passing false does nothing at all, so it is not a way to start the engine.
    if (!on)
    {
        return;
    }
    mStarted = false;
    fPostAudioEvent(cAudioEngineStop);
    fPostEngineAudio(cAudioExhaustStop);
    fSetMotionFxEmission(VEHICLE_MOTION_FX_RUNNING, 0.0f);
}

Math::tMat3f tVehicleLogic::fPhysicsXForm() const
{
    const tEntity* owner = fOwnerEntity();
    return owner != nullptr ? owner->fGetMatrix() : Math::tMat3f::cIdentity;
}

// Gives the velocity at the entity's origin as sideways, upward and forward parts along its own
// axes. Without an owner it is zero.
Math::tVec3f tVehicleLogic::fLocalVelocity() const
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    const Math::tMat3f& xform = owner->fGetMatrix();
    const Math::tVec3f v = fVelocityAtPoint(xform.fTranslation());
    // The world velocity along the entity's axes (the rotation's transpose for unit axes).
    const auto along = [&v](const Math::tVec3f& axis)
    {
        const f32 length = axis.fLength();
        // Dividing by the axis length takes out the entity's scale. With a z axis of (0, 0, 2) and
        // a velocity of (0, 0, 10) the product is 20, and 20 / 2 gives back 10. An axis of no
        // length gives 0 instead of a division by zero.
        return length > 0.0f ? v.fDot(axis) / length : 0.0f;
    };
    return Math::tVec3f(along(xform.fXAxis()), along(xform.fYAxis()), along(xform.fZAxis()));
}

void tVehicleLogic::fPhysicsMT(f32 frameTime)
{
    // Stands before the early return, because riders need updating on vehicles without movement
    // effects too.
    fUpdateRiders(frameTime);
    if (fCreationType() == cCreationDisplayPurposes || !mHasDirectionalFx)
    {
        return;
    }
    const f32 top = fTopSpeed();
    // Speed as a share of the top speed; a top speed of zero makes it zero instead of dividing by
    // it.
    const Math::tVec3f local = fLocalVelocity() * (top != 0.0f ? 1.0f / top : 0.0f);
    const auto emit = [this](s32 list, f32 value)
    {
        if (mMotionFx[list].fCount() > 0)
        {
            fSetMotionFxEmission(list, std::clamp(value, 0.0f, 1.0f));
        }
    };
    // Opposite lists get the same value with opposite signs, and the clamp silences one of them.
    // At 5 forward with a top speed of 20, the plus list gets 0.25 and the minus list -0.25, which
    // becomes 0.
    emit(VEHICLE_MOTION_FX_PLUS_Z, local.z);
    emit(VEHICLE_MOTION_FX_MINUS_Z, -local.z);
    emit(VEHICLE_MOTION_FX_PLUS_Y, local.y);
    emit(VEHICLE_MOTION_FX_MINUS_Y, -local.y);
}

// Height counts only downwards: a vehicle below the lowest point is outside, one above the highest
// is not. A position exactly on a border is still inside.
bool tVehicleLogic::fOutsideLevelBounds(const Math::tVec3f& at, const Math::tVec3f& lo,
                                        const Math::tVec3f& hi) noexcept
{
    return at.x > hi.x || at.x < lo.x || at.z > hi.z || at.z < lo.z || at.y < lo.y;
}

void tVehicleLogic::fCollideMT(f32 frameTime)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Only noted here and worked out afresh each time; fActST acts on it. Without a level nothing
    // is out of bounds.
    mOutOfBounds = level != nullptr && fOutsideLevelBounds(fPhysicsXForm().fTranslation(),
                                                           level->fBoundsMin(), level->fBoundsMax());
    if (mScriptFlags.mDoCollisionTest)
    {
        fDoCollisionTest(frameTime);
    }
}

// The act step: perks, the table while tuning, the vehicle's own update, then the consequences of
// having left the level and the end of a parking stop.
void tVehicleLogic::fActST(f32 frameTime)
{
    tUnitLogic::fActST(frameTime);
    fCrusherEntities().clear();
    const f32 dt = fScaledFrameTime(frameTime);
    fPerkTick(dt);
    if (static_cast<bool>(VehicleDevVars::gApplyTable))
    {
        fApplyTable();
    }
    fActUpdate();
    const tEntity* owner = fOwnerEntity();
    // mDontInstaDestroyOFB exempts a vehicle, and one already destroyed is not destroyed again.
    if (mOutOfBounds && !mDontInstaDestroyOFB && !fIsDestroyed())
    {
        mOutOfBounds = false;
        // The destruction copies the unit's flag: clearing the copy alone would not hold.
        mEndTransitionAtDeath = false;
        fSetUseDefaultEndTransition(false);
        if (!mNoRespawn && owner != nullptr && owner->fHasAnyGameTag(cTagSelectable))
        {
            if (tLevelLogic* level = tLevelLogic::fCurrent())
            {
                level->fAddToTeamUnitList(0, *this);
            }
            fDestroyByLastAttacker();
        }
        else
        {
            // Other vehicles are only marked here, and the next fThinkST carries out the
            // destruction and puts the players out.
            mDestroyPending = true;
        }
    }
    if (mParkTimeLeft > 0.0f)
    {
        mParkTimeLeft -= dt;
        // Tested inside the branch for a running stop, so the path resumes once, on the step that
        // crosses zero. With 0.01 s left and a 0.016 s step the rest is -0.006, and later steps
        // skip the whole block.
        if (mParkTimeLeft <= 0.0f)
        {
            mUnitPath->fResume();
        }
    }
}

// The think step carries out pending destruction and ejection first, then runs the waits, the
// path, the displays and the battery. All of them get the scaled frame time, so they slow down or
// speed up together.
void tVehicleLogic::fThinkST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    // Handled before the ejection, which it requests, so both happen within the same step.
    if (mDestroyPending)
    {
        mDestroyPending = false;
        mEjectPending = true;
        fDestroy(true);
    }
    if (mEjectPending)
    {
        mEjectPending = false;
        if (fControllingSeatPlayer() != nullptr)
        {
            // The camera must be turned while the driver is still seated, because after the
            // ejection there is no driver to find it through.
            fAimDriverStrategyCamera();
            fEjectPlayers();
        }
    }
    fTickChargeWait(dt);
    // This warning follows the team's area and not the level's bounds, which are watched by
    // fCollideMT.
    fShowOutOfBoundsWarning(!fInsideTeamArea());
    mUnitPath->fUpdate(dt);
    fReachGoalAtRouteEnd(*mUnitPath);
    fShowWeaponCharge();
    fTickNetSmoothing(dt);
    // Runs on below zero without harm, as fBoostFraction clamps it.
    mBoostTimeLeft -= dt;
    // A selectable vehicle nobody drives, left outside its team's area without a road, goes.
    const tEntity* owner = fOwnerEntity();
    // Only the machine with authority decides. A vehicle that still has path rings is spared,
    // since its route may legitimately lead outside the area.
    if (fControllingSeatPlayer() == nullptr && fHasNetAuthority() && owner != nullptr &&
        owner->fHasAnyGameTag(cTagSelectable) && mUnitPath->fRingCount() == 0 && !mDontInstaDestroyOFB &&
        !fIsDestroyed() && !fInsideTeamArea())
    {
        fDestroy(true);
    }
    fTickBattery(dt);
    fTickExpiry(dt);
}

// Centres the driver's strategy camera on his team's side, for the moment he is put out. Without a
// level, a team orientation, a driver or such a camera on his stack, nothing happens.
void tVehicleLogic::fAimDriverStrategyCamera()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const Math::tMat3f* team = level != nullptr ? level->fTeamOrientation(static_cast<u32>(fTeam())) : nullptr;
    tPlayer* driver = fUsingPlayer();
    if (team == nullptr || driver == nullptr || fTeam() < 0)
    {
        return;
    }
    tCameraControllerStack& stack = driver->fCameraStack();
    // The topmost strategy camera is searched for, as other cameras may lie above it. A negative
    // index means the stack holds none.
    const s32 index = stack.fTopIndexOfClass(tRTSCamera::fClassId());
    tRTSCamera* camera =
        index >= 0 ? static_cast<tRTSCamera*>(stack[static_cast<u32>(index)]->fQueryDerived(tRTSCamera::fClassId()))
                   : nullptr;
    if (camera != nullptr)
    {
        camera->fCentreOn(*team);
        // The strategy view resumes where it now looks.
        camera->mReactivateFlags = static_cast<u8>(camera->mReactivateFlags | tRTSCamera::cKeepPlacement);
    }
}

// Passes the charge of the first weapon in the first bank of the first station to the local
// driver's display. Each link may be missing, so each is tested before the next is followed, and
// weapons without a charge stage are left out.
void tVehicleLogic::fShowWeaponCharge()
{
    tPlayer* player = fUsingPlayer();
    const tWeaponStation* station = fWeaponStationCount() > 0 ? fWeaponStationPtr(0) : nullptr;
    const tWeaponBank* bank = station != nullptr && station->fBankCount() > 0 ? station->fBankPtr(0) : nullptr;
    const tWeapon* weapon = bank != nullptr && bank->fWeaponCount() > 0 ? &bank->fWeapon(0) : nullptr;
    tInGameMenu* hud = player != nullptr ? player->fInGameMenu() : nullptr;
    if (weapon != nullptr && hud != nullptr && player->fIsLocalUser() && weapon->fHasChargeStage())
    {
        hud->fChargeUpdate(weapon->fCharge());
    }
}

void tVehicleLogic::fAIControlTick(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    // A vehicle whose own AI is off (a player vehicle left or parked) neither aims nor fires.
    if (!fAIDisabled() && !mUnitPath->fNetDriven() && fWeaponStationCount() > 0)
    {
        fTickAIFireDelay(dt);
        const tWeaponStation* station = fWeaponStationPtr(0);
        bool target = false;
        bool mayFire = false;
        for (u32 b = 0; station != nullptr && b < station->fBankCount(); ++b)
        {
            const tWeaponBank* bank = station->fBankPtr(b);
            // The two answers are gathered over all banks separately, so the target may come from
            // one bank and the readiness from another. The AI flag becomes 1 only when both were
            // found.
            target = target || bank->fAnyHasTarget();
            mayFire = mayFire || bank->fAnyReadyToShoot();
        }
        fAIData().fSetValue(AIFLAG_HAS_TARGET, target && mayFire ? 1 : 0, nullptr);
    }
    // Kept apart from the block above, so the fire tick also runs when the path is driven over the
    // network.
    if (!fAIDisabled())
    {
        fAIFireTick();
    }
    // A player vehicle parked for the players fires only while one of them drives it.
    const tEntity* owner = fOwnerEntity();
    if (owner != nullptr && owner->fHasAnyGameTag(cTagParkVehicle))
    {
        const bool controlled = fControllingSeatPlayer() != nullptr;
        if (!controlled)
        {
            fCancelAllWeaponFire();
        }
        for (u32 i = 0; i < fWeaponStationCount(); ++i)
        {
            // Repeated every tick, so for parked player vehicles the seats decide whether the
            // stations are enabled, whatever was set before.
            fWeaponStation(i)->fSetEnabled(controlled);
        }
    }
}

// Each seated local player works the station with his seat's number. Remote players are left out,
// since their input is not on this machine, and a free seat leaves its station without input.
void tVehicleLogic::fUserControlTick(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    for (u32 i = 0; i < mSeats.size() && i < fWeaponStationCount(); ++i)
    {
        const tPlayer* player = mSeats[i].mPlayer.fGetRawPtr();
        if (mSeats[i].mOccupied != 0 && player != nullptr && player->fIsLocalUser())
        {
            fWeaponStation(i)->fHandleInput(cSeatInputSet, dt);
        }
    }
}

// Starts a boost when the driver in seat 0 holds the button and the vehicle names a boost effect.
// The result tells whether it started.
bool tVehicleLogic::fBoost(bool force)
{
    tPlayer* driver = fSeatOccupied(0) ? fSeatPlayer(0) : nullptr;
    tEntity* owner = fOwnerEntity();
    if (driver == nullptr || owner == nullptr || mBoostEffect.fEmpty() ||
        !driver->fGameController().fButtonDown(cSeatInputSet, GAME_CONTROLS_BOOST))
    {
        return false;
    }
    fPostAudioEvent(cAudioBoost);
    fStartBoostTime();
    if (mBoostFx.fCount() > 0 || force)
    {
        mBoostFx.fResetAll();
    }
    else if (tEntity* effect =
                 tUnitServices::fGet().fSpawnEffect(mBoostEffect, *owner, owner->fGetPosition(), 1.0f))
    {
        // The first boost spawns the effect and gathers its systems in mBoostFx. Later boosts find
        // the list filled and only restart those systems, so no second effect is spawned.
        Effects::tFxSystemCollector(mBoostFx).fVisitTree(*effect);
        mBoostFx.fPauseAll(false);
    }
    return true;
}

// The share of the boost still left, from 1 down to 0. With a boost time of 1 s and 0.25 s left it
// is 0.25; a time long run out gives 0.
f32 tVehicleLogic::fBoostFraction() const noexcept
{
    const f32 time = VehicleDevVars::gBoostTime.mValue;
    return time > 0.0f ? std::clamp(mBoostTimeLeft / time, 0.0f, 1.0f) : 0.0f;
}

// Reads a name made only of digits as a number of seconds and gives -1 for everything else,
// including null, an empty name, a sign or a decimal point. The name 45 gives 4 * 10 + 5 = 45,
// while 4a gives -1.
f32 tVehicleLogic::fParkSeconds(const char* name) noexcept
{
    if (name == nullptr || *name == '\0')
    {
        return -1.0f;
    }
    f32 seconds = 0.0f;
    for (const char* c = name; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return -1.0f;
        }
        seconds = seconds * 10.0f + static_cast<f32>(*c - '0');
    }
    return seconds;
}

void tVehicleLogic::fOnDestroyed()
{
    // The destruction lets the players out at once: the driver's strategy view turns to his
    // team's side before he goes (the think step's ejection finds nobody left).
    if (fControllingSeatPlayer() != nullptr)
    {
        fAimDriverStrategyCamera();
    }
    fEjectPlayers();
    mEjectPending = true;
    // Copied at this moment, so a caller that wants another end must change the unit's own flag
    // before destroying it, as fActST does.
    mEndTransitionAtDeath = fUseDefaultEndTransition();
    mGameEffect = tScriptInstanceRef<tEventContext>();
    // Must come before fRespawn, which takes the selectable tag off this vehicle;
    // fCountVehicleLost counts only vehicles that still carry it.
    fCountVehicleLost();
    fRespawn();
    if (tCargo* cargo = fCargoIfAny())
    {
        cargo->fReleaseSpawned();
    }
    fCancelAllWeaponFire();
}

// Adds one lost vehicle to the statistics of the team, only for selectable vehicles in versus or
// single player games.
void tVehicleLogic::fCountVehicleLost()
{
    const tEntity* owner = fOwnerEntity();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (owner == nullptr || level == nullptr || !owner->fHasAnyGameTag(cTagSelectable) ||
        !(level->fGameMode().fIsVersus() || level->fGameMode().fIsSinglePlayer()))
    {
        return;
    }
    tUnitServices& services = tUnitServices::fGet();
    for (u32 player = 0; player < services.fPlayerCount(); ++player)
    {
        if (services.fPlayerTeam(static_cast<s32>(player)) == fTeam())
        {
            services.fCountStat(static_cast<s32>(player), SessionStatIds::fVehiclesLost(), 1.0f);
            // Stops at the first player of the team, so one loss counts once even when two players
            // share the team.
            return;
        }
    }
    // A team played on another machine only: its seat here.
    services.fCountSeatStat(-1, services.fTeamSeat(fTeam()), SessionStatIds::fVehiclesLost(), 1.0f);
}

// Puts a fresh vehicle at the home place of a destroyed one, empty and charging. Only selectable
// vehicles with the parking tag that are not purchased get one, and only while the level allows
// it. In the other cases mNoRespawn is set, which makes fActST take its plain destruction path.
void tVehicleLogic::fRespawn()
{
    tEntity* owner = fOwnerEntity();
    tLevelLogic* level = tLevelLogic::fCurrent();
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    if (owner == nullptr || level == nullptr || level->fOwnerEntity() == nullptr || tables == nullptr ||
        !owner->fHasAnyGameTag(cTagSelectable) || !owner->fHasAnyGameTag(cTagParkVehicle) ||
        level->mTutDisableVehicleRespawn != 0 || fPurchased())
    {
        mNoRespawn = true;
        return;
    }
    const tFilePathPtr path = tables->fPath(fUnitId(), fCountry(), tUnitTables::cEntityColumn);
    // Spawned as the waves spawn their units.
    tEntity& root = *level->fOwnerEntity();
    tEntity* entity = path.fEmpty() ? nullptr : tWaveServices::fGet().fSpawnScene(root, path);
    tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
    // Covers an empty path, a failed spawn and a scene without unit logic alike. The old vehicle
    // keeps its tags in that case, since they are moved only after this test.
    if (unit == nullptr)
    {
        mNoRespawn = true;
        return;
    }
    // The selectable tag passes from the wreck to the new vehicle, so the two do not both carry
    // it.
    owner->fRemoveGameTagsRecursive(cTagSelectable);
    entity->fAddGameTagsRecursive(cTagSelectable | cTagParkVehicle);
    if (owner->fHasAnyGameTag(cTagMinigameUnit))
    {
        // Has to be set before the charge wait starts, because fStartChargeWait looks for this tag
        // and fills a minigame's vehicle at once.
        entity->fAddGameTagsRecursive(cTagMinigameUnit);
    }
    entity->fSetName(owner->fGetNameStr());
    entity->fMoveToXForm(mHomeXForm);
    if (tVehicleLogic* vehicle = fLogicCast<tVehicleLogic>(unit))
    {
        vehicle->fSetTeam(fTeam());
        // Spawned already: its empty battery starts charging now.
        vehicle->fSetPowerLevel(0.0f);
        // Needs the power level set to zero first, as the wait is sized by what is missing; from
        // zero it lasts the whole charge time.
        vehicle->fStartChargeWait();
    }
}
} // namespace Gav
