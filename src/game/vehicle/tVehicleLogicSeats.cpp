// A vehicle's seats as players take and leave them.
#include "game/vehicle/tVehicleLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeaponUI.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// The cheats below act only in development builds.
tDevVarBool gSkipWaitTimer("AAACheats_Vehicle_SkipWaitTimer", false);
// Seconds an abandoned vehicle lasts once its driver leaves. fEndUserControl gives this to the
// expiry timer when it makes it, so a change reaches only timers made afterwards.
tDevVarFloat gExpireTime("Gameplay_Vehicle_ExpireTime", 15.0f);
tDevVarBool gDontDrain("AAACheats_DontDrainVehicleBattery", false);
tDevVarBool gShowStats("Gameplay_Vehicle_ShowStats", false);
tDevVarBool gOutOfBoundsAirDisabled("Gameplay_Vehicle_OutOfBounds_UnitTypeAirDisabled", true);
tDevVarFloat gEmptyRumbleDuration("Gameplay_EmptyBattery_VehicleRumbleDuration", 0.5f);
tDevVarFloat gEmptyRumbleIntensity("Gameplay_EmptyBattery_VehicleRumbleIntensity", 0.3f);
// Both columns are read through fRowCell in seconds. Zero or less means no drain in fTickBattery
// and no wait in fStartChargeWait.
constexpr s32 cColumnDrainTime = 33;
constexpr s32 cColumnChargeTime = 34;
constexpr s32 cTutorialEventUnitDestroyed = 2;
// Angular acceleration of a door. With a step of 0.02 s the default 12.5 changes the hinge's speed
// by 0.25 each step.
tDevVarFloat gDoorOpenAcc("Gameplay_Vehicle_DoorOpenAcc", 12.5f);
} // namespace

// Looks through the team's living ground vehicles, then its air units, for one with a free seat
// near the point. The seat number goes out through seat, which stays -1 exactly when the result is
// null. A team outside 0 to 2 or a missing level finds nothing.
tEntity* tVehicleLogic::fFindSeat(s32 team, const Math::tVec3f& point, s32& seat)
{
    seat = -1;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr || team < 0 || team >= 3)
    {
        return nullptr;
    }
    tEntity* found = nullptr;
    for (const u32 type : {static_cast<u32>(UNIT_TYPE_VEHICLE), static_cast<u32>(UNIT_TYPE_AIR)})
    {
        const tGrowableArray<tEntityWeakPtr>& list = level->fAliveList(static_cast<u32>(team), type);
        for (u32 i = 0; i < list.fCount(); ++i)
        {
            // The list holds weak pointers, so an entry may have lost its entity. Such an entry,
            // or one without vehicle logic, gets index -1 and is passed over.
            tEntity* entity = list[i].fGetEntity();
            const tVehicleLogic* vehicle = entity != nullptr ? tVehicleLogic::fFromEntity(entity) : nullptr;
            const s32 index = vehicle != nullptr ? vehicle->fNearestFreeSeat(point) : -1;
            if (index >= 0)
            {
                // The search goes on after a match and a later match replaces an earlier one, so
                // seat and found must be written together to stay a pair.
                seat = index;
                found = entity;
            }
        }
    }
    return found;
}

// Swings one seat's door by changing its hinge's angular velocity a little each step, until the
// angle reaches the end of its travel. The opening and closing flags are requests set elsewhere;
// this method clears each when its movement is complete. A seat without a door joint is left
// alone.
void tVehicleLogic::fUpdateSeatDoor(tVehicleSeat& seat, f32 dt)
{
    Physics::tOneWayHinge* door = seat.mDoorJoint.fGetRawPtr();
    if (door == nullptr)
    {
        return;
    }
    // The side of zero on which the lower limit lies tells which way the door opens. With limits
    // -1.2 and 0 the sign is -1, so opening pushes the angle towards -1.2 and closing pushes it
    // back.
    const f32 sign = door->mLowerLimit < 0.0f ? -1.0f : 1.0f;
    if (seat.mDoorOpening != 0)
    {
        // Closing ends with the hinge latched, so it has to be unlatched before the new velocity
        // can move the door.
        door->fUnlatch();
        door->fSetAngularVelocity(door->mAngularVelocity + gDoorOpenAcc.mValue * sign * dt);
        // The door counts as open within 0.05 of its full travel. With limits -1.2 and 0 the
        // travel is 1.2, so opening ends once the angle's size passes 1.15.
        if (std::fabs(door->mAngle) > std::fabs(door->mLowerLimit - door->mUpperLimit) - 0.05f)
        {
            seat.mDoorOpening = 0;
        }
    }
    if (seat.mDoorClosing != 0)
    {
        door->fSetAngularVelocity(door->mAngularVelocity - gDoorOpenAcc.mValue * sign * dt);
        if (std::fabs(door->mAngle) < 0.05f)
        {
            seat.mDoorClosing = 0;
            // The speed gathered while closing is removed before latching, so the door does not
            // carry on past its frame.
            door->fSetAngularVelocity(0.0f);
            door->mLatched = 1;
        }
    }
}

