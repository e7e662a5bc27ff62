/*
 * Turns the schedule table into answers about time: which war and week run now, when a mission
 * unlocks, when a week ends. The war view finds a war's row by its key, adds minutes to that row's
 * start, and reuses the key as the name of the table that lists the weeks. From it
 * fWarMissionTable makes a second view over the same resource, which resolves a week's missions to
 * level rows. Lookups pass -1 for "no row" from one method to the next, and the row checks turn it
 * into an empty value, the epoch or -1.
 */
#include "game/uidata/tWeeklyWarTable.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Read on each fCurrentWar call, so a change takes effect at the next one. Empty leaves the choice
// to the dates.
tDevVarStringPtr gForceActiveWar("WeeklyWar_ForceActive_Config", tStringPtr(""));

// Built on first use, so the name does not depend on the order in which globals are initialised.
const tStringPtr& fConfigName()
{
    static const tStringPtr name("Config");
    return name;
}

// Adds in whole 64-bit seconds: 10080 minutes move the start by 604800.
Time::tDateTime fAfterMinutes(const Time::tDateTime& start, s64 minutes)
{
    return Time::tDateTime::fFromSeconds(start.fSeconds() + minutes * 60, true);
}
} // namespace

tWeeklyWarTable::tWeeklyWarTable(const tResourcePtr& file) : tDataTableViewBase(file, fConfigName()) {}

tWeeklyWarTablePtr tWeeklyWarTable::fCreate(const tResourcePtr& file)
{
    return file ? tWeeklyWarTablePtr(new tWeeklyWarTable(file)) : tWeeklyWarTablePtr();
}

u32 tWeeklyWarTable::fRowCount()
{
    return fTable().fRowCount();
}

s32 tWeeklyWarTable::fRowIndex(const tStringPtr& war)
{
    return war.fEmpty() ? -1 : fTable().fRowIndex(war);
}

tStringPtr tWeeklyWarTable::fRowName(s32 row)
{
    return fHasRow(row) ? fTable().fRowName(static_cast<u32>(row)) : tStringPtr("");
}

// The fallback to the present also covers a negative row and a cell that cannot be read. Such a
// start moves with the clock, and so do the unlock times and week ends computed from it.
Time::tDateTime tWeeklyWarTable::fStartDate(s32 row)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells = table.fColumn(mStartDate.fIndex(table, tStringPtr("StartDate")));
    tDateTime cell;
    if (cells != nullptr && row >= 0 && cells->fReadAs(static_cast<u32>(row), cell))
    {
        return Time::tDateTime::fFromSeconds(cell.mTime, true);
    }
    return Time::fUtcNow();
}

// A result of 0 is a valid answer for callers: fCurrentWeekIndex tests for it before dividing.
u32 tWeeklyWarTable::fWarDuration(s32 row)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells =
        table.fColumn(mWarDuration.fIndex(table, tStringPtr("WarDuration")));
    return cells != nullptr && row >= 0 ? cells->fReadU32(static_cast<u32>(row)) : 0u;
}

u32 tWeeklyWarTable::fMissionDuration(s32 row)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells =
        table.fColumn(mMissionDuration.fIndex(table, tStringPtr("MissionDuration")));
    return cells != nullptr && row >= 0 ? cells->fReadU32(static_cast<u32>(row)) : 0u;
}

Time::tDateTime tWeeklyWarTable::fMissionUnlockTime(s32 row, s32 week, s32 mission)
{
    if (!fHasRow(row))
    {
        return Time::fEpoch();
    }
    // Widening before the multiplication matters: s32 times u32 would be computed in 32 unsigned
    // bits and wrap. With a war duration of 10080 and a mission duration of 1440, week 1, mission
    // 2 unlocks 10080 + 2 * 1440 = 12960 minutes after the start.
    return fAfterMinutes(fStartDate(row), static_cast<s64>(week) * fWarDuration(row) +
                                              static_cast<s64>(mission) * fMissionDuration(row));
}

Time::tDateTime tWeeklyWarTable::fWeekEnd(s32 row, s32 week)
{
    if (!fHasRow(row))
    {
        return Time::fEpoch();
    }
    // The 1 is added after widening, so the largest s32 week cannot overflow. The end of week 0 is
    // the same instant as the unlock of mission 0 in week 1.
    return fAfterMinutes(fStartDate(row), (static_cast<s64>(week) + 1) * fWarDuration(row));
}

s32 tWeeklyWarTable::fCurrentWar(const Time::tDateTime& now)
{
    const u32 rows = fRowCount();
    if (rows == 0)
    {
        return -1;
    }
    const tStringPtr forced = gForceActiveWar.mValue;
    // A forced name that matches no row gives -1 here and falls through to the dates, as an empty
    // one does.
    const s32 named = forced.fEmpty() ? -1 : fRowIndex(forced);
    if (named >= 0)
    {
        return named;
    }
    s32 best = 0;
    Time::tDateTime bestStart = fStartDate(0);
    for (u32 row = 1; row < rows; ++row)
    {
        const Time::tDateTime start = fStartDate(static_cast<s32>(row));
        // Once the best war has started, only another started war with an equal or later start
        // replaces it. Until then any started war does, or one that starts strictly sooner. With
        // starts 100, 200, 200 and now 250, rows 1 and 2 each take over and row 2 wins; with now
        // 50, row 0 stays.
        const bool replaces =
            bestStart <= now ? start <= now && start >= bestStart : start <= now || start < bestStart;
        if (replaces)
        {
            best = static_cast<s32>(row);
            bestStart = start;
        }
    }
    return best;
}

