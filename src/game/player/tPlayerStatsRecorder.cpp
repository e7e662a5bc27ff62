#include "game/player/tPlayerStatsRecorder.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <string>
#include <utility>

namespace Gav
{
Ekr::tStringPtr tPlayerStatsRecorder::fPerTypeStat(const char* prefix, Ekr::s32 unitType)
{
    const bool counted = (unitType >= UNIT_TYPE_TURRET && unitType <= UNIT_TYPE_TOY_BOX) ||
                         (unitType >= UNIT_TYPE_TARGET && unitType <= UNIT_TYPE_HERO);
    if (!counted)
    {
        return Ekr::tStringPtr();
    }
    const std::string name = std::string(prefix) +
                             std::string(UNIT_TYPEEnumToValueString(static_cast<Ekr::u32>(unitType)).fView());
    return Ekr::tStringPtr(name.c_str());
}

void tPlayerStatsRecorder::fOnReachedGoal(Ekr::s32 unitType)
{
    tGameSessionStats& stats = mOwner.fStats();
    stats.fIncStat(SessionStatIds::fEnemiesReachedGoal(), 1.0f);
    const Ekr::tStringPtr perType = fPerTypeStat("SESSION_STATS_REACHED_TOY_BOX_", unitType);
    if (!perType.fEmpty())
    {
        stats.fIncStat(perType, 1.0f);
    }
}

void tPlayerStatsRecorder::fOnKill(Ekr::s32 unitType, bool payback, bool closeCall, bool assist)
{
    tGameSessionStats& stats = mOwner.fStats();
    stats.fIncStat(SessionStatIds::fKills(), 1.0f);
    const Ekr::tStringPtr perType = fPerTypeStat("SESSION_STATS_KILLED_", unitType);
    if (!perType.fEmpty())
    {
        stats.fIncStat(perType, 1.0f);
    }
    if (fPlayerHost().fIsVersus())
    {
        const Ekr::tStringPtr versus = fPerTypeStat("SESSION_STATS_VERSUS_KILLED_", unitType);
        if (!versus.fEmpty())
        {
            stats.fIncStat(versus, 1.0f);
        }
    }
    for (const auto& [flag, id] : {std::pair{payback, &SessionStatIds::fPayback()},
                                   std::pair{closeCall, &SessionStatIds::fCloseCall()},
                                   std::pair{assist, &SessionStatIds::fAssists()}})
    {
        if (flag)
        {
            stats.fIncStat(*id, 1.0f);
        }
    }
}

void tPlayerStatsRecorder::fOnOverchargeStarted()
{
    mOwner.fStats().fIncStat(SessionStatIds::fOvercharge(), 1.0f);
}

void tPlayerStatsRecorder::fOnOverchargeFrame(Ekr::f32 dt)
{
    mOwner.fStats().fIncStat(SessionStatIds::fTimeSpentInTurbocharge(), dt);
}
} // namespace Gav
