/*
 * Books each gameplay event on the owner's session statistics, mostly as steps of 1 through fAdd,
 * which drops empty ids. Kill statistics tied to a place go through the owner's
 * fIncrementLocationalStat with the victim's entity instead. The player host answers what the
 * event itself does not carry, such as versus play, the level's switches and the goal boxes. A
 * goal reach can also write to another player's statistics, by way of that player's own recorder.
 */
#include "game/player/tPlayerStatsRecorder.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <string>

namespace Gav
{
namespace
{
// Two inclusive ranges of enum values, so the result depends on the order of UNIT_TYPE: a type
// added between or outside them gets no per-type statistic until the ranges are changed.
bool fHasPerTypeStats(Ekr::s32 unitType) noexcept
{
    return (unitType >= UNIT_TYPE_TURRET && unitType <= UNIT_TYPE_TOY_BOX) ||
           (unitType >= UNIT_TYPE_TARGET && unitType <= UNIT_TYPE_HERO);
}
} // namespace

Ekr::tStringPtr tPlayerStatsRecorder::fPerTypeStat(const char* prefix, Ekr::s32 unitType)
{
    if (!fHasPerTypeStats(unitType))
    {
        return Ekr::tStringPtr();
    }
    // The enum's value text becomes part of the id: "SESSION_STATS_KILLED_" with
    // UNIT_TYPE_INFANTRY gives "SESSION_STATS_KILLED_INFANTRY". Renaming a type's text therefore
    // renames its statistics.
    const std::string name = std::string(prefix) +
                             std::string(UNIT_TYPEEnumToValueString(static_cast<Ekr::u32>(unitType)).fView());
    return Ekr::tStringPtr(name.c_str());
}

tGameSessionStats& tPlayerStatsRecorder::fStats() const noexcept
{
    return mOwner.fStats();
}

void tPlayerStatsRecorder::fAdd(const Ekr::tStringPtr& id) const
{
    // Lets callers pass on fPerTypeStat's result unchecked.
    if (!id.fEmpty())
    {
        fStats().fIncStat(id, 1.0f);
    }
}

void tPlayerStatsRecorder::fOnReachedGoal(const tGoalReach& unit)
{
    fAdd(SessionStatIds::fEnemiesReachedGoal());
    fAdd(fPerTypeStat("SESSION_STATS_REACHED_TOY_BOX_", unit.mType));
    // Counted by the driver's recorder, so it lands in the driver's statistics and not in the
    // owner's.
    if (unit.mKind == tKillVictim::cKindVehicle && unit.mController != nullptr)
    {
        unit.mController->fStatsRecorder().fAdd(SessionStatIds::fVehiclesIntoGoal());
    }
    const tPlayerHost& host = fPlayerHost();
    if (host.fIsVersus())
    {
        fAdd(SessionStatIds::fTicketsLost());
        // Without another player the owner's lost ticket still counts and none is dealt.
        if (tPlayer* const other = host.fFirstOtherPlayer(&mOwner))
        {
            other->fStatsRecorder().fAdd(SessionStatIds::fTicketsDealt());
        }
    }
}

tKillStatFlags tPlayerStatsRecorder::fOnKill(const tKillContext& context, const tKillVictim& killed,
                                             Ekr::f32 damage, bool killedByCurrentUnit)
{
    tKillStatFlags flags;
    const tPlayerHost& host = fPlayerHost();
    fAdd(SessionStatIds::fKills());
    if (mOwner.fOverchargeActive())
    {
        fAdd(SessionStatIds::fTurbochargeKills());
    }
    if (context.mNightVision)
    {
        fAdd(SessionStatIds::fNightVisionKills());
    }
    const bool paybackOff = host.fStatsSwitch(0);
    // Switch 0 turns off both, while switch 1 leaves paybacks on.
    const bool overkillOff = paybackOff || host.fStatsSwitch(1);
    if (killed.mPayback && !paybackOff)
    {
        flags.mPayback = true;
        mOwner.fIncrementLocationalStat(SessionStatIds::fPayback(), 1.0f, killed.mEntity);
    }
    if (host.fInGoalBoxOfTeam(mOwner.fTeam(), killed.mPosition))
    {
        flags.mCloseCall = true;
        mOwner.fIncrementLocationalStat(SessionStatIds::fCloseCall(), 1.0f, killed.mEntity);
    }
    // The threshold itself counts: with 100, damage of 100 is an overkill and 99.99 is not.
    if (!overkillOff && damage >= killed.mOverkillThreshold)
    {
        flags.mOverkill = true;
        mOwner.fIncrementLocationalStat(SessionStatIds::fOverKill(), 1.0f, killed.mEntity);
    }
    // This guard covers the weak-point statistics too, so a type without per-type statistics adds
    // none of them, whatever its multipliers.
    if (fHasPerTypeStats(killed.mType))
    {
        fAdd(fPerTypeStat("SESSION_STATS_KILLED_", killed.mType));
        if (host.fIsVersus())
        {
            fAdd(fPerTypeStat("SESSION_STATS_VERSUS_KILLED_", killed.mType));
        }
        const Ekr::s32 zone = context.mHitZone;
        // The range is tested first because the zone indexes the array; -1 stops here. A
        // multiplier of exactly 1 is no weak point.
        if (zone >= 0 && zone < static_cast<Ekr::s32>(tKillVictim::cHitZones) &&
            killed.mZoneMultipliers[zone] > 1.0f)
        {
            fAdd(fPerTypeStat("SESSION_STATS_WEAKPOINT_KILLED_", killed.mType));
            if (killed.mKind == 0 || killed.mKind == tKillVictim::cKindVehicle)
            {
                fAdd(SessionStatIds::fWeakPointNonCharacter());
            }
            else if (killed.fIsCharacter())
            {
                mOwner.fIncrementLocationalStat(SessionStatIds::fWeakPointCharacter(), 1.0f, killed.mEntity);
            }
        }
    }
    // Set ahead of the return below, so it is reported for kills the current unit did not make as
    // well.
    flags.mSpecialCharacter = killed.fIsCharacter() && killed.mSpecialMark == 1;
    if (!killedByCurrentUnit)
    {
        return flags;
    }
    const Ekr::tLogic* const current = mOwner.fCurrentUnitLogic();
    if (current != nullptr && host.fUnitFacts(*current).mType == UNIT_TYPE_TURRET)
    {
        fAdd(SessionStatIds::fTurretKills());
    }
    // The count includes the owner, so 1 means alone on the team and earns no assist.
    if (host.fSessionTeamMates(mOwner.fTeam()) > 1)
    {
        fAdd(SessionStatIds::fAssists());
        flags.mAssist = true;
    }
    return flags;
}

// All three outputs are overwritten on every call; the payback and close-call flags are dropped,
// though their statistics are still added.
void tPlayerStatsRecorder::fOnKill(const tKillContext& context, const tKillVictim& killed, Ekr::f32 damage,
                                   bool killedByCurrentUnit, bool& overkill, bool& assist, bool& specialCharacter)
{
    const tKillStatFlags flags = fOnKill(context, killed, damage, killedByCurrentUnit);
    overkill = flags.mOverkill;
    assist = flags.mAssist;
    specialCharacter = flags.mSpecialCharacter;
}

void tPlayerStatsRecorder::fOnOverchargeStarted()
{
    fAdd(SessionStatIds::fOvercharge());
}

void tPlayerStatsRecorder::fOnOverchargeFrame(Ekr::f32 dt)
{
    if (mOwner.fOverchargeActive())
    {
        // Adds the elapsed dt, not a step of 1, so fAdd does not fit here.
        fStats().fAddStat(SessionStatIds::fTimeSpentInTurbocharge(), dt);
    }
}
} // namespace Gav
