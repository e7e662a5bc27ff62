/*
 * Checks the player's UI data by name through the data store, as the screens reach it, and by
 * direct calls. Each test starts with the hero table and the level file set as globals and with
 * hero records made from them, which `fRebuild` hands to the object under test. What the object
 * asks of its player lands in a fake owner that logs the calls. The UI classes must be registered
 * before the first request, and the globals are released after each test.
 */
#include "game/uidata/tPlayerUIData.hpp"

#include "tLevelFixtures_test.hpp"

#include "game/uidata/tHeroTable.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;
using Ekr::tStringPtr;
using Testing::fLevelKey;

// Three heroes, the second available only from 2099; each hero's own campaign is the fixture's
// UsaCampaign (Campaign01 opens it, Campaign02 needs Campaign01).
constexpr const char* cPlayerUIHeroes = "[table Heros]\n"
                                "row | CampaignKey:s | UnlockedByDefault:b | AvailableStart:dt | AvailableEnd:dt\n"
                                "Able | UsaCampaign | true | 2000-01-01 | 2200-01-01\n"
                                "Baker | UsaCampaign | true | 2099-01-01 | 2200-01-01\n"
                                "Charlie | UsaCampaign | true | 2000-01-01 | 2200-01-01\n";

// Keeps the hero selected, so a choice made through the data can be read back through it. Calls
// that change something are appended to `mCalls`, which lets a test compare their number and
// order.
struct tFakeUIDataOwner final : tPlayerUIDataOwner
{
    tStringPtr fSelectedHeroKey() override { return mSelected; }
    void fSelectHero(const tStringPtr& key) override
    {
        mSelected = key;
        mCalls.push_back("select " + std::string(key.fView()));
    }
    void fAddSessionStat(const tStringPtr& stat, Ekr::f32 value) override
    {
        mCalls.push_back("stat " + std::string(stat.fView()));
        // The log holds only the stat's name. The amounts are summed here, so counting 2 in one
        // call would show although the log looks the same.
        mStat += value;
    }
    void fSaveProfile() override { mCalls.emplace_back("save"); }
    void fSendHeroChoice() override { mCalls.emplace_back("send"); }
    tStore* fStore() override { return nullptr; }
    tStoreCustomer* fStoreCustomer() override { return nullptr; }
    Ekr::tDataStoreObject fSocialFeed() override { return {}; }
    Ekr::tDataStoreObject fNewsFeed() override { return {}; }

    tStringPtr mSelected;
    std::vector<std::string> mCalls;
    Ekr::f32 mStat = 0.0f;
};

// Gives each test the records of Able, Baker, Charlie and Nobody, at `mRecords` 0 to 3. Only Able
// and Charlie get listed, so Charlie is record 2 but hero 1.
class PlayerUIData : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        tCampaignProgress::fSetLevelTablesFile(mLevels);
        fWriteTable("DataTables/Heros.tabb", cPlayerUIHeroes);
        mHeroTable = fLoaded("DataTables/Heros.tab");
        ASSERT_NE(tHeroTable::fLoadGlobal(mHeroTable, 0), nullptr);
        tLevelUIData::fExportFuiInterface();
        tCampaignUIData::fExportFuiInterface();
        tPlayerUIData::fExportFuiInterface();
        for (const char* key : {"Able", "Baker", "Charlie", "Nobody"})
        {
            tHeroConfigInfoPtr config(new tHeroConfigInfo);
            // Nobody is not a row of the table, so its record carries whatever index the lookup
            // gives for an unknown name. It is there to be left out by the rebuild.
            config->fSetRow(tHeroTable::fInstance().fRowIndex(tStringPtr(key)), tStringPtr(key));
            mRecords.emplace_back(new tHeroRecord(config));
        }
    }
    void TearDown() override
    {
        // Undoes the setup in reverse: the records, whose configs refer to rows of the hero table,
        // go before the table, and the base fixture goes last.
        mRecords.clear();
        tHeroTable::fReleaseGlobal();
        tCampaignProgress::fSetLevelTablesFile(Ekr::tResourcePtr());
        Testing::tLevelFixtures::TearDown();
    }
    // Plays the profile's part: it visits the records in vector order, which fixes the hero
    // indices, and stops when the visitor answers false. An empty vector is valid.
    void fRebuild(tPlayerUIData& data, const std::vector<tHeroRecordPtr>& records)
    {
        data.fRebuild(
            [&records](const std::function<bool(tHeroRecord&)>& visit)
            {
                for (const tHeroRecordPtr& record : records)
                {
                    if (!visit(*record))
                    {
                        return;
                    }
                }
            });
    }
    // Sends one request the way a screen does. A refused request fails the test without stopping
    // it, and the caller still gets a result.
    static tDataStoreResult fAsk(tPlayerUIData& data, const char* name, tDataStoreResult::eKind kind,
                                 Ekr::tFuiFunctionArgs args = {})
    {
        tDataStoreResult result;
        const Ekr::tDataStoreObject object = Ekr::tFuiDataStore::fInstance().fObject(&data, tPlayerUIData::cDataStoreName);
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, args, result)) << name;
        return result;
    }
    static Ekr::s32 fInt(tPlayerUIData& data, const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        return fAsk(data, name, tDataStoreResult::cInt, args).mInt;
    }

    Ekr::tResourcePtr mHeroTable;
    std::vector<tHeroRecordPtr> mRecords;
};

