/*
 * Carries a vehicle from spawn to deletion and answers the events it hears in between. Spawning
 * fills the seats, turrets and riders from the entity's children, and the later steps work on
 * those lists until deletion empties them. A waypoint passes through two stages:
 * fOnWaypointReached handles cargo, prompts and parking, then sends an event through the entity,
 * and fHandleLogicEvent gives the weapon orders. The cargo, path and flag functions are also bound
 * for scripts at the end.
 */
#include "game/vehicle/tVehicleLogic.hpp"

#include "game/level/services/tLevelServices.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/tCharacterVehicleTransitionGoal.hpp"
#include "game/vehicle/tVehicleGoals.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace VehicleDevVars
{
tDevVarFloat gEnterDist("Gameplay_Vehicle_EnterDist", 1.5f);
tDevVarFloat gAudioRPMLerp("Gameplay_Vehicle_Audio_RPMLerp", 0.2f);
tDevVarFloat gAudioDriveLerp("Gameplay_Vehicle_Audio_DriveLerp", 0.2f);
} // namespace VehicleDevVars

const tLogicClassToken tVehicleLogic::cClassToken{"tVehicleLogic"};

// The path is made here and released in the destructor, not in fOnDelete, so fPath() can
// dereference it without a check for the whole life of the logic.
tVehicleLogic::tVehicleLogic() : mUnitPath(new tUnitPath())
{
    mAnimatable.fSetOwnerLogic(this);
    // A driver looks two points ahead: its aim point rounds a corner along the segment after it
    // rather than running on past the corner.
    mUnitPath->fSetLookAhead(2);
    // LOGIC_TYPE_VEHICLE, which the entity carries from the unit's spawn on.
    fSetLogicType(2);
}

// The unit's step gets the raw frame time, while the tint and the vehicle's own animation get the
// scaled one. Passing the scaled time to all three would change what the unit's step receives.
void tVehicleLogic::fAnimateMT(f32 frameTime)
{
    tUnitLogic::fAnimateMT(frameTime);
    const f32 dt = fScaledFrameTime(frameTime);
    // The tint layers (damage flash, selection, the cursor's pulse, the fades) reach the
    // vehicle's renderables every frame, as a soldier's and a turret's do.
    fUpdateTint(dt);
    mAnimatable.fAnimate(dt);
}

// Asks weapon 0 of each bank in order and stops at the first whose target still has an entity. A
// bank that is null, empty or without a target is passed over. When the result is false, the
// output position is left as the caller set it.
bool tVehicleLogic::fStationTargetPosition(Math::tVec3f& at) const
{
    const tWeaponStation* const station = fWeaponStationCount() > 0 ? fWeaponStationPtr(0) : nullptr;
    if (station == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < station->fBankCount(); ++i)
    {
        const tWeaponBank* const bank = station->fBankPtr(i);
        const tLogic* const target =
            bank != nullptr && bank->fWeaponCount() > 0 ? bank->fWeapon(0).fCurrentTarget() : nullptr;
        if (target != nullptr && target->fOwnerEntity() != nullptr)
        {
            at = target->fOwnerEntity()->fGetPosition();
            return true;
        }
    }
    return false;
}

tVehicleLogic::~tVehicleLogic()
{
    mUnitPath.fRelease();
}

// Without unit tables the answer is 0, the same as for a missing cell, so a caller cannot tell a
// missing value from a real 0.
f32 tVehicleLogic::fUnitTableCell(const tStringPtr& table, s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fFloat(fUnitId(), table, column) : 0.0f;
}

// Walks the whole tree below the entity depth first, going into children that are not turrets as
// well. A turret mounted on another turret therefore gets this vehicle as its hit-point parent,
// not the turret above it.
void tVehicleLogic::fAdoptTurretChildren(tEntity& entity)
{
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        tEntity* child = entity.fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        tUnitLogic* turret = tUnitLogic::fFromEntity(child);
        if (turret != nullptr && (turret->fIsTurret() || turret->fIsMobileTurret()))
        {
            turret->fSetTeam(fTeam());
            turret->fSetCountry(fCountry());
            turret->fSetUnitID(fUnitId());
            child->fSetEnumValue(cEnumLinkedHitPoints, LINKED_HITPOINTS_TRANSFER);
            turret->fSetHitPointParent(this);
        }
        fAdoptTurretChildren(*child);
    }
}

