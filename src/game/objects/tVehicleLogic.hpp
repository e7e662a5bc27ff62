#pragma once

// The vehicle logic as far as turrets and the road need it: a unit with seats, each seat an
// entity and the weapons it controls, the flag that makes its child turrets follow the one a
// player drives, and a carrier's handling of the path points it reaches (cargo drops, weapon
// orders, stops while it drops). Its seating and camera come with the vehicles. Also the
// passenger seat's logic (script class "VehiclePassengerLogic"), the crew seat of a turret.

#include "engine/base/devvars/tDevVar.hpp"
#include "game/level/tHoverTimer.hpp"
#include "game/objects/tUnitPath.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <vector>

namespace Gav
{
namespace VehicleDevVars
{
// The radius around an enter point within which a player can take the seat.
extern Ekr::tDevVarFloat gEnterDist;
} // namespace VehicleDevVars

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
    Ekr::u32 mOccupied = 0;
    tPlayerPtr mPlayer;
};

class tVehicleLogic : public tUnitLogic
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

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    static tVehicleLogic* fFromEntity(Ekr::tEntity* entity) noexcept;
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
    // Sets up the seats: exactly two default seats (unless the last "ExtraMode" set is on), then
    // the direct children named "enterPoint", "seatPoint", "door" and "doorHinge" fill their
    // seat's field (a seat index past the last grows the seats; a child without an index is
    // passed over).
    void fOnSpawn() override;
    // Lets go of the seats.
    void fOnDelete() override;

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

    bool fSlaveLinkTurrentChildren() const noexcept { return mSlaveLinkTurretChildren; }
    void fSetSlaveLinkTurretChildren(bool on) noexcept { mSlaveLinkTurretChildren = on; }

private:
    void fBeginUserControl(tPlayer& player, Ekr::u32 seat);
    void fEndUserControl(Ekr::u32 seat);
    void fRefreshControllingPlayer();
    tUnitPathPtr mUnitPath;
    // The cargo asks its carrier to stop while it drops.
    tUnitPath* fPathForCargoStop() noexcept;

    // The cell of the unit's own row, 0 without it.
    Ekr::f32 fRowCell(Ekr::s32 column) const;
    // The player of the lowest occupied seat; null when none.
    tPlayer* fControllingSeatPlayer() const noexcept;
    Gui::tHoverTimerPtr fMakeTimer(const char* textKey, Ekr::f32 duration) const;

    std::vector<tVehicleSeat> mSeats;
    Gui::tHoverTimerPtr mChargeTimer;
    Gui::tHoverTimerPtr mExpiryTimer;
    bool mDontInstaDestroyOFB = false;
    bool mSlaveLinkTurretChildren = false;
    // Compared only, never followed.
    const Ekr::tEntity* mLastWaypoint = nullptr;
};

class tVehiclePassengerLogic : public tUnitLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    static tVehiclePassengerLogic* fFromEntity(Ekr::tEntity* entity) noexcept;
};
} // namespace Gav
