#include "game/uidata/tWeeklyWarTable.hpp"

#include "tLevelFixtures_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::s32;
using Testing::fLevelKey;

// The fixture's wars start at 2030-01-01 (WarA, weeks of 10080 minutes) and together at
// 2030-02-01 (WarB, then WarC with weeks of 1440 minutes and missions 60 minutes apart).
constexpr Ekr::s64 cWarAStart = 1893456000;
constexpr Ekr::s64 cWarCStart = 1896134400;

Ekr::Time::tDateTime fWarTime(Ekr::s64 seconds)
{
    return Ekr::Time::tDateTime::fFromSeconds(seconds, true);
}

class WeeklyWarTable : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        mWars = tWeeklyWarTable::fCreate(fLoaded("DataTables/WeeklyWar.tab"));
        ASSERT_TRUE(mWars);
    }
    tWeeklyWarTablePtr mWars;
};

// All wars in the future: the earliest; one started: that one; two started at one instant: the
// later row. A forced war that is no row falls back to the dates.
TEST_F(WeeklyWarTable, TheCurrentWarFollowsTheStartDates)
{
    struct tCase
    {
        Ekr::s64 mNow;
        const char* mWar;
    } const cases[] = {
        {1874966400, "WarA"}, {1894665600, "WarA"}, {1898553600, "WarC"}, {cWarCStart, "WarC"}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(mWars->fRowName(mWars->fCurrentWar(fWarTime(c.mNow))).fView(), c.mWar) << c.mNow;
    }
    {
        const Ekr::tScopedDevVar forced("WeeklyWar_ForceActive_Config", "Nowhere");
        EXPECT_EQ(mWars->fCurrentWar(fWarTime(1898553600)), 2);
    }
    const Ekr::tScopedDevVar forced("WeeklyWar_ForceActive_Config", "WarB");
    EXPECT_EQ(mWars->fCurrentWar(fWarTime(1898553600)), 1);
}

// WarA has two weeks: week 0 before its start and in its first week, week 1 after eight days,
// still week 1 a year later. Mission 3 of week 1 of WarC unlocks 1440 + 180 minutes after its
// start; week 1 of WarA ends two weeks after its start; a war that is no row gives the epoch.
TEST_F(WeeklyWarTable, WeeksAndUnlockTimes)
{
    const s32 warA = mWars->fRowIndex(fLevelKey("WarA"));
    EXPECT_EQ(mWars->fCurrentWeekIndex(warA, fWarTime(cWarAStart - 3600)), 0);
    EXPECT_EQ(mWars->fCurrentWeekIndex(warA, fWarTime(cWarAStart + 3600)), 0);
    EXPECT_EQ(mWars->fCurrentWeekIndex(warA, fWarTime(1894147200)), 1);
    EXPECT_EQ(mWars->fCurrentWeek(fLevelKey("WarA"), fWarTime(1924992000)).fView(), "WeekA2");
    EXPECT_EQ(mWars->fCurrentWeekIndex(-1, fWarTime(cWarAStart)), -1);

    EXPECT_EQ(mWars->fMissionUnlockTime(2, 1, 3).fSeconds(), cWarCStart + (1440 + 180) * 60);
    EXPECT_EQ(mWars->fMissionUnlockTime(fLevelKey("WarA"), 0, 0).fSeconds(), cWarAStart);
    EXPECT_EQ(mWars->fWeekEnd(warA, 1).fSeconds(), cWarAStart + 2 * 10080 * 60);
    EXPECT_EQ(mWars->fMissionUnlockTime(fLevelKey("Nowhere"), 0, 0), Ekr::Time::fEpoch());
}

// WeekA1 lists War_M1, War_M2, War_M3, rows 0 to 2 of the WAR level table.
TEST_F(WeeklyWarTable, AWarsOwnTableListsItsWeeksMissions)
{
    const tLevelTablePtr levels = tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR"));
    EXPECT_FALSE(mWars->fWarMissionTable(levels, fLevelKey("Nowhere")));
    const tWeeklyWarMissionTablePtr weeks = mWars->fWarMissionTable(levels, fLevelKey("WarA"));
    ASSERT_TRUE(weeks);
    ASSERT_EQ(weeks->fRowCount(), 2u);
    EXPECT_EQ(weeks->fMissions(fLevelKey("WeekA1")).size(), 3u);
    const tLevelRowRef second = weeks->fMissionLevel(fLevelKey("WeekA1"), 1);
    EXPECT_TRUE(second.fIsValid());
    EXPECT_EQ(second.mRow, 1);
    EXPECT_FALSE(weeks->fMissionLevel(fLevelKey("WeekA1"), 3).fIsValid());
    EXPECT_FALSE(weeks->fMissionLevel(fLevelKey("Nowhere"), 0).fIsValid());
    EXPECT_TRUE(weeks->fIsLastMission(fLevelKey("WeekA1"), fLevelKey("War_M3")));
    EXPECT_FALSE(weeks->fIsLastMission(fLevelKey("WeekA1"), fLevelKey("War_M2")));
    EXPECT_EQ(weeks->fThemeImage(1).fView(), "gui\\war\\a2.png");
}
} // namespace
} // namespace Gav