tVehicleLogic* tVehicleLogic::fFromEntityOrAncestor(tEntity* entity) noexcept
{
    for (; entity != nullptr; entity = entity->fParent())
    {
        if (tVehicleLogic* vehicle = fFromEntity(entity))
        {
            return vehicle;
        }
    }
    return nullptr;
}

// The order matters here. The home matrix must be stored before fSetupNetSync, whose interpolator
// starts from it, and fGatherChildren must have filled the seats before the door joints are made
// from them.
void tVehicleLogic::fOnSpawn()
{
    tUnitLogic::fOnSpawn();
    mUnitPath->fSetOwnerEntity(fOwnerEntity());
    fBuildTurrets();
    // Replaces whatever seats there were with two blank ones. In extra mode the list stays as it
    // is, and fGatherChildren can still grow it.
    if (fLastExtraMode() == 0)
    {
        mSeats.assign(2, tVehicleSeat());
    }
    tEntity* owner = fOwnerEntity();
    // Without an entity there are no children to read and no place to call home, so the spawn ends
    // with the path, the turret records and the seats set up.
    if (owner == nullptr)
    {
        return;
    }
    mHomeXForm = owner->fGetMatrix();
    // Looks only: the subjective generator, which the peers need not share.
    {
        tRandom& looks = tRandom::fSubjectiveRand();
        // The three draws are separate statements because C++ leaves the order in which arguments
        // are evaluated open. Drawn inside the constructor call, the colours could come out in
        // another order.
        const f32 first = looks.fFloatZeroToOne();
        const f32 second = looks.fFloatZeroToOne();
        const f32 third = looks.fFloatZeroToOne();
        mDebugColour = Math::tVec4f(third, second, first, 0.75f);
    }
    fSetUseDefaultEndTransition(true);
    if (owner->fHasAnyGameTag(cTagSelectable))
    {
        fEnableRTSCursorPulse();
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fRegisterControllableUnit(owner);
        }
    }
    if (owner->fHasAnyGameTag(cTagParkVehicle))
    {
        tLevelServices::fGet().fTrackParkedVehicle(*owner);
    }
    fAdoptTurretChildren(*owner);
    fGatherChildren();
    fGatherRiders();
    fSetupNetSync();
    // A seat with only one of the two children gets no joint, so users of mDoorJoint must allow
    // for null.
    for (tVehicleSeat& seat : mSeats)
    {
        if (seat.mDoor && seat.mDoorHinge)
        {
            seat.mDoorJoint = Ekr::tRefCounterPtr<Physics::tOneWayHinge>(new Physics::tOneWayHinge(
                seat.mDoorHinge->fParentRelativeXForm(), seat.mDoor->fParentRelativeXForm()));
            // The hinge swings from how its point moves: it starts where the hinge stands.
            seat.mDoorJoint->mLastPosition = seat.mDoorHinge->fGetPosition();
        }
    }
    // An empty battery (a respawned player vehicle's) charges first.
    if (fPowerLevel() == 0.0f)
    {
        fStartChargeWait();
    }
    // An index of -1 marks a vehicle that does not turn in facing steps; its weapons are not aimed
    // here.
    if (fFacingIndex() != -1)
    {
        fAimWeaponsForward(true);
    }
}

// The stop sounds are posted while the engine's audio source still exists, and the controllable
// unit is unregistered while fOwnerEntity() can still name it. The unit's own deletion therefore
// runs last.
void tVehicleLogic::fOnDelete()
{
    // The engine falls silent with the vehicle.
    fPostAudioEvent(cAudioEngineStop);
    fPostEngineAudio(cAudioExhaustStop);
    for (Effects::tFxSystemList& list : mMotionFx)
    {
        list.fReleaseAll();
    }
    mBoostFx.fReleaseAll();
    mEngineAudio.fRelease();
    // Seats, turrets and riders hold counted references to child entities, and clearing the lists
    // keeps this logic from holding those children alive.
    mSeats.clear();
    mTurrets.clear();
    mRiders.clear();
    fCrusherEntities().clear();
    mNetSync.fRelease();
    // The timers hang below the entity, which deletes them with itself.
    mChargeTimer.fRelease();
    mExpiryTimer.fRelease();
    mGameEffect = tScriptInstanceRef<tEventContext>();
    mAnimatable.fOnDelete();
    // The path object itself lives on until the destructor; here it just loses its link to the
    // entity.
    mUnitPath->fSetOwnerEntity(nullptr);
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fUnregisterControllableUnit(fOwnerEntity());
    }
    tUnitLogic::fOnDelete();
}

