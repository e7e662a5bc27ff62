#pragma once

// The statistic ids the game code names: each one interned string, made on first use.

#include "engine/base/text/tStringPtr.hpp"

namespace Gav::SessionStatIds
{
#define GAV_SESSION_STAT(function, text)                                                                     \
    inline const Ekr::tStringPtr& function()                                                                 \
    {                                                                                                        \
        static const Ekr::tStringPtr id(text);                                                               \
        return id;                                                                                           \
    }
GAV_SESSION_STAT(fMoneyEarned, "SESSION_STATS_MONEY_EARNED")
GAV_SESSION_STAT(fMoneySpent, "SESSION_STATS_MONEY_SPENT")
GAV_SESSION_STAT(fEnemiesReachedGoal, "SESSION_STATS_ENEMIES_REACHED_GOAL")
GAV_SESSION_STAT(fTurretsLost, "SESSION_STATS_TURRETS_LOST")
GAV_SESSION_STAT(fWaveUnitsLost, "SESSION_STATS_WAVE_UNITS_LOST")
GAV_SESSION_STAT(fTurretsDestroyed, "SESSION_STATS_TURRETS_DESTROYED")
GAV_SESSION_STAT(fWaveUnitsDestroyed, "SESSION_STATS_WAVE_UNITS_DESTROYED")
GAV_SESSION_STAT(fDistanceTraveledHero, "SESSION_STATS_DISTANCE_TRAVELED_HERO")
GAV_SESSION_STAT(fDistanceTraveledVehicle, "SESSION_STATS_DISTANCE_TRAVELED_VEHICLE")
GAV_SESSION_STAT(fOvercharge, "SESSION_STATS_OVERCHARGE")
GAV_SESSION_STAT(fTimeSpentInTurbocharge, "SESSION_STATS_TIME_SPENT_IN_TURBOCHARGE")
GAV_SESSION_STAT(fBlindBoxesPurchased, "SESSION_STATS_BLIND_BOXES_PURCHASED")
GAV_SESSION_STAT(fTurretsBuilt, "SESSION_STATS_TURRETS_BUILT")
GAV_SESSION_STAT(fTurretUpgradesUsed, "SESSION_STATS_TURRET_UPGRADES_USED")
GAV_SESSION_STAT(fTurretFullyUpgraded, "SESSION_STATS_TURRET_FULLY_UPGRADED")
GAV_SESSION_STAT(fHitsTaken, "SESSION_STATS_HITS_TAKEN")
GAV_SESSION_STAT(fHerosChosen, "SESSION_STATS_HEROS_CHOSEN")
GAV_SESSION_STAT(fTokensPurchased, "SESSION_STATS_TOKENS_PURCHASED")
GAV_SESSION_STAT(fTokensEarned, "SESSION_STATS_TOKENS_EARNED")
GAV_SESSION_STAT(fTurretsCrushedWithHeroVehicle, "SESSION_STATS_TURRETS_CRUSHED_WITH_HERO_VEHICLE")
GAV_SESSION_STAT(fVersusBossesCalled, "SESSION_STATS_VERSUS_BOSSES_CALLED")
GAV_SESSION_STAT(fBarragesPurchasedInVersus, "SESSION_STATS_BARRAGES_PURCHASED_IN_VERSUS")
GAV_SESSION_STAT(fVersusVehiclesCalled, "SESSION_STATS_VERSUS_VEHICLES_CALLED")
GAV_SESSION_STAT(fVersusEverythingCalled, "SESSION_STATS_VERSUS_EVERYTHING_CALLED")
GAV_SESSION_STAT(fAmmoExpended, "SESSION_STATS_AMMO_EXPENDED")
GAV_SESSION_STAT(fUsedEveryTurretAndWeapon, "SESSION_STATS_USED_EVERY_TURRET_AND_WEAPON")
GAV_SESSION_STAT(fToySetsPartiallyUnlocked, "SESSION_STATS_TOY_SETS_PARTIALLY_UNLOCKED")
GAV_SESSION_STAT(fCoreToySetsPartiallyUnlocked, "SESSION_STATS_CORE_TOY_SETS_PARTIALLY_UNLOCKED")
GAV_SESSION_STAT(fToySetsFullyUnlocked, "SESSION_STATS_TOY_SETS_FULLY_UNLOCKED")
GAV_SESSION_STAT(fCoreToySetsFullyUnlocked, "SESSION_STATS_CORE_TOY_SETS_FULLY_UNLOCKED")
GAV_SESSION_STAT(fToysUnlocked, "SESSION_STATS_TOYS_UNLOCKED")
GAV_SESSION_STAT(fAllCoreToySetsFullyUnlocked, "SESSION_STATS_ALL_CORE_TOY_SETS_FULLY_UNLOCKED")
GAV_SESSION_STAT(fAllToySetsFullyUnlocked, "SESSION_STATS_ALL_TOY_SETS_FULLY_UNLOCKED")
#undef GAV_SESSION_STAT
} // namespace Gav::SessionStatIds
