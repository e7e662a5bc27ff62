#include "game/player/tPlayerStatsRecorder.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"

#include <string>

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

void tPlayerStatsRecorder::fOnOverchargeStarted()
{
    mOwner.fStats().fIncStat(SessionStatIds::fOvercharge(), 1.0f);
}

void tPlayerStatsRecorder::fOnOverchargeFrame(Ekr::f32 dt)
{
    mOwner.fStats().fIncStat(SessionStatIds::fTimeSpentInTurbocharge(), dt);
}
} // namespace Gav