// A null player gives -1. Without that test null would match the first empty seat, whose player
// pointer is null too.
s32 tVehicleLogic::fSeatOfPlayer(const tPlayer* player) const noexcept
{
    for (u32 i = 0; i < mSeats.size(); ++i)
    {
        if (player != nullptr && mSeats[i].mPlayer.fGetRawPtr() == player)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 tVehicleLogic::fNearestFreeSeat(const Math::tVec3f& point) const noexcept
{
    s32 nearest = -1;
    // Distances are compared squared, which saves the root. With the default 1.5 the limit starts
    // at 2.25: an enter point 1.2 away gives 1.44 and wins, a later one also at 1.44 does not
    // replace it, and one exactly 1.5 away is out of reach because the test is strict.
    f32 best = VehicleDevVars::gEnterDist.mValue * VehicleDevVars::gEnterDist.mValue;
    for (u32 i = 0; i < mSeats.size(); ++i)
    {
        const tVehicleSeat& seat = mSeats[i];
        if (seat.mOccupied != 0 || !seat.mEnterPoint)
        {
            continue;
        }
        const f32 d = (seat.mEnterPoint->fGetPosition() - point).fLengthSquared();
        if (d < best)
        {
            best = d;
            nearest = static_cast<s32>(i);
        }
    }
    return nearest;
}

// Writes just the record of seat 0, making the seat if there is none. It sends no user-control
// event and hands out no weapons. Freeing the seat also clears the player, whatever player was
// passed.
void tVehicleLogic::fSetDriver(tPlayer* player, bool occupied)
{
    if (mSeats.empty())
    {
        mSeats.resize(1);
    }
    mSeats[0].mOccupied = occupied ? 1 : 0;
    mSeats[0].mPlayer = occupied ? tPlayerPtr(player) : tPlayerPtr();
}

void tVehicleLogic::fTriggerFocalPrompt()
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    if (mFocalPromptDone || tables == nullptr)
    {
        return;
    }
    const tStringPtr item = tables->fString(fUnitId(), fCountry(), tWaveSpawn::cFocusColumn);
    if (!item.fEmpty())
    {
        // Set only once an item is found, so a call made while the tables are missing does not use
        // up the prompt. It is set before the call, so a nested trigger would return at once.
        mFocalPromptDone = true;
        tUnitServices::fGet().fFocusTarget(*this, item);
    }
}

bool tVehicleLogic::fOnWaypointReached(tPathEntity* point, tPathContext* context)
{
    // Only the latest point is remembered, so a route A, B, A handles A twice, while A, A handles
    // it once. The member starts as null, so a null point reported before any real one also counts
    // as a repeat and answers true.
    if (point == mLastWaypoint)
    {
        return true;
    }
    mLastWaypoint = point;
    tEntity* owner = fOwnerEntity();
    if (point != nullptr)
    {
        fDropCargoAtPoint(*point);
        if (point->fHasAnyGameTag(cTagFocalPrompt))
        {
            fTriggerFocalPrompt();
        }
        // While a wait is still running, another parking point neither restarts it nor moves the
        // home.
        if (point->fHasAnyGameTag(cTagParkVehicle) && mParkTimeLeft <= 0.0f && owner != nullptr)
        {
            // A player vehicle parks for the players: its own AI stops.
            if (owner->fHasAnyGameTag(cTagSelectable))
            {
                fSetAIDisabled(true);
            }
            // fRespawn brings a player vehicle back at this matrix, so from here on it returns to
            // the parking place instead of its spawn point.
            mHomeXForm = owner->fGetMatrix();
            // A point named "12" gives 12.0 and the vehicle waits that long; one named "Gate"
            // gives -1, so both the sequence and the path are cleared. The path is told to wait in
            // either case.
            const f32 seconds = fParkSeconds(point->fGetNameStr().fCStr());
            if (seconds < 0.0f)
            {
                mUnitPath->fClearPathSequence();
                mUnitPath->fClearPath();
            }
            else
            {
                mParkTimeLeft = seconds;
            }
            mUnitPath->fWait();
        }
    }
    return owner != nullptr && owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_WAYPOINT_REACHED, context));
}