// A hero not available now and one the table lacks are left out; every campaign list then has
// one entry per listed hero, entry i built from hero i's progress.
TEST_F(PlayerUIData, TheHeroesListedAreThoseAvailableNow)
{
    tFakeUIDataOwner owner;
    owner.mSelected = tStringPtr("Charlie");
    tPlayerUIData data(&owner);
    fRebuild(data, mRecords);
    ASSERT_EQ(data.fHeroes().size(), 2u);
    EXPECT_EQ(fInt(data, "findHeroIndex", {"Able"}), 0);
    EXPECT_EQ(fInt(data, "findHeroIndex", {"Charlie"}), 1);
    EXPECT_EQ(fInt(data, "findHeroIndex", {"Baker"}), -1);
    EXPECT_EQ(fInt(data, "findHeroIndex", {"Nobody"}), -1);
    EXPECT_EQ(fInt(data, "currentHero"), 1);
    // Comparing addresses shows that the screens are given the item in the list itself, so such a
    // pointer must not be kept across a rebuild.
    EXPECT_EQ(fAsk(data, "hero", tDataStoreResult::cObject, {1}).mObject.mInstance, &data.fHeroes()[1]);
    EXPECT_EQ(fAsk(data, "hero", tDataStoreResult::cObject, {2}).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk(data, "findHero", tDataStoreResult::cObject, {"Baker"}).mObject.mInstance, nullptr);
    for (Ekr::s32 mapType = 0; mapType < 8; ++mapType)
    {
        EXPECT_EQ(fInt(data, "campaignCountForMapType", {mapType}), 2) << mapType;
    }
    EXPECT_EQ(fInt(data, "campaignCountForMapType", {8}), 0);
    EXPECT_EQ(fAsk(data, "campaignForMapType", tDataStoreResult::cObject, {7, 2}).mObject.mInstance, nullptr);
    // Map type 6 is "WAR", a table of the fixture's level file; list 7 the heroes' own campaign.
    EXPECT_EQ(data.mCampaignsByMapType[6][0].mLevels.fCount(), 3u);
    const tCampaignUIData& own = data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][1];
    ASSERT_EQ(own.mLevels.fCount(), 4u);
    EXPECT_EQ(own.mLevels[0].mLevelKey.fView(), "Campaign01");
    // Record 2 is Charlie. Sharing its progress object, and not Baker's at record 1, shows that
    // leaving out a hero does not shift the campaigns against the heroes.
    EXPECT_EQ(own.mLevels[0].mTracker, mRecords[2]->fLevelProgressPtr());
    EXPECT_EQ(fAsk(data, "campaign", tDataStoreResult::cObject, {1}).mObject.mInstance, &own);

    data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][1].mCurrentLevelIndex = 2;
    fRebuild(data, mRecords);
    EXPECT_EQ(data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][1].mCurrentLevelIndex, 2)
        << "a rebuild keeps the level chosen";
}

// A level chosen before the selected hero's campaign lists it (the profile loads later) is
// listed alone meanwhile, also when chosen twice, and the rebuild that lists the campaign makes
// it the campaign's chosen index there; the player's next pick is then what rebuilds keep.
TEST_F(PlayerUIData, AChoiceMadeBeforeTheCampaignIsListedHoldsInIt)
{
    tFakeUIDataOwner owner;
    owner.mSelected = tStringPtr("Charlie");
    tPlayerUIData data(&owner);
    tLevelUIData level;
    level.mTableIndex = 7;
    level.mRow = 2;
    level.mTableKey = fLevelKey("UsaCampaign");
    level.mLevelKey = fLevelKey("Campaign03");
    data.fChooseLevel(level);
    data.fChooseLevel(level);
    // Asks afresh at each call, because a rebuild lists the campaigns anew and an earlier pointer
    // could dangle. No choice reads as "none" instead of a null access.
    const auto fChosen = [&data]
    {
        const tLevelUIData* const chosen = data.fSelectedLevel();
        return chosen != nullptr ? std::string(chosen->mLevelKey.fView()) : std::string("none");
    };
    EXPECT_EQ(fChosen(), "Campaign03");
    // With no hero listed yet the choice goes to hero 0's entry, and the second call finds the
    // level already there, so the count stays 1.
    EXPECT_EQ(data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][0].mLevels.fCount(), 1u);

    fRebuild(data, mRecords);
    ASSERT_EQ(data.mCurrentHero, 1) << "Charlie, the second hero listed";
    const tCampaignUIData& own = data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][1];
    ASSERT_EQ(own.mLevels.fCount(), 4u) << "the campaign as its table lists it";
    // Campaign03 is the third level, hence index 2. The count of 4 above, rather than 5, shows
    // that the choice was matched and not appended.
    EXPECT_EQ(own.mCurrentLevelIndex, 2);
    EXPECT_EQ(fChosen(), "Campaign03");
    EXPECT_NE(data.fSelectedLevel()->mTracker, nullptr) << "the campaign's own entry";

    // Were the early choice still held after being matched, the next rebuild would put the index
    // back to 2.
    data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][1].fSetCurrentLevelIndex(0);
    fRebuild(data, mRecords);
    EXPECT_EQ(fChosen(), "Campaign01") << "the player's pick";
}