// A war without a table and a war with an empty one both give 0, which fCurrentWeekIndex takes as
// "no cap".
u32 tWeeklyWarTable::fWeekCount(s32 row)
{
    const lip::tDataTable* weeks = fFile().fFindTable(fRowName(row));
    return fHasRow(row) && weeks != nullptr ? weeks->fRowCount() : 0u;
}

s32 tWeeklyWarTable::fCurrentWeekIndex(s32 row, const Time::tDateTime& now)
{
    if (!fHasRow(row))
    {
        return -1;
    }
    const Time::tDateTime start = fStartDate(row);
    const f64 elapsed = start <= now ? now.fSecondsSince(start) : 0.0;
    const f64 week = static_cast<f64>(fWarDuration(row)) * 60.0;
    // Catches a war not yet begun and a zero duration, which would otherwise divide by zero below.
    if (!(elapsed > 0.0) || week <= 0.0)
    {
        return 0;
    }
    // With weeks of 604800 seconds, 700000 elapsed seconds give 1.16, so index 1; if the war lists
    // a single week, the cap brings it back to 0.
    const f64 index = std::floor(elapsed / week);
    const u32 weeks = fWeekCount(row);
    if (weeks != 0 && index > static_cast<f64>(weeks - 1))
    {
        return static_cast<s32>(weeks - 1);
    }
    // Without a cap the index can exceed s32, and converting such a double is undefined, so it is
    // limited first.
    return index < 2147483647.0 ? static_cast<s32>(index) : 2147483647;
}

tStringPtr tWeeklyWarTable::fCurrentWeek(const tStringPtr& war, const Time::tDateTime& now)
{
    const s32 row = fRowIndex(war);
    const lip::tDataTable* weeks = row >= 0 ? fFile().fFindTable(war) : nullptr;
    const s32 week = fCurrentWeekIndex(row, now);
    // The index is uncapped when the war's table has no rows, so it is checked against the row
    // count again.
    if (weeks == nullptr || week < 0 || static_cast<u32>(week) >= weeks->fRowCount())
    {
        return tStringPtr("");
    }
    return weeks->fRowName(static_cast<u32>(week));
}

// Each call makes a new view with its own column caches, so a caller that asks often should keep
// the result.
tWeeklyWarMissionTablePtr tWeeklyWarTable::fWarMissionTable(const tLevelTablePtr& levels,
                                                            const tStringPtr& war)
{
    if (fRowIndex(war) < 0)
    {
        return tWeeklyWarMissionTablePtr();
    }
    return tWeeklyWarMissionTablePtr(new tWeeklyWarMissionTable(fResource(), war, levels));
}

tWeeklyWarMissionTable::tWeeklyWarMissionTable(const tResourcePtr& file, const tStringPtr& war,
                                               const tLevelTablePtr& levels)
    : tDataTableViewBase(file, war), mLevels(levels)
{
}

u32 tWeeklyWarMissionTable::fRowCount()
{
    return fTable().fRowCount();
}

s32 tWeeklyWarMissionTable::fRowIndex(const tStringPtr& week)
{
    return week.fEmpty() ? -1 : fTable().fRowIndex(week);
}

tStringPtr tWeeklyWarMissionTable::fRowName(s32 row)
{
    return fHasRow(row) ? fTable().fRowName(static_cast<u32>(row)) : tStringPtr("");
}

std::vector<tStringPtr> tWeeklyWarMissionTable::fMissions(s32 row)
{
    if (!fHasRow(row))
    {
        return {};
    }
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells = table.fColumn(mMissions.fIndex(table, tStringPtr("Missions")));
    return tLevelTable::fNameList(cells, row);
}

tFilePathPtr tWeeklyWarMissionTable::fThemeImage(s32 row)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells =
        table.fColumn(mThemeImage.fIndex(table, tStringPtr("ThemeImage")));
    return cells != nullptr && fHasRow(row) ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

tLocalizedString tWeeklyWarMissionTable::fLocalizedStoryText(s32 row)
{
    const lip::tDataTable& table = fTable();
    const lip::tDataTableCellArray* cells = table.fColumn(mStoryText.fIndex(table, tStringPtr("StoryText")));
    if (cells == nullptr || !fHasRow(row))
    {
        return tLocalizedString::fEmptyString();
    }
    return tLocMgr::fInstance().fLocString(cells->fReadStringPtr(static_cast<u32>(row)));
}

// An unknown week yields an empty list, so the range check covers it too. The row comes straight
// from the level table's lookup; test the result with fIsValid before using it.
tLevelRowRef tWeeklyWarMissionTable::fMissionLevel(const tStringPtr& week, s32 i)
{
    const std::vector<tStringPtr> missions = fMissions(fRowIndex(week));
    if (i < 0 || static_cast<u32>(i) >= missions.size() || !mLevels)
    {
        return {};
    }
    return {mLevels, mLevels->fRowIndex(missions[static_cast<u32>(i)])};
}

// Compares ids with the final entry only, so a mission listed earlier in the week does not count
// unless it also ends the list.
bool tWeeklyWarMissionTable::fIsLastMission(const tStringPtr& week, const tStringPtr& mission)
{
    const std::vector<tStringPtr> missions = fMissions(fRowIndex(week));
    return !missions.empty() && missions.back().fId() == mission.fId();
}
} // namespace Gav
