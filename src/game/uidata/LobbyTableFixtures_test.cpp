// The session statistics, leaderboard, leaderboard group and customise fixtures compile and keep
// the columns where their readers look for them.

#include "game/uidata/tUidataFixtureDepot_test.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Gav
{
namespace
{
// Holds the loaded resource in mKept, because the table handed out belongs to it. A second fTable
// call replaces mKept, so a table pointer is meant to be used up before the next one is fetched.
class LobbyTableFixtures : public Testing::tUidataFixtureDepot
{
protected:
    // Writes the fixture under its name plus "b" and queries it without that letter:
    // "Leaderboards.tab" is written as "Leaderboards.tabb" and queried as
    // "DataTables/Leaderboards.tab". Null when the query, the load or the table file fails.
    const Ekr::lip::tDataTable* fTable(const char* fixture)
    {
        fWriteFixture(std::string(fixture) + "b");
        mKept = fQuery((std::string("DataTables/") + fixture).c_str());
        if (!mKept || !fLoad(mKept))
        {
            return nullptr;
        }
        const auto* file = fTableFile(mKept);
        return file != nullptr ? file->fTable(0) : nullptr;
    }
    Ekr::tResourcePtr mKept;
};

TEST_F(LobbyTableFixtures, ColumnsStandWhereTheirReadersLook)
{
    // The order inside mColumns is part of the check, since each name is compared at its own
    // index.
    const struct
    {
        const char* mFixture;
        const char* mName;
        std::vector<const char*> mColumns;
    } cases[] = {
        {"SessionStats.tab",
         "SessionStats",
         {"MoreIsBetter", "DisplayType", "UnitLocId", "Priority", "RealTime", "StatTemp", "LeaderboardMin",
          "LeaderboardMax", "Threshold", "IsBonus", "DisplayColor", "DisplayLocID", "BonusValue", "ShowInClimbingDisplay"}},
        {"Leaderboards.tab",
         "Leaderboards",
         {"Group", "Filters", "Layout", "LeaderboardLocId", "ColumnGamerLocId", "ColumnRankLocId", "ColumnValueLocId",
          "RankingStatId", "RankingStatAggregation", "Ps4LeaderboardId", "SteamLeaderboardId", "XboxOneLeaderboardId"}},
        {"LeaderboardGroups.tab", "LeaderboardGroups", {"GroupTitleLocId"}},
        {"MultiplayerCustomize.tab",
         "MultiplayerCustomize",
         {"StartingMoney", "MoneyArt", "ToyBoxHPPercentage", "ThemeArt", "BoxArt"}},
    };
    for (const auto& c : cases)
    {
        const Ekr::lip::tDataTable* table = fTable(c.mFixture);
        ASSERT_NE(table, nullptr) << c.mFixture;
        EXPECT_EQ(table->fName().fView(), c.mName);
        // Asserted, not merely expected, because the loop below indexes the table's columns by the
        // expected count.
        ASSERT_EQ(table->fColCount(), c.mColumns.size()) << c.mFixture;
        for (Ekr::u32 i = 0; i < c.mColumns.size(); ++i)
        {
            EXPECT_EQ(table->fColName(i).fView(), c.mColumns[i]) << c.mFixture << " " << i;
        }
        // A fixture with just a header would pass the name checks above, so at least one row is
        // required.
        EXPECT_GT(table->fRowCount(), 0u) << c.mFixture;
    }
}
} // namespace
} // namespace Gav
