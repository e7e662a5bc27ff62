#pragma once

// The vehicle logic as far as turrets and the road need it: a unit with seats, each seat an
// entity and the weapons it controls, the flag that makes its child turrets follow the one a
// player drives, and a carrier's handling of the path points it reaches (cargo drops, weapon
// orders, stops while it drops), and the riders that sway on it (the passenger logic, also the
// crew seat of a turret, is in tVehiclePassengerLogic).

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tFxSystemList.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/input/tGamepadRumble.hpp"
#include "engine/scene/vehicles/tContact.hpp"
#include "engine/scene/vehicles/tOneWayHinge.hpp"
#include "game/camera/tUnitCameraState.hpp"
#include "game/hud/world/tHoverTimer.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/tVehiclePassengerLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/net/tUnitNetSync.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Gav
{
namespace VehicleDevVars
{
// The radius around an enter point within which a player can take the seat.
extern Ekr::tDevVarFloat gEnterDist;
// The rates per 1/30 s at which the engine's sound parameters follow the RPM and the load.
extern Ekr::tDevVarFloat gAudioRPMLerp;
extern Ekr::tDevVarFloat gAudioDriveLerp;
// Seconds of boost.
extern Ekr::tDevVarFloat gBoostTime;
// The speed from which the vehicle's crusher volumes crush what they meet.
extern Ekr::tDevVarFloat gMinCrushVelocity;
// The spread of the velocities riders are thrown off with: sideways and lengthwise, upwards.
extern Ekr::tDevVarFloat gPassengersEjectHorz;
extern Ekr::tDevVarFloat gPassengersEjectVert;
} // namespace VehicleDevVars

class tWeaponUI;

using tSeatEntityRef = Ekr::tRefCounterPtr<Ekr::tEntity>;

struct tVehicleSeat
{
    // The entity the seat's weapons sit on, and those weapons.
    Ekr::tEntityWeakPtr mEntity;
    std::vector<tWeaponPtr> mWeapons;
    // The vehicle's children named for the seat by their EXTRA_SEAT_INDEX value.
    tSeatEntityRef mEnterPoint;
    tSeatEntityRef mSeatPoint;
    tSeatEntityRef mDoor;
    tSeatEntityRef mDoorHinge;
    // Made at spawn for a seat with both a door and a hinge; swings the door.
    Ekr::tRefCounterPtr<Ekr::Physics::tOneWayHinge> mDoorJoint;
    Ekr::u32 mOccupied = 0;
    tPlayerPtr mPlayer;
    // The door swings open or shut for a character climbing in or out.
    Ekr::u8 mDoorOpening = 0;
    Ekr::u8 mDoorClosing = 0;
};

// A turret entity that carries weapons of the vehicle, and how far it has turned.
struct tVehicleTurret
{
    tSeatEntityRef mTurretEntity;
    std::vector<tWeaponPtr> mWeapons;
    // The entity's parent-relative matrix when the record was made.
    Ekr::Math::tMat3f mRestXForm = Ekr::Math::tMat3f::cIdentity;
    Ekr::f32 mYaw = 0.0f;
    Ekr::f32 mYawSpeed = 0.0f;
    Ekr::f32 mYawAcceleration = 2.0f;
    // 0..1: how far the applied yaw follows the target instead of the sprung yaw.
    Ekr::f32 mAimBlend = 0.0f;
    Ekr::f32 mTargetYaw = 0.0f;
    Ekr::f32 mAppliedYaw = 0.0f;

    // One frame towards the target yaw: the sprung yaw is first brought within pi of the target
    // by whole turns, then approaches it at Gameplay_Vehicle_TurretAcc; the blend moves 0.2 of
    // its gap towards the aim flag, and the applied yaw lies that far from the sprung yaw
    // towards the target.
    void fStepYaw(bool aiming, Ekr::f32 frameTime) noexcept;
    // Whether the record is the one of that entity (a new record's is none).
    bool fIsFor(const Ekr::tEntity* entity) const noexcept { return mTurretEntity.fGetRawPtr() == entity; }
};
using tVehicleTurretMount = tVehicleTurret;

class tVehicleLogic : public tDerivedLogic<tVehicleLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // Every vehicle owns its unit path.
    tVehicleLogic();
    ~tVehicleLogic() override;
    tUnitPath* fUnitPath() override { return mUnitPath.fGetRawPtr(); }
    // The path, which the movement code steers by (also from its const reads).
    tUnitPath& fPath() const noexcept { return *mUnitPath; }
    // The cell of the unit's row in the named table of the unit tables; 0 when missing.
    Ekr::f32 fUnitTableCell(const Ekr::tStringPtr& table, Ekr::s32 column) const;

    // The vehicle of the entity or of its first ancestor that carries one.
    static tVehicleLogic* fFromEntityOrAncestor(Ekr::tEntity* entity) noexcept;

    static constexpr Ekr::u32 GAME_EVENT_WAYPOINT_REACHED = 10;
    static constexpr Ekr::u32 GAME_EVENT_DO_SPECIAL_MOVE = 40;

    // A point reached twice in a row is handled once. A FLAG_DROP_CARGO point drops the cargo
    // of its index and becomes the drop's trigger point; the entity then hears
    // GAME_EVENT_WAYPOINT_REACHED, whose answer is the result.
    bool fOnWaypointReached(Ekr::tPathEntity* point, tPathContext* context) override;
    // GAME_EVENT_WAYPOINT_REACHED gives the point's weapon orders (and a point named "BossSmash"
    // sends the entity GAME_EVENT_DO_SPECIAL_MOVE); GAME_EVENT_CARGO_DROP_READY lets the cargo
    // drop.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    // Script "StopToDropCargo" and "ResumeFromDropCargo", for a cargo that stops its carrier:
    // the path waits and moves on to its next point, or resumes.
    void fStopToDropCargo();
    void fResumeFromDropCargo();

    // A vehicle whose route ended inside an enemy goal box's zone reaches that goal.
    void fReachGoalAtRouteEnd(const tUnitPath& path);

    static constexpr Ekr::s32 cEnumExtraSeatIndex = 31;
    // Seat numbers a child may name: 0 to 63.
    static constexpr Ekr::u32 cMaxSeats = 64;
    // Sets up the seats: exactly two default seats (unless the last "ExtraMode" set is on), then
    // the direct children named "enterPoint", "seatPoint", "door" and "doorHinge" fill their
    // seat's field (a seat index past the last grows the seats; a child without an index is
    // passed over).
    void fOnSpawn() override;
    // Lets go of the seats.
    void fOnDelete() override;
    // The vehicle's own animation (doors, special moves, engine start key frames): its key-frame
    // events come to the vehicle, and the animate step advances it by the scaled frame time.
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    void fOnAnimatableReady() override { mAnimatable.fAddEventReceiver(this); }
    void fAnimateMT(Ekr::f32 frameTime) override;

    std::vector<tVehicleSeat>& fSeats() noexcept { return mSeats; }
    // Seat i's occupied flag; false out of range.
    bool fSeatOccupied(Ekr::u32 i) const noexcept { return i < mSeats.size() && mSeats[i].mOccupied != 0; }
    // Seat i's player; null out of range.
    tPlayer* fSeatPlayer(Ekr::u32 i) const noexcept
    {
        return i < mSeats.size() ? mSeats[i].mPlayer.fGetRawPtr() : nullptr;
    }
    // The player in seat 0, null when it is empty or missing.
    tPlayer* fUsingPlayer() const noexcept { return fSeatOccupied(0) ? fSeatPlayer(0) : nullptr; }
    // The seat of the player, -1 when none.
    Ekr::s32 fSeatOfPlayer(const tPlayer* player) const noexcept;
    // The free seat whose enter point is nearest the point, within the enter distance; a seat
    // without an enter point is passed over, equal distances keep the lower index; -1 none.
    Ekr::s32 fNearestFreeSeat(const Ekr::Math::tVec3f& point) const noexcept;
    // The team's vehicle (then aircraft) with a free seat in reach of the point: the last one
    // in the level's lists that offers one, not the nearest; null (seat -1) when none does.
    static Ekr::tEntity* fFindSeat(Ekr::s32 team, const Ekr::Math::tVec3f& point, Ekr::s32& seat);
    // The door of a seat a character climbs through: opening speeds it up by the door
    // acceleration until 0.05 short of its full swing, closing slows it back until it is within
    // 0.05 of shut, where it latches.
    static void fUpdateSeatDoor(tVehicleSeat& seat, Ekr::f32 dt);
    // Seat 0 taken by the player, or freed.
    void fSetDriver(tPlayer* player, bool occupied);

    static constexpr Ekr::u32 GAME_EVENT_USER_CONTROL_BEGIN = 4;
    static constexpr Ekr::u32 GAME_EVENT_USER_CONTROL_END = 5;
    // Seats taken and left by players. A vehicle with hit points and a free driver's seat can
    // be entered; a player using it takes the first free seat whose user-control begin the
    // entity accepts, the vehicle takes his team, its path stops and it becomes his current
    // unit. The driver gets the weapon stations of the seats (the gunner station 1); the lowest
    // occupied seat's player controls the vehicle. When the driver leaves, the gunner moves up.
    bool fCanEnter(bool ignoreChargeWait) const noexcept;
    // Usable from the hover panel while it can be entered now.
    bool fCanUse() const override { return fCanEnter(false); }
    // Told when a player takes a seat (after the seat is his) and as he leaves it (before it is
    // freed); nothing here.
    virtual void fOnUserControlBegin(tPlayer& /*player*/, Ekr::u32 /*seat*/) {}
    virtual void fOnUserControlEnd(tPlayer& /*player*/) {}
    // The vehicle's radial menu for the player: the application's menu script set up
    // ("DefaultSetup" with the vehicle and the player); null when the player could not get in.
    void fCreateRadialMenu(Gui::tRadialMenuPtr& out, tPlayer& player);
    // Where the current target of the first bank of weapon station 0 with one stands (the bank's
    // first weapon's target); false when no bank has a target.
    bool fStationTargetPosition(Ekr::Math::tVec3f& at) const;
    // The unit's forms by player index (a player's lock into a unit, a unit camera's exit): the
    // session's player of that index takes or leaves a seat as below; none, nothing (false).
    bool fTryToUse(Ekr::s32 player) override;
    bool fEndUse(Ekr::s32 player) override;
    bool fTryToUse(tPlayer* player);
    bool fEnterSeat(tPlayer& player, Ekr::u32 seat);
    // The player leaves his seat: true when nobody controls the vehicle any more.
    bool fEndUse(tPlayer& player);
    void fMoveSeat(Ekr::u32 from, Ekr::u32 to);
    // Every seated player leaves (the entity hears the user-control end for each).
    void fEjectPlayers();

    // The battery (the unit's power level) and the two countdowns above the vehicle. A charge
    // wait fills the battery over the row's charge time (column 34) times what it lacks, behind
    // a "Vehicle_Wait" countdown while which only a remote player may get in; without a charge
    // time the battery is full at once. It starts at spawn with an empty battery, or when asked
    // of a vehicle nobody drives, that is not charging and whose battery is below 0.99. A live
    // vehicle its driver leaves counts down "Vehicle_Expires" (Gameplay_Vehicle_ExpireTime) and
    // is destroyed when it runs out, unless a player takes a seat or a charge wait starts first.
    void fStartChargeWait();
    bool fTryStartCharging();
    bool fHasChargeTimer() const noexcept { return static_cast<bool>(mChargeTimer); }
    // A vehicle waiting for its battery cannot be selected.
    bool fSelectionEnabled() const noexcept override { return fEnableSelection() && !fHasChargeTimer(); }
    const Gui::tHoverTimer* fChargeTimer() const noexcept { return mChargeTimer.fGetRawPtr(); }
    const Gui::tHoverTimer* fExpiryTimer() const noexcept { return mExpiryTimer.fGetRawPtr(); }
    // A vehicle that must not be destroyed for leaving its play area never expires either.
    void fSetDontInstaDestroyOFB(bool on) noexcept { mDontInstaDestroyOFB = on; }
    // The think step's two timers: the charge wait comes before the path's update, the expiry
    // after it.
    void fTickChargeWait(Ekr::f32 frameTime);
    void fTickExpiry(Ekr::f32 frameTime);
    // While a player drives, the battery drains over the row's drain time (column 33; none
    // without it). Where that player plays, a battery run below 0 fires the tutorial event of
    // a destroyed unit and destroys the vehicle, its battery back at 1.0.
    void fTickBattery(Ekr::f32 frameTime);
    // The level holds its vehicles (its tutorial keeps them from the players): batteries do not
    // drain and the wait for a player does not end.
    static bool fLevelHoldsVehicles() noexcept;
    // With Gameplay_Vehicle_ShowStats on (or the second switch given), while a player drives and
    // station 0 has a weapon HUD: its "SetVehicleStats" gauges. The HUD shown, else null.
    tWeaponUI* fShowVehicleStats(Ekr::f32 speed, Ekr::f32 engine, Ekr::f32 load, bool alsoWhen = false);
    // The driver's out-of-bounds indicator: shown or hidden when that differs from what it
    // shows (never shown for an aircraft while Gameplay_Vehicle_OutOfBounds_UnitTypeAirDisabled
    // is on). The think step shows it while the vehicle is outside its team's play area; a
    // player leaving the vehicle has his hidden.
    void fShowOutOfBoundsWarning(bool show);
    bool fOutOfBoundsWarningShown() const noexcept { return mOutOfBoundsShown; }
    // Rumbles: a description's intensity holds for its duration and then fades at the rate, the
    // balance its share of the right motor. A battery run out rumbles the driver's pad
    // (Gameplay_EmptyBattery_VehicleRumbleIntensity for ..._Duration, fade 1, balance 0.5);
    // fRumbleSeated rumbles the pad of every seated player with one.
    static Ekr::tRumbleEvent fRumbleOf(Ekr::f32 intensity, Ekr::f32 duration, Ekr::f32 fade,
                                       Ekr::f32 balance) noexcept;
    static void fRumble(const tPlayer& player, const Ekr::tRumbleEvent& rumble);
    void fRumbleSeated(const Ekr::tRumbleEvent& rumble);

    // Turrets. At spawn every weapon of the stations that sits on a turret entity joins that
    // entity's record; every move step turns each turret about its up axis towards the aim of
    // its last weapon that wants to aim (under user control, firing, or holding a target it
    // wants to fire at), or back to rest when none does. Under user control with
    // Gameplay_Vehicle_TurretSrc on, the driver's camera view gives the aim, kept within half
    // the row's turret arc (column 30, degrees; 0 leaves it free) of the vehicle's forward axis.
    void fBuildTurrets();
    void fAimTurrets(Ekr::f32 frameTime);
    std::vector<tVehicleTurret>& fTurrets() noexcept { return mTurrets; }
    // Script "ApplyMotionStateToTurrets": each turret entity whose logic animates runs the
    // motion state with {"Weapon": the turret's first weapon}.
    void fApplyMotionStateToTurrets(const Ekr::tStringPtr& state);
    // When a player leaves a seat: each sprung yaw takes the applied one, at rest.
    void fResetTurretYaws() noexcept;
    // The row's turret arc in radians; 0 without the column.
    Ekr::f32 fTurretArc() const;
    // The horizontal direction of the view, kept within half the arc of the flattened forward
    // axis (turned about the up axis towards the view); the view unchanged for an arc of 0.
    static Ekr::Math::tVec3f fClampToArc(const Ekr::Math::tVec3f& view, const Ekr::Math::tVec3f& forward,
                                         Ekr::f32 arc) noexcept;
    // Every weapon of every bank of every station faces the vehicle's forward (z) axis: with
    // the impact point, as the axis of an aim cone the turret arc wide; without, the cone's axis
    // alone turns. A vehicle that turns in facing steps runs it with the impact point at the end
    // of its spawn and without in every co-render step.
    void fAimWeaponsForward(bool useImpactPoint);
    // The unit's co-render step, then the weapons along the forward axis while the vehicle
    // turns in facing steps.
    void fCoRenderMT(Ekr::f32 frameTime) override;

    // Doors: each seat with both a door and a hinge child gets a hinge joint at spawn (from the
    // two children's matrices in the vehicle's space); every move step, after the turrets,
    // swings it by the vehicle's motion at the hinge and puts the door where it hangs.
    void fStepDoors(Ekr::f32 frameTime);
    // Seat i's door joint, null out of range or without one (script "DoorHinge").
    Ekr::Physics::tOneWayHinge* fDoorHinge(Ekr::s32 i) const noexcept;
    // The body's velocity at a world point; still for a vehicle without a body of its own.
    virtual Ekr::Math::tVec3f fVelocityAtPoint(const Ekr::Math::tVec3f&) const
    {
        return Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    }

    // The move step every vehicle runs after its own: the turrets, then the doors; the crusher
    // volumes crush only while the vehicle moves at Gameplay_Vehicles_MinCrushVelocity or more.
    void fMoveST(Ekr::f32 frameTime) override;

    // The steps every vehicle shares (tVehicleLogicSteps.cpp); the subclasses run their own
    // work and then these. Beyond the unit's run lists a vehicle joins collide, physics, move
    // and think.
    static constexpr Ekr::u32 cVehicleRunLists[] = {2, 3, 4, 6};
    void fOnPause(Ekr::u32 pauseMask) override;
    // The unit's act step; a vehicle found out of bounds is destroyed (a selectable one at
    // once, any other at the next think step) unless DontInstaDestroyOFB; a parked vehicle
    // counts its wait down and resumes its path at 0.
    void fActST(Ekr::f32 frameTime) override;
    // Each act step, after the perks: the data table re-read into the drive while
    // Gameplay_Vehicle_ApplyTable is on (for tuning), then the subclass's own act work.
    virtual void fApplyTable() {}
    virtual void fActUpdate() {}
    // The movement-speed modifier's change reaches the drive; nothing to do yet.
    virtual void fApplySpeedModifier() {}
    // A physics parameter (its key and value) for the vehicle's body: a vehicle with a body of
    // its own hands it on; this one has none to take it.
    virtual void fSetPhysicsParameter(const void* /*parameter*/, Ekr::f32 /*value*/) {}
    void fOnMovementSpeedChanged() override { fApplySpeedModifier(); }
    // The bounds test of the physics body's position against the level's box: out beyond
    // either side in x or z, or below its floor (there is no ceiling).
    void fCollideMT(Ekr::f32 frameTime) override;
    static bool fOutsideLevelBounds(const Ekr::Math::tVec3f& at, const Ekr::Math::tVec3f& lo,
                                    const Ekr::Math::tVec3f& hi) noexcept;
    // The riders step first. The motion effects: the lists of children tagged VEHICLE_MOTION_FX PLUS_Z ..
    // MINUS_Y emit by the velocity along the vehicle's z and y axes over its top speed, each within 0..1.
    void fPhysicsMT(Ekr::f32 frameTime) override;
    // In order: a pending destruction, a pending ejection, the charge wait, the path (and the
    // goal at the route's end), the boost time, the destruction of a selectable vehicle left
    // outside its team's area without a path, the battery and the expiry.
    void fThinkST(Ekr::f32 frameTime) override;
    // The speed that scales the motion effects.
    virtual Ekr::f32 fTopSpeed() const { return 1.0f; }
    virtual Ekr::f32 fHeightAboveGround() const { return 0.0f; }
    // The control goals' per-frame work (tVehicleGoals). Under AI: the point's firing time
    // runs down, AIFLAG_HAS_TARGET tells whether station 0 has a target one of its banks may
    // fire at, and the banks fire without a player (none of it while the unit's own AI is off);
    // a player vehicle parked without a driver holds its fire. Under user control: each seat's
    // local player works the guns of his station.
    virtual void fAIControlTick(Ekr::f32 frameTime);
    virtual void fUserControlTick(Ekr::f32 frameTime);
    // The world transform of the vehicle's body; the entity's for a vehicle without one.
    virtual Ekr::Math::tMat3f fPhysicsXForm() const;
    // The velocity of the body at the vehicle's origin, along the entity's y and z axes.
    Ekr::Math::tVec3f fLocalVelocity() const;
    static constexpr Ekr::u32 cEnumVehicleMotionFx = 50;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_PLUS_Z = 0;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_MINUS_Z = 1;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_PLUS_Y = 2;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_MINUS_Y = 3;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_RUNNING = 4;
    static constexpr Ekr::s32 VEHICLE_MOTION_FX_STARTUP = 5;
    static constexpr Ekr::u32 cMotionFxLists = 6;
    const Ekr::Effects::tFxSystemList& fMotionFx(Ekr::u32 list) const noexcept { return mMotionFx[list]; }
    bool fHasDirectionalFx() const noexcept { return mHasDirectionalFx; }

    // The swept collision test of the collide step, while the script's "DoCollisionTest" is
    // on: the collision box, stretched by the frame's travel, grown by 0.25 (with a forward
    // probe ahead of an AI vehicle that asks for one), finds the shapes it touches, but only
    // for a driven vehicle, an AI one with "AICheckForCollisions", or in "ExtraMode". Shapes of
    // the vehicle's own UNIT_TYPE are passed over. Breakables met are remembered, units met
    // (not vehicles) are listed; a pickup, or a unit in its last stage run over faster than 2,
    // is left to the crusher; everything else is the subclass's collision response, and a
    // blocking contact under user control when the response does not handle it. A contact's
    // normal points from what is met towards the vehicle: the box side it meets, turned back
    // into the box, unless the vehicle keeps the shapes' own.
    virtual void fDoCollisionTest(Ekr::f32 frameTime);
    // What the vehicle makes of a contact; nothing here (not handled).
    virtual Ekr::Math::tVec3f fCollisionResponse(tUnitLogic* /*hit*/,
                                                 const Ekr::Physics::tContact& /*contact*/,
                                                 Ekr::f32 /*impactStrength*/, bool& handled)
    {
        handled = false;
        return Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    virtual void fOnBlockingContact(Ekr::f32 /*frameTime*/, const Ekr::Physics::tContact& /*contact*/) {}
    // The side of the box (in units of its half sizes, from its centre) a contact meets: the
    // x side, signed, when |z / x| <= 0.95, else the z side.
    static Ekr::Math::tVec3f fBoxSideNormal(Ekr::f32 x, Ekr::f32 z, const Ekr::Math::tVec3f& xAxis,
                                            const Ekr::Math::tVec3f& zAxis) noexcept;
    Ekr::Math::tAabbf& fCollisionBox() noexcept { return mCollisionBox; }
    void fSetForwardProbe(bool on) noexcept { mForwardProbe = on; }
    void fSetKeepContactNormal(bool on) noexcept { mKeepContactNormal = on; }
    const std::vector<Ekr::tEntityWeakPtr>& fTouchedBreakables() const noexcept { return mTouchedBreakables; }
    const std::vector<Ekr::tEntityWeakPtr>& fUnitsMet() const noexcept { return fCrusherEntities(); }
    const std::vector<Ekr::Physics::tContact>& fLastContacts() const noexcept { return mContacts; }

    // Out of bounds, as the last collide step found it.
    bool fOutOfBounds() const noexcept { return mOutOfBounds; }
    void fSetOutOfBounds(bool on) noexcept { mOutOfBounds = on; }
    bool fDestroyPending() const noexcept { return mDestroyPending; }
    // Parking: a FLAG_PARK_VEHICLE point whose name is a whole number of seconds stops the path
    // for that long, and the vehicle's home moves there; any other name ends the path.
    static constexpr Ekr::u32 cTagParkVehicle = 1u << 6;
    // A path point whose reaching triggers the unit's focal prompt.
    static constexpr Ekr::u32 cTagFocalPrompt = 1u << 27;
    // The unit's focal prompt is its row's focus item (the one a wave's first unit shows); it is
    // triggered once, and a unit whose row names none has no prompt.
    void fTriggerFocalPrompt();
    bool fFocalPromptDone() const noexcept { return mFocalPromptDone; }
    // A minigame's vehicle: it never waits for its battery, and its respawned copy stays one.
    static constexpr Ekr::u32 cTagMinigameUnit = 1u << 28;
    // What the swept collision test meets with this tag blocks the vehicle as a driven one.
    static constexpr Ekr::u32 cTagStopAI = 1u << 29;
    Ekr::f32 fParkTimeLeft() const noexcept { return mParkTimeLeft; }
    // The seconds a parking point's name gives: digits only; -1 for any other name.
    static Ekr::f32 fParkSeconds(const char* name) noexcept;
    // Where the vehicle spawned, or last parked: a destroyed player vehicle comes back there.
    const Ekr::Math::tMat3f& fHomeXForm() const noexcept { return mHomeXForm; }
    bool fNoRespawn() const noexcept { return mNoRespawn; }
    // The unit's "UseDefaultEndTransition" as it was when the vehicle was destroyed (set at
    // spawn; a vehicle destroyed for leaving the level's bounds has it cleared).
    bool fEndTransitionAtDeath() const noexcept { return mEndTransitionAtDeath; }
    // Boost: Gameplay_Vehicle_BoostTime seconds counted down by the think step.
    Ekr::f32 fBoostFraction() const noexcept;
    void fStartBoostTime() noexcept { mBoostTimeLeft = VehicleDevVars::gBoostTime.mValue; }
    // The driver's boost: when the seat-0 player pressed GAME_CONTROLS_BOOST this frame and the
    // vehicle has a boost effect, the boost sound, the boost time and the effect (once spawned,
    // restarted); true then.
    bool fBoost(bool force);
    static constexpr Ekr::u32 cAudioBoost = 0x5B1AB595;
    // The controller's input set of the seated players.
    static constexpr Ekr::u32 cSeatInputSet = 2;
    // The engine's sounds go to the "Vehicle Exhaust" source at the exhaustSource child, or
    // to the unit's own without one.
    Ekr::tAudioSource* fEngineAudio() const noexcept { return mEngineAudio.fGetRawPtr(); }
    static constexpr Ekr::u32 cAudioEngineStart = 0x261BA48C;
    static constexpr Ekr::u32 cAudioExhaustStart = 0xF07B9CB0;
    static constexpr Ekr::u32 cAudioEngineStop = 0x0237DA4E;
    static constexpr Ekr::u32 cAudioExhaustStop = 0x1B63A5CE;

    // Script "Startup" and "ShutDown". Starting plays the engine's start sounds once and lets
    // the running effects emit; shutting down (true) plays the stop sounds and stops them;
    // false does nothing here. Reaching a goal box shuts the engine down.
    virtual void fStartup(bool on);
    virtual void fShutDown(bool on);
    bool fStarted() const noexcept { return mStarted; }
    // Script "StartSpecialMove" and "StopSpecialMove": nothing for a plain vehicle.
    virtual void fStartSpecialMove(Ekr::s32 /*move*/) {}
    virtual void fStopSpecialMove() {}
    // Script "LockedToPathStart": setting it moves the vehicle onto its path's start point.
    bool fLockedToPathStart() const noexcept { return mLockedToPathStart; }
    void fSetLockedToPathStart(bool on);
    // The script's plain flags.
    struct tScriptFlags
    {
        bool mDoCollisionTest = false;
        bool mAICheckForCollisions = false;
        bool mHasDoneSpecialEntrance = false;
    };
    tScriptFlags& fScriptFlags() noexcept { return mScriptFlags; }
    const Ekr::tStringPtr& fBoostEffect() const noexcept { return mBoostEffect; }
    void fSetBoostEffect(const Ekr::tStringPtr& effect) { mBoostEffect = effect; }
    bool fDontInstaDestroyOFB() const noexcept { return mDontInstaDestroyOFB; }
    // The script class "VehicleLogic", from which the vehicles' own classes derive.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Riders. At spawn each passenger child takes the nearest standing point (the direct
    // children "bouncyDriver" and "bouncy", where they stand then; the earlier of equal ones;
    // (0, 0, 0) without any): random idle animations, its sprung mass anchored there, and on
    // the driver's point the driver's hand targets ("driverLeftHand", "driverRightHand").
    void fGatherRiders();
    // The same for one passenger child: one that spawns after the vehicle (a scene's children
    // spawn after it) joins its riders as it spawns. A rider taken already stays as it is.
    void fTakeRider(Ekr::tEntity& rider);
    // Every rider's sprung mass steps with the vehicle's physics transform.
    void fUpdateRiders(Ekr::f32 frameTime);
    // Every rider is thrown off at the velocity plus a spread drawn from the unit's generator,
    // z, then y, then x: z and x in [-H, H], y in [0, V]; then there are none.
    void fEjectRiders(const Ekr::Math::tVec3f& velocity);
    // A hit that carries a hit position throws the riders off at the body's velocity plus the
    // hit's impulse (the hover and wheeled vehicles' damage handling).
    void fEjectRidersOnHit(const tHitRecord& hit);
    // Script "ApplyMotionStateToSoldiers": each rider's animatable runs the state with an empty
    // table.
    void fApplyMotionStateToSoldiers(const Ekr::tStringPtr& state);
    const std::vector<tSeatEntityRef>& fRiders() const noexcept { return mRiders; }

    // The vehicle's network replicator, handed over by the network code (none when played
    // here alone). At spawn it takes the turret descendants as children and its interpolator
    // starts at home; it records every logic event first; while this machine does not drive
    // the vehicle (the replicator is not the authority, or a remote player drives it) the think
    // step moves the vehicle to the interpolated transform.
    void fSetNetSync(const tUnitNetSyncPtr& sync) { mNetSync = sync; }
    tUnitNetSync* fNetSync() const noexcept { return mNetSync.fGetRawPtr(); }
    // This machine has authority over the vehicle: no replicator on it or above it, or the
    // nearest one is the authority.
    bool fHasNetAuthority() const noexcept;
    // The player of the lowest occupied seat (the one who drives it); null when none.
    tPlayer* fControllingSeatPlayer() const noexcept;

    // The colour of the collision test's debug drawing: red, green and blue drawn at spawn from
    // the subjective generator (the third, second and first draw), alpha 0.75.
    const Ekr::Math::tVec4f& fDebugColour() const noexcept { return mDebugColour; }
    // The effect the last GAME_EVENT_GAME_EFFECT carried; let go when the vehicle is destroyed.
    const Ekr::tEventContext* fGameEffect() const noexcept { return mGameEffect.fNative(); }
    static constexpr Ekr::s32 cEnumLinkedHitPoints = 19;
    static constexpr Ekr::s32 LINKED_HITPOINTS_TRANSFER = 1;

    // A hero's carried vehicle base (its jetpack): marked as one once spawned; a ride moves it
    // to the hero's mount (fSetPlacement) and makes the hero's player its user (seat 0, the
    // vehicle under his control), the ride's end lets him go. The request flag is raised for a
    // frame and cleared by the base's rider each think step.
    void fSetVehicleBaseFlag(bool on) noexcept { mVehicleBaseFlag = on; }
    bool fVehicleBaseFlag() const noexcept { return mVehicleBaseFlag; }
    void fRaiseRequestFlag() noexcept { mRequestFlag = true; }
    bool fRequestFlag() const noexcept { return mRequestFlag; }
    void fClearRequestFlag() noexcept { mRequestFlag = false; }
    void fSetUserPlayer(tPlayer* player, bool on);
    // Moves the vehicle there (its body too, for a vehicle with one).
    virtual void fSetPlacement(const Ekr::Math::tMat3f& placement);
    // The camera state the driver aims with; null for a vehicle without one.
    virtual tUnitCameraState* fDriverCameraState() noexcept { return nullptr; }

    bool fSlaveLinkTurrentChildren() const noexcept { return mSlaveLinkTurretChildren; }
    void fSetSlaveLinkTurretChildren(bool on) noexcept { mSlaveLinkTurretChildren = on; }

private:
    void fBeginUserControl(tPlayer& player, Ekr::u32 seat);
    void fEndUserControl(Ekr::u32 seat);
    void fRefreshControllingPlayer();
    // The player becomes the owner of a vehicle nobody owned, which is then his own (not
    // replaced when destroyed).
    void fAdoptBy(tPlayer& player);
    // A destroyed vehicle's driver: the first strategy camera on his stack looks at his team's
    // orientation (at its place, from behind along its forward axis) and resumes there.
    void fAimDriverStrategyCamera();
    // A local driver's HUD shows the charge of the vehicle's first weapon when it charges.
    void fShowWeaponCharge();
    // The player's current barrage hears that he took (or left) a seat.
    void fTellBarrageOfUse(tPlayer& player, bool entering);
    tUnitPathPtr mUnitPath;
    // The cargo asks its carrier to stop while it drops.
    tUnitPath* fPathForCargoStop() noexcept;

    // The cell of the unit's own row, 0 without it.
    Ekr::f32 fRowCell(Ekr::s32 column) const;
    Gui::tHoverTimerPtr fMakeTimer(const char* textKey, Ekr::f32 duration) const;
    // Takes the timer out of the world and lets it go.
    static void fDropTimer(Gui::tHoverTimerPtr& timer);

    Ekr::tAnimatable mAnimatable;
    std::vector<tVehicleSeat> mSeats;
    std::vector<tVehicleTurret> mTurrets;
    std::vector<tSeatEntityRef> mRiders;
    tUnitNetSyncPtr mNetSync;
    // The replicator's turret children and its interpolator's start, at spawn.
    void fSetupNetSync();
    // The think step's smoothing of a vehicle another machine drives.
    void fTickNetSmoothing(Ekr::f32 frameTime);
    tScriptFlags mScriptFlags;
    Ekr::tStringPtr mBoostEffect;
    bool mStarted = false;
    bool mLockedToPathStart = false;
    Gui::tHoverTimerPtr mChargeTimer;
    Gui::tHoverTimerPtr mExpiryTimer;
    bool mDontInstaDestroyOFB = false;
    bool mSlaveLinkTurretChildren = false;
    bool mVehicleBaseFlag = false;
    bool mFocalPromptDone = false;
    bool mRequestFlag = false;
    // Compared only, never followed.
    const Ekr::tEntity* mLastWaypoint = nullptr;

    // The children named for the seats and the motion effects, read at spawn.
    void fGatherChildren();
    // Every turret below the vehicle takes its team, country and unit id, hands its hits to
    // the vehicle and has it as its hit-point parent.
    void fAdoptTurretChildren(Ekr::tEntity& entity);
    // A destroyed selectable vehicle counts as lost to the player of its team (in versus and
    // single player).
    void fCountVehicleLost();
    Ekr::Math::tVec4f mDebugColour{0.0f, 0.0f, 0.0f, 0.75f};
    Ekr::tScriptInstanceRef<Ekr::tEventContext> mGameEffect;
    // A destroyed vehicle lets its players out, its cargo go and its fire stop; a player vehicle
    // comes back at home.
    void fOnDestroyed();
    void fRespawn();
    // The engine's sound on the exhaust source, or the unit's.
    void fPostEngineAudio(Ekr::u32 eventId);
    void fSetMotionFxEmission(Ekr::s32 list, Ekr::f32 emission);

    // One entity the collision test's query found.
    void fCollideWith(Ekr::tEntity& entity, const Ekr::Math::tObbf& swept, const Ekr::Math::tVec3f& velocity,
                      bool controlled, Ekr::f32 frameTime);

    Ekr::Math::tAabbf mCollisionBox{Ekr::Math::tVec3f(-1.0f, -1.0f, -1.0f),
                                    Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f)};
    bool mForwardProbe = false;
    bool mKeepContactNormal = false;
    Ekr::f32 mImpactStrength = 10.0f;
    std::vector<Ekr::tEntityWeakPtr> mTouchedBreakables;
    std::vector<Ekr::Physics::tContact> mContacts;
    Ekr::Effects::tFxSystemList mMotionFx[cMotionFxLists];
    Ekr::Effects::tFxSystemList mBoostFx;
    Ekr::tAudioSourcePtr mEngineAudio;
    Ekr::Math::tMat3f mHomeXForm = Ekr::Math::tMat3f::cIdentity;
    Ekr::f32 mBoostTimeLeft = -1.0f;
    Ekr::f32 mParkTimeLeft = 0.0f;
    bool mNoRespawn = false;
    bool mEndTransitionAtDeath = false;
    bool mDestroyPending = false;
    bool mOutOfBounds = false;
    bool mEjectPending = false;
    bool mOutOfBoundsShown = false;
    void fShowOutOfBoundsWarningTo(const tPlayer* player, bool show);

protected:
    // The seated players are let out at the next think step.
    void fSetEjectPending() noexcept { mEjectPending = true; }

private:
    bool mHasDirectionalFx = false;
    bool mEngineStartPlayed = false;
};

} // namespace Gav
