#pragma once

// The weekly-war schedule of "DataTables/WeeklyWar.tab". Its table "Config" has one row per war
// (the row name is the war's key): "StartDate", "WarDuration" (minutes of one week) and
// "MissionDuration" (minutes between the unlocks of two successive missions of a week). Each war
// has a table of its own, named after its row, with one row per week: "Missions" (the week's
// missions, rows of the WAR level table, in play order), "ThemeImage" and "StoryText". Times
// are calendar records compared in UTC; missing rows and columns read as neutral values.

#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "game/uidata/tLevelTable.hpp"

#include <vector>

namespace Gav
{
class tWeeklyWarTable;
class tWeeklyWarMissionTable;
using tWeeklyWarTablePtr = Ekr::tRefCounterPtr<tWeeklyWarTable>;
using tWeeklyWarMissionTablePtr = Ekr::tRefCounterPtr<tWeeklyWarMissionTable>;

// A level row: the shared level-table view and the row in it; {null, -1} when there is none.
struct tLevelRowRef
{
    tLevelTablePtr mTable;
    Ekr::s32 mRow = -1;

    bool fIsValid() const { return mTable && mRow >= 0 && static_cast<Ekr::u32>(mRow) < mTable->fRowCount(); }
};

class tWeeklyWarTable : public Ekr::tDataTableViewBase
{
public:
    // A schedule over the file's "Config" table; null without a file.
    static tWeeklyWarTablePtr fCreate(const Ekr::tResourcePtr& file);

    Ekr::u32 fRowCount();
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& war);
    Ekr::tStringPtr fRowName(Ekr::s32 row);

    // The war's start; the current time when the column is missing.
    Ekr::Time::tDateTime fStartDate(Ekr::s32 row);
    // Minutes; 0 when the column is missing.
    Ekr::u32 fWarDuration(Ekr::s32 row);
    Ekr::u32 fMissionDuration(Ekr::s32 row);

    // When mission m of week w unlocks: StartDate + w x WarDuration + m x MissionDuration
    // minutes; the epoch for a war that is no row.
    Ekr::Time::tDateTime fMissionUnlockTime(Ekr::s32 row, Ekr::s32 week, Ekr::s32 mission);
    Ekr::Time::tDateTime fMissionUnlockTime(const Ekr::tStringPtr& war, Ekr::s32 week, Ekr::s32 mission)
    {
        return fMissionUnlockTime(fRowIndex(war), week, mission);
    }
    // The end of week w: StartDate + (w + 1) x WarDuration minutes; the epoch for no row.
    Ekr::Time::tDateTime fWeekEnd(Ekr::s32 row, Ekr::s32 week);

    // The current war: the row `WeeklyWar_ForceActive_Config` names when it names one; else the
    // latest start not after now (a later row wins a tie); else, when none has started, the
    // soonest start (an earlier row wins a tie). -1 for an empty table.
    Ekr::s32 fCurrentWar(const Ekr::Time::tDateTime& now);
    // The current week of the war: the whole weeks elapsed since its start (0 before it),
    // capped at the last row of the war's own table; -1 for a war that is no row.
    Ekr::s32 fCurrentWeekIndex(Ekr::s32 row, const Ekr::Time::tDateTime& now);
    // That week's row name in the war's own table; empty when there is none.
    Ekr::tStringPtr fCurrentWeek(const Ekr::tStringPtr& war, const Ekr::Time::tDateTime& now);

    // The war's own table, holding the level table its missions are rows of; null for a war
    // that is no row.
    tWeeklyWarMissionTablePtr fWarMissionTable(const tLevelTablePtr& levels, const Ekr::tStringPtr& war);

private:
    explicit tWeeklyWarTable(const Ekr::tResourcePtr& file);
    // The rows of the war's own table, 0 when it has none.
    Ekr::u32 fWeekCount(Ekr::s32 row);
    bool fHasRow(Ekr::s32 row) { return row >= 0 && static_cast<Ekr::u32>(row) < fRowCount(); }

    Ekr::tDataTableColCache mStartDate;
    Ekr::tDataTableColCache mWarDuration;
    Ekr::tDataTableColCache mMissionDuration;
};

class tWeeklyWarMissionTable : public Ekr::tDataTableViewBase
{
public:
    tWeeklyWarMissionTable(const Ekr::tResourcePtr& file, const Ekr::tStringPtr& war,
                           const tLevelTablePtr& levels);

    const tLevelTablePtr& fLevels() const noexcept { return mLevels; }
    Ekr::u32 fRowCount();
    Ekr::s32 fRowIndex(const Ekr::tStringPtr& week);
    Ekr::tStringPtr fRowName(Ekr::s32 row);

    // The week's missions (their level keys) in play order; empty for a week that is no row.
    std::vector<Ekr::tStringPtr> fMissions(Ekr::s32 row);
    std::vector<Ekr::tStringPtr> fMissions(const Ekr::tStringPtr& week) { return fMissions(fRowIndex(week)); }
    Ekr::tFilePathPtr fThemeImage(Ekr::s32 row);
    // The localised "StoryText"; empty for a week that is no row.
    Ekr::tLocalizedString fLocalizedStoryText(Ekr::s32 row);
    // The level row of mission i of the week; {null, -1} past the list or for no week.
    tLevelRowRef fMissionLevel(const Ekr::tStringPtr& week, Ekr::s32 i);
    // Whether the week's list is not empty and ends with the mission.
    bool fIsLastMission(const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission);

private:
    bool fHasRow(Ekr::s32 row) { return row >= 0 && static_cast<Ekr::u32>(row) < fRowCount(); }

    tLevelTablePtr mLevels;
    Ekr::tDataTableColCache mMissions;
    Ekr::tDataTableColCache mThemeImage;
    Ekr::tDataTableColCache mStoryText;
};
} // namespace Gav