bool tVehicleLogic::fLevelHoldsVehicles() noexcept
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr && level->mTutDisableVehicleInput != 0;
}

// Tells whether a player may get in from outside: the vehicle must have hit points, no charge wait
// may be running unless the caller ignores it, and the first seat must be free. A taken driver's
// seat refuses entry even when another seat is free; fEnterSeat does not go through this test.
bool tVehicleLogic::fCanEnter(bool ignoreChargeWait) const noexcept
{
    const bool charging = mChargeTimer && mChargeTimer->fTimeLeft() > 0.0f;
    if ((charging && !ignoreChargeWait && !(fDevelopmentBuild() && static_cast<bool>(gSkipWaitTimer))) ||
        fHitPoints() <= 0.0f)
    {
        return false;
    }
    return !mSeats.empty() && mSeats[0].mOccupied == 0;
}

// Reads one number of this unit's row for its country. Without tables it gives 0, which the
// battery and charge code take as the feature being absent, so neither divides by it.
f32 tVehicleLogic::fRowCell(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fFloat(fUnitId(), fCountry(), column) : 0.0f;
}

// Gives the player in the lowest occupied seat, not strictly the one in seat 0. With seat 0 empty
// and a player in seat 1, that player is the controlling one.
tPlayer* tVehicleLogic::fControllingSeatPlayer() const noexcept
{
    for (const tVehicleSeat& seat : mSeats)
    {
        if (seat.mOccupied != 0 && seat.mPlayer)
        {
            return seat.mPlayer.fGetRawPtr();
        }
    }
    return nullptr;
}

Gui::tHoverTimerPtr tVehicleLogic::fMakeTimer(const char* textKey, f32 duration) const
{
    Gui::tHoverTimerPtr timer(new Gui::tHoverTimer(tStringPtr(textKey), duration, 0, fTeam()));
    timer->fSetScreenOffset(Math::tVec2f(0.0f, -30.0f));
    // It hangs above the vehicle, following it.
    if (Ekr::tEntity* const owner = fOwnerEntity())
    {
        timer->fReparentDeferred(owner);
    }
    return timer;
}

// Deletes the timer and also empties the caller's pointer. The emptying matters because the rest
// of the code reads a set mChargeTimer or mExpiryTimer as a wait in progress. An empty pointer is
// accepted.
void tVehicleLogic::fDropTimer(Gui::tHoverTimerPtr& timer)
{
    if (timer)
    {
        timer->fDelete();
        timer.fRelease();
    }
}

// Begins the wait in which an empty or part-used battery fills. The timer's presence is what marks
// the vehicle as charging for fCanEnter, fTryStartCharging and fTickChargeWait.
void tVehicleLogic::fStartChargeWait()
{
    const f32 chargeTime = fRowCell(cColumnChargeTime);
    const tEntity* const owner = fOwnerEntity();
    // A minigame's vehicle is full at once.
    if (chargeTime > 0.0f && (owner == nullptr || !owner->fHasAnyGameTag(cTagMinigameUnit)))
    {
        // The expiry timer goes as well, so a vehicle does not run out its abandonment time while
        // it charges.
        fDropTimer(mExpiryTimer);
        fDropTimer(mChargeTimer);
        // Only the missing share of the charge is waited for. With a charge time of 40 s and a
        // power level of 0.25 the timer runs 40 * 0.75 = 30 s.
        mChargeTimer = fMakeTimer("Vehicle_Wait", chargeTime * (1.0f - fPowerLevel()));
        fSetCharged(false);
    }
    else
    {
        fSetPowerLevel(1.0f);
    }
}