// Cases that break go on to the unit's handler at the end; cases that return decide the answer
// here. A new case has to choose one of the two, or the unit misses the event.
bool tVehicleLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    // Recorded ahead of the switch, because several cases return before its end.
    if (mNetSync)
    {
        mNetSync->fRecordEvent(event.mId);
    }
    switch (event.mId)
    {
        case GAME_EVENT_WAYPOINT_REACHED:
            if (const tPathContext* context = event.fContextAs<tPathContext>())
            {
                if (const tEntity* point = context->fWaypoint())
                {
                    fApplyWaypointWeaponOrders(*point);
                    static const tStringPtr cBossSmash("BossSmash");
                    tEntity* owner = fOwnerEntity();
                    if (owner != nullptr && point->fGetNameStr() == cBossSmash)
                    {
                        // This goes through the entity and is handled completely before the
                        // waypoint event itself reaches the unit's handler.
                        owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_DO_SPECIAL_MOVE));
                    }
                }
            }
            break;
        case GAME_EVENT_UNIT_DESTROYED:
            fOnDestroyed();
            break;
        case GAME_EVENT_GAME_EFFECT:
        {
            // The unit handles the effect first. The stored effect then changes only for a context
            // that is present and different, so an event without one keeps the earlier effect.
            tUnitLogic::fHandleLogicEvent(event);
            if (event.mContext.fNative() != nullptr && event.mContext.fNative() != mGameEffect.fNative())
            {
                mGameEffect = event.mContext;
            }
            return true;
        }
        case GAME_EVENT_REACHED_GOAL_BOX:
            // Both calls are virtual, so a subclass sees the shutdown switched on and then off
            // again.
            fShutDown(true);
            fShutDown(false);
            break;
        // The vehicle stands in for its user-control goal: alive, it lets a player in.
        case GAME_EVENT_USER_CONTROL_BEGIN:
            // This answer decides whether a player may take the seat, and the event does not go on
            // to the unit. At 0 hit points the vehicle refuses.
            return fHitPoints() > 0.0f;
        case tCargo::GAME_EVENT_CARGO_DROP_READY:
            if (tCargo* cargo = fCargoIfAny())
            {
                cargo->fSetDroppingEnabled(true);
            }
            return true;
        default:
            break;
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

// Null means there is nothing to stop: the vehicle has no cargo, or its current cargo does not ask
// for a halt. Both script calls below then do nothing.
tUnitPath* tVehicleLogic::fPathForCargoStop() noexcept
{
    const tCargo* cargo = fCargoIfAny();
    return cargo != nullptr && cargo->fCurrentCargo().mStopCarrier != 0 ? fUnitPath() : nullptr;
}

void tVehicleLogic::fStopToDropCargo()
{
    if (tUnitPath* path = fPathForCargoStop())
    {
        // Advancing while the path waits means that the later resume heads for the next point, not
        // back to the one where the cargo was dropped.
        path->fWait();
        path->fAdvanceWaypoint();
    }
}

void tVehicleLogic::fResumeFromDropCargo()
{
    if (tUnitPath* path = fPathForCargoStop())
    {
        path->fResume();
    }
}

void tVehicleLogic::fReachGoalAtRouteEnd(const tUnitPath& path)
{
    // The goal box is tested last, and only for a path in stop mode with no sequence index left.
    // The fReachedGoal() test keeps a vehicle resting in the zone from reaching the goal again on
    // every call.
    if (path.fSequenceIndex() < 0 && path.fPathMode() == tUnitPath::PATH_MODE_STOP && !fReachedGoal() &&
        fGoalBoxCheck())
    {
        fReachedEnemyGoal();
    }
}

// The flag is stored even when there is no entity or start point to move to. Switching it off
// leaves the vehicle where it stands.
void tVehicleLogic::fSetLockedToPathStart(bool on)
{
    mLockedToPathStart = on;
    tEntity* owner = fOwnerEntity();
    const tPathEntity* start = mUnitPath->fPathStart();
    if (on && owner != nullptr && start != nullptr)
    {
        owner->fMoveToXForm(start->fGetMatrix());
    }
}

