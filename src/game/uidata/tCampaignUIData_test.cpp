#include "game/uidata/tCampaignUIData.hpp"

#include "tLevelFixtures_test.hpp"

#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;
using Testing::fLevelKey;

// Rows out of name order, so the store's order (by name) and the row order differ. Zulu has
// the two decorations; Tut and Side do not count towards progress, nor does Hidden.
constexpr const char* cCampaign =
    "[table Camp]\n"
    "row | Tags:s[] | Decorations:ForeignKeyArray\n"
    "Zulu | ShowInLevelTab | datatables/decorations.tab, Decorations, KillFifty; "
    "datatables/decorations.tab, Decorations, NoLeaks\n"
    "Alpha | ShowInLevelTab\n"
    "Mike | ShowInLevelTab\n"
    "Tut | ShowInLevelTab, Tutorial\n"
    "Side | ShowInLevelTab, SideMission\n"
    "Hidden |\n";

struct tFakeLobby final : tLobbyServices
{
    Ekr::u32 fSessionState() override { return mState; }
    tLevelData* fCurrentLobbyLevelData() override { return &mLevel; }
    Ekr::s32 fPrimaryHeroCampaignTableIndex() override { return 5; }

    Ekr::u32 mState = 0;
    tLevelData mLevel;
};

class CampaignUIData : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        tLevelUIData::fExportFuiInterface();
        tCampaignUIData::fExportFuiInterface();
        tLevelProgress::fSetDecorationTable(tDecorationTable::fCreate(fLoaded("DataTables/Decorations.tab")));
        fWriteTable("DataTables/Camp.tabb", cCampaign);
        mTracker = tCampaignProgress::fCreate(fLoaded("DataTables/Camp.tab"));
        ASSERT_TRUE(mTracker && mTracker->fIsLoaded());
    }
    void TearDown() override
    {
        tLevelProgress::fSetDecorationTable(tDecorationTablePtr());
        Testing::tLevelFixtures::TearDown();
    }
    tLevelScores& fScores(const char* level)
    {
        return tLevelProgress::fFindOrAddScores(*mTracker->fFindTable(mCamp), fLevelKey(level));
    }
    static std::vector<std::string> fNames(const tCampaignUIData& campaign)
    {
        std::vector<std::string> names;
        for (const tLevelUIData& level : campaign.mLevels)
        {
            names.emplace_back(level.mLevelKey.fView());
        }
        return names;
    }
    static tDataStoreResult fAsk(tCampaignUIData& campaign, const char* name, tDataStoreResult::eKind kind,
                                 Ekr::tFuiFunctionArgs args = {})
    {
        tDataStoreResult result;
        const Ekr::tDataStoreObject object =
            Ekr::tFuiDataStore::fInstance().fObject(&campaign, tCampaignUIData::cDataStoreName);
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, args, result)) << name;
        return result;
    }

    const Ekr::tStringPtr mCamp = fLevelKey("Camp");
    tLevelProgressPtr mTracker;
};