// Starts a charge only when nobody controls the vehicle, no charge runs already and the power is
// below 0.99. A level of 0.99 or more counts as full, which avoids a very short wait over a
// rounding remainder.
bool tVehicleLogic::fTryStartCharging()
{
    if (fControllingPlayer() >= 0 || mChargeTimer || !(fPowerLevel() < 0.99f))
    {
        return false;
    }
    fStartChargeWait();
    return true;
}

void tVehicleLogic::fTickChargeWait(f32 frameTime)
{
    if (!mChargeTimer)
    {
        return;
    }
    mChargeTimer->fTick(frameTime);
    if (!mChargeTimer->fFinished())
    {
        const f32 chargeTime = fRowCell(cColumnChargeTime);
        if (chargeTime > 0.0f)
        {
            // Power grows at the rate the timer was sized for. With a charge time of 40 s a 0.5 s
            // step adds 0.0125, so the 30 s left at a level of 0.25 add the missing 0.75.
            fSetPowerLevel(std::min(fPowerLevel() + frameTime / chargeTime, 1.0f));
        }
        return;
    }
    fDropTimer(mChargeTimer);
    // Set to exactly full here, because the sum of many small steps need not land on 1.
    fSetPowerLevel(1.0f);
    fSetCharged(true);
}

// Drains the battery while somebody is seated and destroys the vehicle when it runs out. An empty
// vehicle or a unit with no drain time is left untouched.
void tVehicleLogic::fTickBattery(f32 frameTime)
{
    const tPlayer* driver = fControllingSeatPlayer();
    const f32 drainTime = fRowCell(cColumnDrainTime);
    if (driver == nullptr || drainTime <= 0.0f)
    {
        return;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (!(fDevelopmentBuild() && static_cast<bool>(gDontDrain)) && !fLevelHoldsVehicles())
    {
        // With a drain time of 60 s a 0.03 s step takes 0.0005. No lower limit is applied here,
        // because the test for an empty battery below needs the level to fall under zero.
        fSetPowerLevel(std::min(fPowerLevel() - frameTime / drainTime, 1.0f));
    }
    fSetPowerLevel(std::min(fPowerLevel(), 1.0f));
    // Each machine may drain its own copy, but only the one where the driver plays decides that
    // the battery is empty, so the texts, the event and the rumble come from one place.
    if (driver->fIsLocalUser() && fPowerLevel() < 0.0f)
    {
        // Filled again before the destruction, so the next tick does not find the battery empty
        // and run this branch a second time.
        fSetPowerLevel(1.0f);
        // The level's hook takes a unit: the vehicle stands for its driver.
        if (level != nullptr)
        {
            const tEntity* owner = fOwnerEntity();
            level->fImpactText(tStringPtr("Vehicle_Drained"),
                               owner != nullptr ? owner->fLogicHolder().fScriptObject() : tScriptObject());
        }
        tTutorialEvent event = tTutorialEvent::fConstruct(cTutorialEventUnitDestroyed, -1);
        event.mCurrentUnitId = fUnitId();
        tTutorialEvent::fFire(event);
        fRumble(*driver, fRumbleOf(gEmptyRumbleIntensity.mValue, gEmptyRumbleDuration.mValue, 1.0f, 0.5f));
        fDestroy(true);
    }
}

Ekr::tRumbleEvent tVehicleLogic::fRumbleOf(f32 intensity, f32 duration, f32 fade, f32 balance) noexcept
{
    Ekr::tRumbleEvent rumble;
    rumble.mStrength = intensity;
    rumble.mHold = duration;
    rumble.mFade = fade;
    rumble.mBalance = balance;
    return rumble;
}

// A player without a user, or a user without a gamepad, simply feels nothing.
void tVehicleLogic::fRumble(const tPlayer& player, const Ekr::tRumbleEvent& rumble)
{
    const tUser* user = player.fUserPtr();
    if (tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr)
    {
        pad->fRumble().fAddEvent(rumble, 1.0f);
    }
}

void tVehicleLogic::fRumbleSeated(const Ekr::tRumbleEvent& rumble)
{
    for (const tVehicleSeat& seat : mSeats)
    {
        if (seat.mOccupied != 0 && seat.mPlayer)
        {
            fRumble(*seat.mPlayer, rumble);
        }
    }
}

// Counts down the abandonment time that fEndUserControl started and destroys the vehicle when it
// ends. Every machine holding a timer ticks it, but only the deciding one acts on it.
void tVehicleLogic::fTickExpiry(f32 frameTime)
{
    if (!mExpiryTimer)
    {
        return;
    }
    mExpiryTimer->fTick(frameTime);
    // The machine with authority over the vehicle decides; a driven vehicle only where its
    // driver plays.
    const tPlayer* driver = fControllingSeatPlayer();
    const bool decides = driver == nullptr ? fHasNetAuthority() : driver->fIsLocalUser();
    if (decides && mExpiryTimer->fTimeLeft() <= 0.0f)
    {
        // Dropped before the destruction, so a later tick returns at the top instead of destroying
        // the vehicle again.
        fDropTimer(mExpiryTimer);
        fDestroy(true);
    }
}

void tVehicleLogic::fCreateRadialMenu(Gui::tRadialMenuPtr& out, tPlayer& player)
{
    // Emptied before the test, so a refused player is left with no menu rather than with the one
    // out held before.
    out.fRelease();
    if (!fCanEnter(false))
    {
        return;
    }
    // The menu script the turrets use: the application's one.
    tUnitServices& host = tUnitServices::fGet();
    out = new Gui::tRadialMenu(host.fOptionsMenuScript(), player.fUserPtr(), &player.fGameController());
    out->fCall("DefaultSetup", this, &player);
}

bool tVehicleLogic::fTryToUse(s32 player)
{
    return fTryToUse(tUnitServices::fGet().fPlayerAt(player));
}

bool tVehicleLogic::fEndUse(s32 player)
{
    tPlayer* const user = tUnitServices::fGet().fPlayerAt(player);
    return user != nullptr && fEndUse(*user);
}

// Puts a player into the first free seat whose start event the owner entity accepts, then hands
// him the vehicle. It returns true only after the whole handover is done, and a refusal before
// that changes no seat.
bool tVehicleLogic::fTryToUse(tPlayer* player)
{
    if (player == nullptr)
    {
        return false;
    }
    // A remote player is not held back by this machine's charge wait.
    const bool ignore = player->fUserPtr() != nullptr && !player->fUserPtr()->fIsLocal();
    tEntity* owner = fOwnerEntity();
    if (!fCanEnter(ignore) || owner == nullptr)
    {
        return false;
    }
    for (u32 seat = 0; seat < mSeats.size(); ++seat)
    {
        // The event is sent only for a free seat, since the occupied test comes first. If the
        // entity refuses it, the next seat is tried.
        if (mSeats[seat].mOccupied != 0 ||
            !owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_CONTROL_BEGIN)))
        {
            continue;
        }
        // The vehicle takes the player's team and him as its owner.
        fSetUserTeam(*player);
        fBeginUserControl(*player, seat);
        // The vehicle's own route is thrown away and the path set to wait, so path following does
        // not compete with the player's steering.
        mUnitPath->fClearPathSequence();
        mUnitPath->fClearPath();
        mUnitPath->fWait();
        player->fSetCurrentUnit(this);
        return true;
    }
    return false;
}

