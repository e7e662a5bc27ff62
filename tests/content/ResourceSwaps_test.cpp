/*
 * Parses small override tables from text and checks which resource paths tResourceSwaps replaces
 * for a given country. Each tResourceSwaps is built over a pointer to a parsed file that the test
 * or its fixture keeps alive, or over null. The tests go through the list of level overrides, the
 * swap of single paths, where a callback names the country for a row's behaviour, and files that
 * lack a table.
 */
#include "LoadedTable.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tResourceSwaps.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
using Gav::tResourceSwaps;

// The hero row leaves its USA cell empty, and the tank row ends before its USSR cell; both count
// as having no replacement for that country.
constexpr std::string_view cOverrides = R"(
[table IndividualResourceOverrideTable]
row                   | SwapBehavior:GameEnum(69) | USA:f                    | USSR:f
levels/env/sky.mshml  | MAP                       | levels/env/sky_usa.mshml | levels/env/sky_ussr.mshml
levels/env/same.mshml | MAP                       | levels/env/same.mshml
units/tank.mshml      | TEAM                      | units/usa/tank.mshml
units/hero.mshml      | HERO                      |                          | units/ussr/hero.mshml
[table ResourcePathOverrideTable]
row                   | SwapBehavior:GameEnum(69) | USA:f                    | USSR:f
units/generic         | TEAM                      | units/usa                | units/ussr
)";

class ResourceSwaps : public testing::Test
{
protected:
    // Runs before the first fixture is built, so the behaviour names in the table text can be read
    // when mLoaded parses it.
    static void SetUpTestSuite() { Gav::GameFlags::fInstallEngineHooks(); }
    // Other tests of the program read game enumerations without the game's names.
    static void TearDownTestSuite() { fSetGameEnumConverters(nullptr, nullptr); }

    tLoadedTable mLoaded{cOverrides};
};

TEST_F(ResourceSwaps, LevelOverridesTakeTheByLevelRowsOfARealCountry)
{
    ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
    const tResourceSwaps swaps(&mLoaded.fFile());
    const auto usa = swaps.fLevelOverrides(tStringPtr("USA"));
    // The row whose replacement is itself gives no override; by-team rows give none either.
    ASSERT_EQ(usa.fCount(), 1u);
    EXPECT_EQ(usa[0].mFrom, tFilePathPtr("levels/env/sky.mshml"));
    EXPECT_EQ(usa[0].mTo, tFilePathPtr("levels/env/sky_usa.mshml"));
    for (const char* none : {"DEFAULT", "", "GB"})
    {
        EXPECT_EQ(swaps.fLevelOverrides(tStringPtr(none)).fCount(), 0u) << none;
    }
    // Without a file the list is empty, even for a country that has a column.
    EXPECT_EQ(tResourceSwaps(nullptr).fLevelOverrides(tStringPtr("USA")).fCount(), 0u);
}

TEST_F(ResourceSwaps, DescriptionsSwapByTheirRowOrTheNearestFolderRow)
{
    ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
    const tResourceSwaps swaps(&mLoaded.fFile());
    struct tCase
    {
        const char* mPath;
        const char* mTeamCountry;
        const char* mHeroCountry;
        const char* mSwapped; // null: the path stays
    };
    const tCase cases[] = {
        {"units/tank.mshml", "USA", "USSR", "units/usa/tank.mshml"},
        // A row naming a country without a column, or without a cell, keeps its path.
        {"units/tank.mshml", "GB", "USSR", nullptr},
        {"units/tank.mshml", "USSR", "USA", nullptr},
        {"units/tank.mshml", "DEFAULT", "USA", nullptr},
        {"units/hero.mshml", "USA", "USSR", "units/ussr/hero.mshml"},
        // Two path parts below the folder row stay as they were.
        {"units/generic/heavy/t.mshml", "USSR", "USA", "units/ussr/heavy/t.mshml"},
        {"units/generic/t.mshml", "USA", "USSR", "units/usa/t.mshml"},
        {"units/genericx/t.mshml", "USA", "USSR", nullptr},
        {"other/t.mshml", "USA", "USSR", nullptr},
    };
    for (const tCase& c : cases)
    {
        // Stands in for the game's choice of country: by-team rows get the team's, by-hero rows
        // the hero's, and other behaviours an empty name.
        const auto countryFor = [&](s32 behaviour)
        {
            return tStringPtr(behaviour == tResourceSwaps::cByTeam   ? c.mTeamCountry
                              : behaviour == tResourceSwaps::cByHero ? c.mHeroCountry
                                                                     : "");
        };
        tFilePathPtr swapped;
        // The result says whether a row applied; the output path is looked at only then. For
        // units/generic/heavy/t.mshml and USSR, the folder part units/generic becomes units/ussr
        // and heavy/t.mshml is kept, while units/genericx is another folder and doesn't match.
        EXPECT_EQ(swaps.fSwapPath(tFilePathPtr(c.mPath), countryFor, swapped), c.mSwapped != nullptr)
            << c.mPath;
        if (c.mSwapped != nullptr)
        {
            EXPECT_EQ(swapped, tFilePathPtr(c.mSwapped)) << c.mPath;
        }
    }
    // With the country given directly, the by-level row applies too, and a path without a
    // replacement comes back unchanged.
    EXPECT_EQ(swaps.fSwapForCountry(tFilePathPtr("levels/env/sky.mshml"), tStringPtr("USSR")),
              tFilePathPtr("levels/env/sky_ussr.mshml"));
    EXPECT_EQ(swaps.fSwapForCountry(tFilePathPtr("levels/env/sky.mshml"), tStringPtr("GB")),
              tFilePathPtr("levels/env/sky.mshml"));
}

TEST_F(ResourceSwaps, NothingSwapsWithoutBothTables)
{
    // The behaviour column holds plain integers here. The row matches the path and has a USA cell,
    // so only the absent folder table can stop the swap.
    tLoadedTable individualOnly(R"(
[table IndividualResourceOverrideTable]
row              | SwapBehavior:Int | USA:f
units/tank.mshml | 0                | units/usa/tank.mshml
)");
    ASSERT_TRUE(individualOnly.fOk()) << individualOnly.fError();
    tFilePathPtr swapped;
    // Answers USA for whatever behaviour is asked, so a missing country can't be the reason for a
    // refusal.
    const auto usa = [](s32) { return tStringPtr("USA"); };
    EXPECT_FALSE(
        tResourceSwaps(&individualOnly.fFile()).fSwapPath(tFilePathPtr("units/tank.mshml"), usa, swapped));
    EXPECT_FALSE(tResourceSwaps(nullptr).fSwapPath(tFilePathPtr("units/tank.mshml"), usa, swapped));
}
} // namespace
} // namespace Ekr::Testing
