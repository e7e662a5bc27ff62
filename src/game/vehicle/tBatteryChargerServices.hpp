#pragma once

// What a battery charger asks of the game about its buyers: the players of the game, the
// vehicles of a player's hero configuration (their cost, a new one spawned under the level) and
// the purchase target a player's prompt shows. Without the game there are no players, nothing
// costs anything, nothing spawns and no player has a target; tests put in their own.

#include "engine/base/core/Types.hpp"
#include "game/services/tService.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayer;

class tBatteryChargerServices : public tService<tBatteryChargerServices>
{
public:
    virtual ~tBatteryChargerServices() = default;

    virtual std::vector<tPlayer*> fPlayers() { return {}; }
    // The cost of vehicle `index` of the player's current hero configuration.
    virtual Ekr::s32 fVehicleCost(tPlayer& /*player*/, Ekr::s32 /*index*/) { return 0; }
    // Vehicle `index` of the player's hero configuration, spawned under the current level's
    // entity; null when none comes.
    virtual Ekr::tEntity* fSpawnHeroVehicle(tPlayer& /*player*/, Ekr::s32 /*index*/) { return nullptr; }
    // The pad whose purchase prompt the player is shown; null for none.
    virtual Ekr::tEntity* fPurchaseTarget(tPlayer& /*player*/) { return nullptr; }
    virtual void fSetPurchaseTarget(tPlayer& /*player*/, Ekr::tEntity* /*pad*/) {}
};
} // namespace Gav