// A campaign lists its levels in row order, a weekly war's week in mission order; a record
// whose level the table lacks comes last. A tracker without the table leaves the list alone.
TEST_F(CampaignUIData, BuildListsLevelsInTheTrackersOrder)
{
    fScores("Aaa_Gone");
    tCampaignUIData campaign;
    campaign.mCurrentLevelIndex = 9;
    campaign.fBuild(mTracker, mCamp);
    EXPECT_EQ(fNames(campaign),
              (std::vector<std::string>{"Zulu", "Alpha", "Mike", "Tut", "Side", "Hidden", "Aaa_Gone"}));
    EXPECT_EQ(campaign.mCurrentLevelIndex, 9) << "the chosen index is kept";
    EXPECT_EQ(campaign.fCurrentLevel(), nullptr);

    campaign.fBuild(mTracker, fLevelKey("NoSuchTable"));
    EXPECT_EQ(campaign.mLevels.fCount(), 7u);

    const tLevelProgressPtr war =
        tWeeklyWarProgress::fCreate(fLevelKey("WarA"), tWeeklyWarTable::fCreate(fLoaded("DataTables/WeeklyWar.tab")),
                                    tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR")));
    ASSERT_TRUE(war);
    tLevelProgress::fFindOrAddScores(*war->fFindTable(fLevelKey("WeekA1")), fLevelKey("War_M0"));
    tCampaignUIData week;
    week.fBuild(war, fLevelKey("WeekA1"));
    EXPECT_EQ(fNames(week), (std::vector<std::string>{"War_M1", "War_M2", "War_M3", "War_M0"}));
}

// Each counted level weighs 4 (a platinum medal); tutorials, side missions and levels not in
// the level tab do not count, and with none counted the progress is 0.
TEST_F(CampaignUIData, ProgressIsTheShareOfTheBestMedals)
{
    fScores("Zulu").fRaiseMedalProgress(2, tLevelScores::cMedalOverall, 4);
    fScores("Alpha").fRaiseMedalProgress(2, tLevelScores::cMedalOverall, 4);
    fScores("Tut").fRaiseMedalProgress(2, tLevelScores::cMedalOverall, 4);
    fScores("Side").fRaiseMedalProgress(2, tLevelScores::cMedalOverall, 4);
    fScores("Hidden").fRaiseMedalProgress(2, tLevelScores::cMedalOverall, 4);
    tCampaignUIData campaign;
    campaign.fBuild(mTracker, mCamp);
    EXPECT_FLOAT_EQ(campaign.fProgressPercent(2), 8.0f / 12.0f);
    EXPECT_FLOAT_EQ(fAsk(campaign, "progressPercent", tDataStoreResult::cFloat, {2}).mFloat, 8.0f / 12.0f);
    EXPECT_FLOAT_EQ(campaign.fProgressPercent(1), 0.0f);

    tCampaignUIData uncounted;
    for (const tLevelUIData& level : campaign.mLevels)
    {
        if (level.mLevelKey == fLevelKey("Tut") || level.mLevelKey == fLevelKey("Side") ||
            level.mLevelKey == fLevelKey("Hidden"))
        {
            uncounted.mLevels.fPushBack(level);
        }
    }
    ASSERT_EQ(uncounted.mLevels.fCount(), 3u);
    EXPECT_EQ(uncounted.fProgressPercent(2), 0.0f);
    EXPECT_EQ(tCampaignUIData().fProgressPercent(2), 0.0f);
}

// Outside the game lobby a chosen index is only stored; in it the level, its earned
// decorations (bit n for decoration n) and its medal on NORMAL go to the lobby's level data.
TEST_F(CampaignUIData, ChoosingALevelInTheGameLobbyPublishesIt)
{
    fScores("Zulu").fSetGoalComplete(1, true);
    fScores("Zulu").fRaiseMedalProgress(1, tLevelScores::cMedalOverall, 3);
    tCampaignUIData campaign;
    campaign.fBuild(mTracker, mCamp);
    tFakeLobby lobby;
    lobby.mLevel.mLevelRow = -7;
    tLobbyServices::tScoped scope(lobby);

    fAsk(campaign, "currentLevelIndex", tDataStoreResult::cInt, {2});
    EXPECT_EQ(fAsk(campaign, "currentLevelIndex", tDataStoreResult::cInt).mInt, 2);
    EXPECT_EQ(lobby.mLevel.mLevelRow, -7) << "not in the game lobby";

    lobby.mState = tCampaignUIData::cGameLobbyState;
    campaign.fSetCurrentLevelIndex(7);
    EXPECT_EQ(campaign.mCurrentLevelIndex, 7);
    EXPECT_EQ(lobby.mLevel.mLevelRow, -7) << "no level at the index";

    campaign.fSetCurrentLevelIndex(0);
    EXPECT_EQ(lobby.mLevel.mLevelRow, 0);
    EXPECT_EQ(lobby.mLevel.mLevelTableIndex, 5);
    EXPECT_EQ(lobby.mLevel.mMedal, 3);
    EXPECT_EQ(lobby.mLevel.mDecorationBits, 2u);

    EXPECT_NE(fAsk(campaign, "level", tDataStoreResult::cObject, {5}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk(campaign, "level", tDataStoreResult::cObject, {6}).mObject.mInstance, nullptr);
}
} // namespace
} // namespace Gav