// Seats a player in the very seat the caller names. Unlike fTryToUse it sets neither team, path
// nor the player's current unit, and does not look at the charge wait or hit points; these remain
// the caller's concern.
bool tVehicleLogic::fEnterSeat(tPlayer& player, u32 seat)
{
    tEntity* owner = fOwnerEntity();
    if (seat >= mSeats.size() || mSeats[seat].mOccupied != 0 || owner == nullptr ||
        !owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_CONTROL_BEGIN)))
    {
        return false;
    }
    fBeginUserControl(player, seat);
    return true;
}

// Does the work of taking a seat for fTryToUse, fEnterSeat and fMoveSeat. The seat must exist and
// be free, as nothing is checked here.
void tVehicleLogic::fBeginUserControl(tPlayer& player, u32 seat)
{
    mSeats[seat].mOccupied = 1;
    mSeats[seat].mPlayer = tPlayerPtr(&player);
    // Must follow the two seat writes, because it works out the controlling player from the seats.
    fRefreshControllingPlayer();
    const u32 stations = fWeaponStationCount();
    if (seat == 0)
    {
        // The driver gets the stations of all seats, not just his own, bounded by both counts.
        // With two seats and three stations he takes stations 0 and 1.
        for (u32 i = 0; i < mSeats.size() && i < stations; ++i)
        {
            fWeaponStation(i)->fSetEnabled(true);
            fWeaponStation(i)->fSetPlayer(&player);
        }
        // A vehicle nobody owns becomes the player's own.
        if (fOwningPlayer() < 0 && fOwningSeat() == nullptr)
        {
            fAdoptBy(player);
        }
    }
    else if (seat == 1 && stations > 1)
    {
        fWeaponStation(1)->fSetEnabled(true);
        // The driver may hold this station since he entered, so control is released before the
        // gunner is set on it.
        fWeaponStation(1)->fReleaseControl();
        fWeaponStation(1)->fSetPlayer(&player);
    }
    fOnUserControlBegin(player, seat);
    // Somebody uses the vehicle again, so it no longer counts as abandoned.
    fDropTimer(mExpiryTimer);
    fTellBarrageOfUse(player, true);
}

