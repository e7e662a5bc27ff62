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
#undef GAV_SESSION_STAT
} // namespace Gav::SessionStatIds
