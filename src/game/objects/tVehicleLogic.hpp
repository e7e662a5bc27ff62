#pragma once

// The vehicle logic as far as turrets need it: a unit with seats, each seat an entity and the
// weapons it controls, and the flag that makes its child turrets follow the one a player
// drives. Its driving, seating and camera come with the vehicles. Also the passenger seat's
// logic (script class "VehiclePassengerLogic"), the crew seat of a turret.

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

    std::vector<tVehicleSeat>& fSeats() noexcept { return mSeats; }
    bool fSlaveLinkTurrentChildren() const noexcept { return mSlaveLinkTurretChildren; }
    void fSetSlaveLinkTurretChildren(bool on) noexcept { mSlaveLinkTurretChildren = on; }

private:
    std::vector<tVehicleSeat> mSeats;
    bool mSlaveLinkTurretChildren = false;
};

class tVehiclePassengerLogic : public tUnitLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    static tVehiclePassengerLogic* fFromEntity(Ekr::tEntity* entity) noexcept;
};
} // namespace Gav
