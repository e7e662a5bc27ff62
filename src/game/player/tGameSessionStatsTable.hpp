#pragma once

// The read-only view of the session statistics table ("DataTables/SessionStats.tab"): one row
// per statistic, named by its id ("SESSION_STATS_KILLS"), read by column position. Every call
// looks the row up afresh in the table the session statistics hold (tGameSessionStats); a
// missing table, row or column answers the column's default (0, 0.0, empty, zero vector,
// false). Flag columns stored as floats are answered truncated toward zero.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tGameSessionStatsTable
{
public:
    enum tColumn : Ekr::s32
    {
        cMoreIsBetter = 0,
        cDisplayType = 1,
        cUnitLocId = 2,
        cPriority = 3,
        cRealTime = 4,
        cStatTemp = 5,
        cLeaderboardMin = 6,
        cLeaderboardMax = 7,
        cThreshold = 8,
        cIsBonus = 9,
        cDisplayColor = 10,
        cDisplayLocId = 11,
        cBonusValue = 12,
        cShowInClimbingDisplay = 13,
    };
    enum tDisplayType : Ekr::s32
    {
        cWhole = 0,
        cDecimal = 1,
        cTime = 2,
        cMoney = 3,
        cMultiplier = 4,
    };

    static Ekr::s32 fMoreIsBetter(const Ekr::tStringPtr& id);
    // The text whose localisation id is the statistic's id.
    static Ekr::tLocalizedString fStatLocName(const Ekr::tStringPtr& id);
    // The value as its display type shows it, then " " and the unit text when there is a unit.
    static Ekr::tLocalizedString fStatLocValueString(Ekr::f32 value, const Ekr::tStringPtr& id);
    static Ekr::s32 fPriority(const Ekr::tStringPtr& id);
    static Ekr::s32 fStatTemp(const Ekr::tStringPtr& id);
    static Ekr::s32 fRealTime(const Ekr::tStringPtr& id);
    // Decimal and time statistics scale their [minimum, maximum] range onto the unsigned 32-bit
    // range (the maximum itself onto 4294967295); the others pass the value through.
    static Ekr::u32 fStatToLeaderBoard(const Ekr::tStringPtr& id, Ekr::f32 value);
    static Ekr::f32 fLeaderBoardToStat(const Ekr::tStringPtr& id, Ekr::u32 value);
    static Ekr::s32 fIsBonus(const Ekr::tStringPtr& id);
    static Ekr::Math::tVec4f fDisplayColor(const Ekr::tStringPtr& id);
    static Ekr::tStringPtr fDisplayLocID(const Ekr::tStringPtr& id);
    // The bonus text of a bonus statistic; empty for the others.
    static Ekr::tLocalizedString fDisplayLocString(const Ekr::tStringPtr& id);
    static Ekr::s32 fBonusValue(const Ekr::tStringPtr& id);
    static Ekr::f32 fThreshold(const Ekr::tStringPtr& id);
    // A bonus the end screen lists: every bonus but the wave, chain, speed and bombing-run ones.
    static bool fIsListedBonus(const Ekr::tStringPtr& id);
    static bool fShowInClimbingDisplay(const Ekr::tStringPtr& id);
    static std::vector<Ekr::tStringPtr> fRowNames();

    // The script class "GameSessionStatsTable" and its fourteen functions.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};
} // namespace Gav
