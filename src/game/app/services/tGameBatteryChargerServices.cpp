#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretServices.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
std::vector<tPlayer*> tGameBatteryChargerServices::fPlayers()
{
    std::vector<tPlayer*> players;
    const Ekr::tGrowableArray<tPlayerPtr>& all = mApp.fPlayers();
    for (Ekr::u32 i = 0; i < all.fCount(); ++i)
    {
        if (all[i])
        {
            players.push_back(all[i].fGetRawPtr());
        }
    }
    return players;
}

namespace
{
const tHeroConfigInfo* fHeroOf(tPlayer& player)
{
    return player.fProfile().fCurrentHeroConfig();
}
} // namespace

// The price of the vehicle row of the current hero's data; 0 without a hero or the row.
Ekr::s32 tGameBatteryChargerServices::fVehicleCost(tPlayer& player, Ekr::s32 index)
{
    const tHeroConfigInfo* const hero = fHeroOf(player);
    if (hero == nullptr || index < 0)
    {
        return 0;
    }
    const Ekr::u32 cost = hero->fHero().fVehicleCost(static_cast<Ekr::u32>(index));
    return cost > 0x7fffffffu ? 0x7fffffff : static_cast<Ekr::s32>(cost);
}

// The unit of the vehicle row of the current hero's data, for the player's country, under the
// current level's entity at once (its scene loaded with the level's units), carrying the
// vehicle's upgrades, priced from its row and selectable; null without a hero, a row with a
// unit, a level or a loaded scene with a unit logic.
Ekr::tEntity* tGameBatteryChargerServices::fSpawnHeroVehicle(tPlayer& player, Ekr::s32 index)
{
    Ekr::tEntity* const vehicle = fSpawnHeroVehicleScene(player, index);
    tUnitLogic* const unit = tUnitLogic::fFromEntity(vehicle);
    if (unit == nullptr)
    {
        if (vehicle != nullptr)
        {
            vehicle->fDeleteImmediate();
        }
        return nullptr;
    }
    const tHeroTableRef& hero = fHeroOf(player)->fHero();
    const Ekr::u32 row = static_cast<Ekr::u32>(index);
    hero.fAddVehicleUpgrades(unit->fEquipment(), row);
    unit->fSetPurchaseCost(fVehicleCost(player, index));
    unit->fSpawnEquipment();
    vehicle->fAddGameTags(tUnitLogic::cTagSelectable);
    return vehicle;
}

Ekr::tEntity* tGameBatteryChargerServices::fSpawnHeroVehicleScene(tPlayer& player, Ekr::s32 index)
{
    const tHeroConfigInfo* const hero = fHeroOf(player);
    Ekr::tEntity* const level = mApp.fLevelEntity();
    if (hero == nullptr || index < 0 || level == nullptr)
    {
        return nullptr;
    }
    const Ekr::tStringPtr unitId = hero->fHero().fVehicleUnitId(static_cast<Ekr::u32>(index));
    if (unitId.fEmpty())
    {
        return nullptr;
    }
    return tTurretServices::fGet().fSpawnUnitSceneNow(unitId, player.fCountry(), *level);
}

Ekr::tEntity* tGameBatteryChargerServices::fPurchaseTarget(tPlayer& player)
{
    const auto found = mTargets.find(&player);
    return found != mTargets.end() ? found->second.fGetRawPtr() : nullptr;
}

void tGameBatteryChargerServices::fSetPurchaseTarget(tPlayer& player, Ekr::tEntity* pad)
{
    if (pad != nullptr)
    {
        mTargets[&player] = pad;
    }
    else
    {
        mTargets.erase(&player);
    }
    if (tInGameMenu* menu = player.fInGameMenu())
    {
        menu->fSetChargerPrompt(pad != nullptr ? 1u : 0u);
    }
}
} // namespace Gav