void tVehicleLogic::fAdoptBy(tPlayer& player)
{
    fSetOwningPlayer(player);
    fSetPurchased(true);
}

void tVehicleLogic::fTellBarrageOfUse(tPlayer& player, bool entering)
{
    if (tBarrageController* barrages = player.fBarrageControllerPtr())
    {
        barrages->fTellUnitUsed(*this, entering);
    }
}

// Takes a player out of whichever seat he holds and moves a gunner up if the driver left. The
// result is true only when nobody controls the vehicle afterwards; false means either that he was
// not seated or that somebody remains.
bool tVehicleLogic::fEndUse(tPlayer& player)
{
    const s32 seat = fSeatOfPlayer(&player);
    if (seat < 0)
    {
        return false;
    }
    fEndUserControl(static_cast<u32>(seat));
    if (seat == 0 && fSeatOccupied(1))
    {
        // Keeps the vehicle driven: when the player in seat 0 leaves and seat 1 is taken, the
        // gunner becomes the driver. fBeginUserControl then also drops the expiry timer that the
        // driver's leaving may just have started.
        fMoveSeat(1, 0);
    }
    player.fSetCurrentUnit(nullptr);
    return fControllingPlayer() < 0;
}

// Returns the first station's weapon display after writing the stats to it, or null when nobody is
// seated, there is no station, or neither the development variable nor alsoWhen asks for it.
tWeaponUI* tVehicleLogic::fShowVehicleStats(f32 speed, f32 engine, f32 load, bool alsoWhen)
{
    if (fControllingSeatPlayer() == nullptr || fWeaponStationCount() == 0 ||
        !(static_cast<bool>(gShowStats) || alsoWhen))
    {
        return nullptr;
    }
    tWeaponUI* hud = fWeaponStation(0)->fWeaponUI();
    if (hud != nullptr)
    {
        hud->fSetVehicleStats(speed, engine, load);
    }
    return hud;
}

void tVehicleLogic::fShowOutOfBoundsWarning(bool show)
{
    fShowOutOfBoundsWarningTo(fControllingSeatPlayer(), show);
}

void tVehicleLogic::fShowOutOfBoundsWarningTo(const tPlayer* player, bool show)
{
    if (player == nullptr || !tUnitServices::fGet().fShowsOutOfBounds())
    {
        return;
    }
    if (show && static_cast<bool>(gOutOfBoundsAirDisabled) && fUnitType() == UNIT_TYPE_AIR)
    {
        // Turned into a request to hide rather than an early return, so a warning that is already
        // up still gets taken down.
        show = false;
    }
    // The callers ask every think step, and only a change is passed on. The one flag belongs to
    // the vehicle, not to a player, so it has to be cleared when a player leaves.
    if (show != mOutOfBoundsShown)
    {
        mOutOfBoundsShown = show;
        tUnitServices::fGet().fShowOutOfBounds(*player, show);
    }
}