namespace
{
// The member pointer is a template argument, so each flag gets its own plain function that can be
// bound as a property without any extra data.
template <bool tVehicleLogic::tScriptFlags::*cFlag>
bool fGetFlag(tVehicleLogic& vehicle)
{
    return vehicle.fScriptFlags().*cFlag;
}

template <bool tVehicleLogic::tScriptFlags::*cFlag>
void fSetFlag(tVehicleLogic& vehicle, bool on)
{
    vehicle.fScriptFlags().*cFlag = on;
}

tScriptObject fDoorHingeScript(tVehicleLogic& vehicle, s32 seat)
{
    Physics::tOneWayHinge* joint = vehicle.fDoorHinge(seat);
    return joint != nullptr ? fMakeCountedScriptInstance(fCurrentScriptVm(), joint) : tScriptObject();
}

// fTryToUse has an overload for a player index and one for a pointer; this wrapper picks the
// pointer form and answers false when a script passes null.
bool fTryToUseScript(tVehicleLogic& vehicle, tPlayer* player)
{
    return player != nullptr && vehicle.fTryToUse(player);
}
bool fGetDontInstaDestroyOFB(tVehicleLogic& vehicle)
{
    return vehicle.fDontInstaDestroyOFB();
}
bool fGetSlaveLinkTurretChildren(tVehicleLogic& vehicle)
{
    return vehicle.fSlaveLinkTurrentChildren();
}
tStringPtr fGetBoostEffect(tVehicleLogic& vehicle)
{
    return vehicle.fBoostEffect();
}
bool fGetLockedToPathStart(tVehicleLogic& vehicle)
{
    return vehicle.fLockedToPathStart();
}
} // namespace

void tVehicleLogic::fExportScriptInterface(tScriptVm& vm)
{
    using tFlags = tScriptFlags;
    // The quoted names are what scripts look up, so they must keep their spelling,
    // "SlaveLinkTurrentChildren" included, even if the C++ names change. LockedToPathStart is
    // bound to its real setter because assigning it has to move the vehicle, whereas the fSetFlag
    // properties just store a value.
    vm.fRootTable().fBind(
        "VehicleLogic",
        tScriptDerivedClass<tVehicleLogic, tUnitLogic, tScriptNoConstructor<tVehicleLogic>>(vm.fVm())
            .fProp("BoostEffect", &fGetBoostEffect, &tVehicleLogic::fSetBoostEffect)
            .fFunc("TryToUse", &fTryToUseScript)
            .fFunc("Startup", &tVehicleLogic::fStartup)
            .fFunc("ShutDown", &tVehicleLogic::fShutDown)
            .fFunc("StopToDropCargo", &tVehicleLogic::fStopToDropCargo)
            .fFunc("ResumeFromDropCargo", &tVehicleLogic::fResumeFromDropCargo)
            .fFunc("HandleWeaponAction", &tUnitLogic::fHandleWeaponAction)
            .fFunc("SetWeaponTargetIndex", &tUnitLogic::fSetWeaponTargetIndex)
            .fFunc("StartSpecialMove", &tVehicleLogic::fStartSpecialMove)
            .fFunc("StopSpecialMove", &tVehicleLogic::fStopSpecialMove)
            .fFunc("DoorHinge", &fDoorHingeScript)
            .fFunc("ApplyMotionStateToTurrets", &tVehicleLogic::fApplyMotionStateToTurrets)
            .fFunc("ApplyMotionStateToSoldiers", &tVehicleLogic::fApplyMotionStateToSoldiers)
            .fProp("DoCollisionTest", &fGetFlag<&tFlags::mDoCollisionTest>,
                   &fSetFlag<&tFlags::mDoCollisionTest>)
            .fProp("AICheckForCollisions", &fGetFlag<&tFlags::mAICheckForCollisions>,
                   &fSetFlag<&tFlags::mAICheckForCollisions>)
            .fProp("LockedToPathStart", &fGetLockedToPathStart, &tVehicleLogic::fSetLockedToPathStart)
            .fProp("HasDoneSpecialEntrance", &fGetFlag<&tFlags::mHasDoneSpecialEntrance>,
                   &fSetFlag<&tFlags::mHasDoneSpecialEntrance>)
            .fProp("DontInstaDestroyOFB", &fGetDontInstaDestroyOFB, &tVehicleLogic::fSetDontInstaDestroyOFB)
            .fProp("SlaveLinkTurrentChildren", &fGetSlaveLinkTurretChildren,
                   &tVehicleLogic::fSetSlaveLinkTurretChildren));
    VehicleGoals::fExportScriptInterface(vm);
    tCharacterVehicleTransitionGoal::fExportScriptInterface(vm);
}

} // namespace Gav