// A level is locked unless some listed hero has it unlocked; with no heroes every level is.
TEST_F(PlayerUIData, ACampaignLevelIsLockedUnlessAHeroHasItOpen)
{
    tPlayerUIData data;
    fRebuild(data, {});
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {0, 1}), 1);

    fRebuild(data, mRecords);
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {0, 1}), 0);
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {1, 1}), 1) << "Campaign02 needs Campaign01";
    EXPECT_FALSE(data.fIsCampaignLevelCompleteForAnyHero(0, 1));
    // Charlie completes Campaign01 on difficulty 1 while Able does not. No rebuild follows, so the
    // answers below must come from the record's live progress and not from a copy taken when the
    // lists were built.
    mRecords[2]->fLevelProgress().fScores(fLevelKey("UsaCampaign"), fLevelKey("Campaign01"))
        ->fRaiseMedalProgress(1, tLevelScores::cMedalOverall, 1);
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {1, 1}), 0) << "one hero is enough";
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {1, 2}), 1) << "complete on difficulty 1 only";
    EXPECT_TRUE(data.fIsCampaignLevelCompleteForAnyHero(0, 1));
    EXPECT_EQ(fInt(data, "isCampaignLevelLocked", {9, 1}), 1) << "no such level";
}

// Choosing a hero selects it, counts exactly one choice, saves once and tells the session;
// without a player nothing happens and the answers are empty.
TEST_F(PlayerUIData, ChoosingAHeroCountsSavesAndSendsOnce)
{
    tFakeUIDataOwner owner;
    tPlayerUIData data(&owner);
    fRebuild(data, mRecords);
    fAsk(data, "currentHeroKey", tDataStoreResult::cString, {"Charlie"});
    // The order matters as well as the number: the hero is selected before the save, so the save
    // comes when the new choice is in place.
    EXPECT_EQ(owner.mCalls,
              (std::vector<std::string>{"select Charlie", "stat SESSION_STATS_HEROS_CHOSEN", "save", "send"}));
    EXPECT_EQ(owner.mStat, 1.0f);
    EXPECT_EQ(fAsk(data, "currentHeroKey", tDataStoreResult::cString).mString, "Charlie");
    owner.mCalls.clear();
    fAsk(data, "currentHero", tDataStoreResult::cInt, {0});
    EXPECT_EQ(owner.mCalls.front(), "select Able");
    owner.mCalls.clear();
    EXPECT_EQ(fInt(data, "currentHero", {2}), 0) << "past the list: nothing chosen";
    EXPECT_TRUE(owner.mCalls.empty());

    // The fake still has Able selected and the hero list is still filled, so the empty answers
    // below show that a detached owner is not consulted.
    data.fSetOwner(nullptr);
    fAsk(data, "currentHeroKey", tDataStoreResult::cString, {"Charlie"});
    EXPECT_TRUE(owner.mCalls.empty());
    EXPECT_EQ(fAsk(data, "currentHeroKey", tDataStoreResult::cString).mString, "");
    EXPECT_EQ(fInt(data, "currentHero"), -1);
    EXPECT_EQ(fAsk(data, "newsFeed", tDataStoreResult::cObject).mObject.mInstance, nullptr);
    EXPECT_EQ(fAsk(data, "socialFeed", tDataStoreResult::cObject).mObject.mInstance, nullptr);
}

// The items of the last box opened, in draw order, until cleared.
TEST_F(PlayerUIData, UnlockedItemsLastUntilCleared)
{
    // Registered here and not in `SetUp`, since this is the one test that asks for an unlocked
    // item as an object.
    tUnlockedItemUI::fExportFuiInterface();
    tPlayerUIData data;
    tUnlockedItemUI item;
    item.mXPGiven = 40;
    data.fAddUnlockedItem(item);
    data.fAddUnlockedItem(tUnlockedItemUI());
    EXPECT_EQ(fInt(data, "unlockedItemCount"), 2);
    // Read after both additions, because a growing vector may move its items and leave an earlier
    // address stale.
    EXPECT_EQ(fAsk(data, "unlockedItem", tDataStoreResult::cObject, {0}).mObject.mInstance, &data.fUnlockedItems()[0]);
    EXPECT_EQ(data.fUnlockedItems()[0].mXPGiven, 40);
    EXPECT_EQ(fAsk(data, "unlockedItem", tDataStoreResult::cObject, {2}).mObject.mInstance, nullptr);
    EXPECT_EQ(fInt(data, "clearUnlockedItems"), 0);
    EXPECT_EQ(fInt(data, "unlockedItemCount"), 0);
}
} // namespace
} // namespace Gav
