/*
 * Checks the co-op service from three sides: its life as a named UI instance, the snapshot built
 * from level data, and the refresh that depends on the front end. The builder is static, so the
 * icon tests call it directly with hand-filled level records. The refresh test puts a fake in
 * place of the lobby services and reads the outcome from the return value, the snapshot and the
 * recorded calls.
 */
#include "game/uidata/tMultiplayerCoopService.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tDecorationTable.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tLevelTable.hpp"
#include "game/uidata/tLobbyServices.hpp"
#include "tLevelFixtures_test.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace Gav
{
namespace
{
TEST(MultiplayerCoopService, TheNamedInstanceHandsOutOneSnapshotUntilTheServiceGoes)
{
    tMultiplayerCoopService::fExportServiceFuiInterface();
    tMultiplayerCoopService::fExportDataFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    Ekr::tDataStoreResult result;
    // An optional lets the test end the first service while the second is still alive, which is
    // the order the destructor's ownership check exists for.
    std::optional<tMultiplayerCoopService> first;
    first.emplace();
    {
        tMultiplayerCoopService second;
        EXPECT_EQ(store.fFindInstance(tMultiplayerCoopService::cInstanceName).mInstance, &second)
            << "the later service takes the name";
        first.reset();
        EXPECT_EQ(store.fFindInstance(tMultiplayerCoopService::cInstanceName).mInstance, &second)
            << "the earlier one leaves the name it no longer holds";

        ASSERT_TRUE(
            store.fExecute(tMultiplayerCoopService::cInstanceName, "fMultiplayerCoopData", {}, result));
        const Ekr::tDataStoreObject data = result.mObject;
        ASSERT_NE(data.mInstance, nullptr);
        ASSERT_TRUE(
            store.fExecute(tMultiplayerCoopService::cInstanceName, "fMultiplayerCoopData", {}, result));
        EXPECT_EQ(result.mObject.mInstance, data.mInstance) << "the same snapshot again";

        // A new snapshot is empty; the getters read its members.
        for (const char* getter : {"fLevelName", "fBackgroundPath", "fDecoration1IconPath",
                                   "fDecoration2IconPath", "fMedalIconPath"})
        {
            ASSERT_TRUE(store.fRequest(data, getter, Ekr::tDataStoreResult::cText, {}, result)) << getter;
            EXPECT_EQ(result.mText.fToCString(), "") << getter;
        }
        // The values are written through fData while data was fetched earlier. The getters still
        // see them, because the object points at the live snapshot and not at a copy.
        second.fData().mMedalIconPath =
            Ekr::tFilePathPtr("gui/textures/endgamescreens/medals/overall_gold_xl_g.png");
        second.fData().mLevelName = Ekr::tLocalizedString::fFromCString("Dev Valley");
        ASSERT_TRUE(store.fRequest(data, "fMedalIconPath", Ekr::tDataStoreResult::cText, {}, result));
        // The path was given with forward slashes and comes back with backslashes, so the expected
        // text is the form tFilePathPtr stores.
        EXPECT_EQ(result.mText.fToCString(), "gui\\textures\\endgamescreens\\medals\\overall_gold_xl_g.png");
        ASSERT_TRUE(store.fRequest(data, "fLevelName", Ekr::tDataStoreResult::cText, {}, result));
        EXPECT_EQ(result.mText.fToCString(), "Dev Valley");
        // A text getter asked for an integer has to refuse the request rather than convert.
        EXPECT_FALSE(store.fRequest(data, "fLevelName", Ekr::tDataStoreResult::cInt, {}, result));
    }
    EXPECT_EQ(store.fFindInstance(tMultiplayerCoopService::cInstanceName).mInstance, nullptr);
}

TEST(MultiplayerCoopService, MedalIconsByValue)
{
    const struct
    {
        // The values sit on both sides of each end of the range: 0 and 4 are the first and last
        // icons, 5 and -1 the nearest values without one.
        Ekr::s32 mMedal;
        const char* mPath;
    } cases[] = {
        {0, "Gui/Textures/EndGameScreens/Medals/framefill_overall_lg_g.png"},
        {4, "Gui/Textures/EndGameScreens/Medals/overall_platinum_xl_g.png"},
        {5, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
    {
        tLevelData level;
        level.mMedal = c.mMedal;
        // The expected path also goes through tFilePathPtr, so both sides have the same slash form
        // and the comparison is about the choice of icon.
        EXPECT_STREQ(tMultiplayerCoopService::fBuildData(level, nullptr, nullptr)->mMedalIconPath.fCStr(),
                     Ekr::tFilePathPtr(c.mPath).fCStr())
            << c.mMedal;
    }
}

// The war table (index 6): War_M1 names both goals, War_M3 only its first, War_M2 none.
class MultiplayerCoopData : public Testing::tLevelFixtures
{
protected:
    void SetUp() override
    {
        Testing::tLevelFixtures::SetUp();
        mDecorations = tDecorationTable::fCreate(fLoaded("DataTables/Decorations.tab"));
        mWar = tLevelTable::fFindOrCreateByIndex(mLevels, 6);
        // A fatal failure here keeps the test body from running, so the tests can use mWar without
        // checking it again.
        ASSERT_TRUE(mWar);
    }
    tDecorationTablePtr mDecorations;
    tLevelTablePtr mWar;
};

TEST_F(MultiplayerCoopData, DecorationIconsFollowTheEarnedBits)
{
    const struct
    {
        // Row 0 with 0x01 has bit 0 set and bit 1 clear, hence first done and second open; 0x02
        // swaps them. Rows 2 and 1 have both bits set, which shows that an earned bit yields no
        // icon where the row names no decoration.
        Ekr::s32 mRow;
        Ekr::u8 mBits;
        const char* mFirst;
        const char* mSecond;
    } cases[] = {
        {0, 0x01, "gui/deco/kill_done.png", "gui/deco/leak_open.png"},
        {0, 0x02, "gui/deco/kill_open.png", "gui/deco/leak_done.png"},
        {2, 0x03, "gui/deco/leak_done.png", ""},
        {1, 0x03, "", ""},
    };
    for (const auto& c : cases)
    {
        tLevelData level;
        level.mLevelTableIndex = 6;
        level.mLevelRow = c.mRow;
        level.mDecorationBits = c.mBits;
        const auto data = tMultiplayerCoopService::fBuildData(level, mWar.fGetRawPtr(), mDecorations.fGetRawPtr());
        EXPECT_STREQ(data->mDecoration1IconPath.fCStr(), Ekr::tFilePathPtr(c.mFirst).fCStr()) << c.mRow << int(c.mBits);
        EXPECT_STREQ(data->mDecoration2IconPath.fCStr(), Ekr::tFilePathPtr(c.mSecond).fCStr()) << c.mRow << int(c.mBits);
    }
}

// With the front end unloaded a refresh tells nothing and keeps the snapshot; loaded, it
// rebuilds it from the game lobby's level and calls the movie.
TEST(MultiplayerCoopService, RefreshNeedsTheFrontEnd)
{
    struct tFake final : tLobbyServices
    {
        const tLevelData* fGameLevelData() override { return &mLevel; }
        bool fFrontEndLoaded() override { return mLoaded; }
        void fCallFrontEnd(const char* path) override { mCalls.push_back(path); }
        tLevelData mLevel;
        bool mLoaded = false;
        std::vector<std::string> mCalls;
    } fake;
    // Declared after the fake, so it is destroyed before the object it refers to.
    tLobbyServices::tScoped scope(fake);
    tMultiplayerCoopService service;
    tMultiplayerCoopData* const first = &service.fData();
    EXPECT_EQ(&service.fData(), first);
    fake.mLevel.mMedal = 3;
    EXPECT_EQ(service.fRefresh(), 0);
    // The address is unchanged, so the refused refresh did not swap the snapshot although the
    // level's medal had already changed to 3.
    EXPECT_EQ(&service.fData(), first);
    EXPECT_TRUE(fake.mCalls.empty());
    fake.mLoaded = true;
    EXPECT_EQ(service.fRefresh(), 1);
    EXPECT_STREQ(service.fData().mMedalIconPath.fCStr(),
                 Ekr::tFilePathPtr("Gui/Textures/EndGameScreens/Medals/overall_gold_xl_g.png").fCStr());
    // Exactly one entry: the accepted refresh called the movie once, and the refused one added
    // nothing.
    EXPECT_EQ(fake.mCalls, (std::vector<std::string>{"MultiplayerCoopController.fRefresh"}));
}
} // namespace
} // namespace Gav
