#include "game/app/tGameApp.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "game/level/tResourceSwaps.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

tPlayerPtr fPlayerOf(Ekr::s32 team, Ekr::s32 id, Ekr::u32 slot, const char* country)
{
    tPlayerPtr player(new tPlayer);
    player->mTeam = team;
    player->mPlayerId = id;
    player->mNetSlotIndex = slot;
    player->fSetCountry(tStringPtr(country));
    return player;
}

// Without level tables the application answers as for empty ones; a missing table says nothing
// about the end of the campaign.
TEST(tGameAppLevels, WithoutTablesTheAnswersAreEmpty)
{
    tGameApp app;
    EXPECT_EQ(app.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);
    EXPECT_EQ(app.fLevelTable(tGameApp::cDataTableCount), nullptr);
    EXPECT_EQ(app.fNumLevelsInTable(0), 0u);
    tLevelLoadInfo campaign;
    campaign.mMapType = 7;
    app.fSetCurrentLevelLoadInfo(campaign);
    EXPECT_FALSE(app.fIsFinalCampaignLevel());
    EXPECT_EQ(app.fCurrentLevelLoadTextPosition(), 3);
    Ekr::tRandom random(3);
    EXPECT_EQ(app.fPickRandomLevel(random, 5), -1);

    tLevelLoadInfo record;
    app.fGetLevelLoadInfo(record, 5, 0);
    EXPECT_EQ(record.mMapType, -1);

    // The level-wide overrides start from nothing, also when there is no table to add any.
    app.fResourceDepot().fAddRedirect(Ekr::tFilePathPtr("a.mshml"), Ekr::tFilePathPtr("b.mshml"));
    app.fApplyLevelResourceOverrides();
    const Ekr::tResourceId id = Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("a.mshml"));
    EXPECT_EQ(app.fResourceDepot().fApplyRedirects(id).mPath, id.mPath);
}

TEST(tGameAppLevels, SwapCountriesComeFromTeamsHeroesAndTheLevel)
{
    tGameApp app;
    tLevelLoadInfo level;
    level.mCountry = tStringPtr("USA");
    level.mEnemyCountry = tStringPtr("USSR");
    app.fSetCurrentLevelLoadInfo(level);
    app.fAddPlayer(fPlayerOf(0, 0, 5, "GB"));
    app.fAddPlayer(fPlayerOf(0, 1, 2, "FR"));
    app.fAddPlayer(fPlayerOf(2, 2, 0, "DEFAULT"));
    app.fSetThemePlayerPick(0, 3);

    using tSwaps = tResourceSwaps;
    struct tCase
    {
        bool mHasDescription;
        Ekr::s32 mTeam;
        Ekr::s32 mPlayerId;
        Ekr::s32 mBehaviour;
        const char* mCountry;
    };
    const tCase cases[] = {
        // Pick 3 of team 0's two players is its second, in the order of the player list.
        {true, 0, -1, tSwaps::cByTeam, "FR"},
        // A team without players takes the level's enemy country.
        {true, 1, -1, tSwaps::cByTeam, "USSR"},
        {true, 2, -1, tSwaps::cByTeam, ""},
        {true, 3, -1, tSwaps::cByTeam, ""},
        {true, -1, 0, tSwaps::cByHero, "GB"},
        {true, -1, 7, tSwaps::cByHero, ""},
        {true, -1, 8, tSwaps::cByHero, ""},
        {true, -1, -1, tSwaps::cByMap, "USA"},
        {false, 0, 0, tSwaps::cByTeam, ""},
        {false, 0, 0, tSwaps::cByMap, "USA"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(app.fSwapCountry(c.mHasDescription, c.mTeam, c.mPlayerId, c.mBehaviour).fView(), c.mCountry)
            << c.mTeam << " " << c.mPlayerId << " " << c.mBehaviour;
    }

    // In a networked level the team's players are ordered by their network slots.
    level.mGameMode.fAdd(tGameMode::cNetworked);
    app.fSetCurrentLevelLoadInfo(level);
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(0)->fCountry(), tStringPtr("GB"));
    app.fSetThemePlayerPick(0, 0);
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(0)->fCountry(), tStringPtr("FR"));
    EXPECT_EQ(app.fGetThemeControllingTeamPlayer(1), nullptr);
}

TEST(tGameAppLevels, TheRandomTeamIsTheRemainderOfTheScaledDraw)
{
    // floor(r x 2^32 + 0.5) mod 3, worked out by hand.
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.0f), 0u);
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.5f), 2u);  // 2^31 = 2147483648 = 3 x 715827882 + 2
    EXPECT_EQ(tGameApp::fTeamOfDraw(0.25f), 1u); // 2^30 = 1073741824 = 3 x 357913941 + 1
    // The largest draw: (1 - 2^-23) x 2^32 = 2^32 - 2^9 = 4294966784 = 3 x 1431655594 + 2.
    EXPECT_EQ(tGameApp::fTeamOfDraw(1.0f - 1.0f / 8388608.0f), 2u);
}
} // namespace
} // namespace Gav
