/*
 * Asks the fly-in data for its answers by name through the UI data store, so the exported
 * interface is checked together with the values behind it. The fixture puts a decoration table
 * into tLevelProgress and makes a campaign tracker from the inherited levels. Each test then
 * builds data from a record and compares what comes back, also past the decoration count.
 */
#include "game/level/presentation/tFlyInService.hpp"

#include "game/uidata/tLevelFixtures_test.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;
using Testing::fLevelKey;

class FlyInData : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        // The base goes first, since mLevels, used below, is inherited from it.
        Testing::tLevelFixtures::SetUp();
        tFlyInData::fExportFuiInterface();
        tLevelProgress::fSetDecorationTable(tDecorationTable::fCreate(fLoaded("DataTables/Decorations.tab")));
        mTracker = tCampaignProgress::fCreate(mLevels);
    }
    void TearDown() override
    {
        // The table is set on tLevelProgress itself and not on a tracker, so it would stay for
        // later tests unless taken out here.
        tLevelProgress::fSetDecorationTable(tDecorationTablePtr());
        Testing::tLevelFixtures::TearDown();
    }
    static tLevelLoadInfo fRecord(const char* level)
    {
        tLevelLoadInfo record;
        record.mTableName = fLevelKey("UsaCampaign");
        record.mRowName = fLevelKey(level);
        return record;
    }
    // The kind must match the member the caller then reads: cInt with mInt, cString with mString,
    // cText with mText. EXPECT is used because a fatal assertion cannot stand in a function that
    // returns a value.
    static tDataStoreResult fAsk(tFlyInData& data, const char* name, tDataStoreResult::eKind kind,
                                 Ekr::tFuiFunctionArgs args = {})
    {
        tDataStoreResult result;
        const Ekr::tDataStoreObject object =
            Ekr::tFuiDataStore::fInstance().fObject(&data, tFlyInData::cDataStoreName);
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, kind, args, result)) << name;
        return result;
    }
    static std::string fPath(tFlyInData& data, Ekr::s32 index)
    {
        return fAsk(data, "DecorationPath", tDataStoreResult::cString, {index}).mString;
    }

    tLevelProgressPtr mTracker;
};

// Campaign01's KillFifty icon follows the goal bit at each request; past the count every answer
// is empty.
TEST_F(FlyInData, DecorationIconsFollowTheProgressAtEachRequest)
{
    tFlyInData data(fRecord("Campaign01"), mTracker);
    EXPECT_EQ(fAsk(data, "DecorationCount", tDataStoreResult::cInt).mInt, 2);
    EXPECT_EQ(fPath(data, 0), "gui\\deco\\kill_open.png");
    // The data already exists when goal 0 is set, so the changed path below cannot come from its
    // construction.
    mTracker->fScores(fLevelKey("UsaCampaign"), fLevelKey("Campaign01"))->fSetGoalComplete(0, true);
    EXPECT_EQ(fPath(data, 0), "gui\\deco\\kill_done.png");
    EXPECT_EQ(fPath(data, 1), "gui\\deco\\leak_open.png");
    EXPECT_EQ(fPath(data, 2), "");
    EXPECT_EQ(fPath(data, -1), "");
}

// One decoration, none, and no tracker (a weekly-war level whose war has none).
TEST_F(FlyInData, LevelsWithFewerDecorationsAnswerEmptyPastTheirCount)
{
    tFlyInData one(fRecord("Campaign02"), mTracker);
    EXPECT_EQ(one.fDecorationCount(), 1u);
    EXPECT_EQ(fPath(one, 1), "");
    EXPECT_EQ(fAsk(one, "DecorationName", tDataStoreResult::cText, {1}).mText.fLength(), 0u);
    // Each element is copied because fAsk needs a modifiable object and a braced list holds
    // constant ones.
    for (tFlyInData none : {tFlyInData(fRecord("Bonus"), mTracker), tFlyInData(fRecord("Campaign01"))})
    {
        EXPECT_EQ(fAsk(none, "DecorationCount", tDataStoreResult::cInt).mInt, 0);
        EXPECT_EQ(fPath(none, 0), "");
        EXPECT_EQ(fAsk(none, "DecorationDescription", tDataStoreResult::cText, {0}).mText.fLength(), 0u);
    }
}
} // namespace
} // namespace Gav
