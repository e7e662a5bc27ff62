#include "game/uidata/tMultiplayerCoopService.hpp"

#include "engine/ui/tFuiDataStore.hpp"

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
        second.fData().mMedalIconPath =
            Ekr::tFilePathPtr("gui/textures/endgamescreens/medals/overall_gold_xl_g.png");
        second.fData().mLevelName = Ekr::tLocalizedString::fFromCString("Dev Valley");
        ASSERT_TRUE(store.fRequest(data, "fMedalIconPath", Ekr::tDataStoreResult::cText, {}, result));
        EXPECT_EQ(result.mText.fToCString(), "gui\\textures\\endgamescreens\\medals\\overall_gold_xl_g.png");
        ASSERT_TRUE(store.fRequest(data, "fLevelName", Ekr::tDataStoreResult::cText, {}, result));
        EXPECT_EQ(result.mText.fToCString(), "Dev Valley");
        EXPECT_FALSE(store.fRequest(data, "fLevelName", Ekr::tDataStoreResult::cInt, {}, result));
    }
    EXPECT_EQ(store.fFindInstance(tMultiplayerCoopService::cInstanceName).mInstance, nullptr);
}
} // namespace
} // namespace Gav
