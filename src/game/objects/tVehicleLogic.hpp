#pragma once

// The vehicle logic as far as turrets and the road need it: a unit with seats, each seat an
// entity and the weapons it controls, the flag that makes its child turrets follow the one a
// player drives, and a carrier's handling of the path points it reaches (cargo drops, weapon
// orders, stops while it drops). Its seating and camera come with the vehicles. Also the
// passenger seat's logic (script class "VehiclePassengerLogic"), the crew seat of a turret.

#include "game/unit/tUnitLogic.hpp"

#include <vector>

namespace Gav
{
struct tVehicleSeat
{
    Ekr::tEntityWeakPtr mEntity;
    std::vector<tWeaponPtr> mWeapons;
};

class tVehicleLogic : public tUnitLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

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

    std::vector<tVehicleSeat>& fSeats() noexcept { return mSeats; }
    bool fSlaveLinkTurrentChildren() const noexcept { return mSlaveLinkTurretChildren; }
    void fSetSlaveLinkTurretChildren(bool on) noexcept { mSlaveLinkTurretChildren = on; }

private:
    // The cargo asks its carrier to stop while it drops.
    tUnitPath* fPathForCargoStop() noexcept;

    std::vector<tVehicleSeat> mSeats;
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