// Undoes fBeginUserControl for one seat, which must exist. The occupied mark goes first, but the
// player pointer stays until the barrages, the warning and the end hook have been told about him.
void tVehicleLogic::fEndUserControl(u32 seat)
{
    tVehicleSeat& left = mSeats[seat];
    left.mOccupied = 0;
    if (left.mPlayer)
    {
        fTellBarrageOfUse(*left.mPlayer, false);
    }
    // The leaving player's indicator goes with him.
    fShowOutOfBoundsWarningTo(left.mPlayer.fGetRawPtr(), false);
    fResetTurretYaws();
    const u32 stations = fWeaponStationCount();
    if (seat == 0)
    {
        for (u32 i = 0; i < mSeats.size() && i < stations; ++i)
        {
            fWeaponStation(i)->fReleaseControl();
        }
        // Abandonment begins only for a living vehicle that is not charging, has no expiry running
        // and is not exempt through mDontInstaDestroyOFB.
        if (!mExpiryTimer && !mChargeTimer && !mDontInstaDestroyOFB && fHitPoints() > 0.0f)
        {
            mExpiryTimer = fMakeTimer("Vehicle_Expires", gExpireTime.mValue);
        }
    }
    else if (seat == 1 && stations > 1)
    {
        fWeaponStation(1)->fReleaseControl();
        if (tPlayer* driver = fUsingPlayer())
        {
            // The second station goes back to the remaining driver, as he had it before the gunner
            // came.
            fWeaponStation(1)->fSetPlayer(driver);
        }
    }
    if (left.mPlayer)
    {
        // A pointer of its own, so the hook's argument does not depend on the seat entry while the
        // hook runs.
        const tPlayerPtr player = left.mPlayer;
        fOnUserControlEnd(*player);
    }
    left.mPlayer.fRelease();
    // A player vehicle left at its parking place belongs to nobody again.
    if (const tEntity* owner = fOwnerEntity(); owner != nullptr && owner->fHasAnyGameTag(cTagParkVehicle))
    {
        if (owner->fHasAnyGameTag(cTagSelectable))
        {
            fSetAIDisabled(true);
        }
        fSetOwningPlayer(-1);
    }
    // Comes last because it reads the seats as they now are and settles the controlling player and
    // the AI flag from them.
    fRefreshControllingPlayer();
}

void tVehicleLogic::fMoveSeat(u32 from, u32 to)
{
    if (from >= mSeats.size() || to >= mSeats.size() || !mSeats[from].mPlayer)
    {
        return;
    }
    // Copied before the old seat is ended, because fEndUserControl releases the seat's pointer.
    // The target seat must already be free; only its number is checked.
    const tPlayerPtr player = mSeats[from].mPlayer;
    fEndUserControl(from);
    fBeginUserControl(*player, to);
}

void tVehicleLogic::fSetUserPlayer(tPlayer* player, bool on)
{
    fSetDriver(player, on && player != nullptr);
    fRefreshControllingPlayer();
}

void tVehicleLogic::fSetPlacement(const Math::tMat3f& placement)
{
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(placement);
    }
}

// Derives the controlling player's number and the AI flag from the seats, so it must run after
// each change of a seat. An empty vehicle gets player -1 and its AI disabled; a seated one gets
// its AI enabled.
void tVehicleLogic::fRefreshControllingPlayer()
{
    const tPlayer* player = fControllingSeatPlayer();
    fSetControllingPlayer(player != nullptr ? player->fPlayerId() : -1);
    fSetAIDisabled(player == nullptr);
}

void tVehicleLogic::fEjectPlayers()
{
    // The seated players first: a driver leaving moves the gunner into his seat.
    std::vector<tPlayerPtr> seated;
    for (const tVehicleSeat& seat : mSeats)
    {
        if (seat.mOccupied != 0 && seat.mPlayer)
        {
            seated.push_back(seat.mPlayer);
        }
    }
    tEntity* owner = fOwnerEntity();
    for (const tPlayerPtr& player : seated)
    {
        // fEndUse returns true only when the last one is out, so the end event goes out once. With
        // a driver and a gunner, the driver's leaving moves the gunner to seat 0 and gives false;
        // the gunner's leaving gives true.
        if (fEndUse(*player) && owner != nullptr)
        {
            owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_CONTROL_END));
        }
    }
}
} // namespace Gav
