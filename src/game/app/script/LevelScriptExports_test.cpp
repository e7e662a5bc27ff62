#include "game/app/script/LevelScriptExports.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"

#include "game/app/tGameApp.hpp"

#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
class LevelScripts : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        mApp.fExportScriptInterface(fVm());
    }

    tGameApp mApp;
};

// The tests read the flag byte as the mode's rules say; survival and the other rule flags do not
// make a game multiplayer.
TEST_F(LevelScripts, GameModeTestsInScriptAndUi)
{
    struct tCase
    {
        const char* mSetup;
        Ekr::u8 mFlags;
        // Invalid, IsSinglePlayer, IsSinglePlayerOrCoop, IsMultiPlayer, IsLocal, IsNet, IsSplitScreen
        const char* mExpected;
    };
    const tCase cases[] = {
        {"", 0, "1110100"},
        {"m.AddCoOpFlag();", tGameMode::cCoOp, "1011101"},
        {"m.AddCoOpFlag(); m.AddOnlineFlag();", tGameMode::cCoOp | tGameMode::cNetworked, "1011010"},
        {"", tGameMode::cVersus, "1001101"},
        {"m.AddOnlineFlag();", tGameMode::cNetworked, "1001010"},
        {"", tGameMode::cSurvival, "1110100"},
    };
    const char* const tests[] = {"Invalid", "IsSinglePlayer", "IsSinglePlayerOrCoop", "IsMultiPlayer",
                                 "IsLocal", "IsNet",          "IsSplitScreen"};
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreClass* const ui = store.fFindClass(LevelScriptExports::cGameModeDataStoreName);
    ASSERT_NE(ui, nullptr);
    for (const tCase& testCase : cases)
    {
        // Script: a new mode, flags set through the setters where the case has them.
        tGameMode mode;
        mode.mFlags = testCase.mFlags;
        if (testCase.mSetup[0] != '\0')
        {
            mode.mFlags = 0;
            ASSERT_TRUE(fRun(std::string("::m <- tGameMode(); ") + testCase.mSetup));
        }
        else
        {
            // No setter for these flags: the application's current mode carries them.
            tLevelLoadInfo record;
            record.mGameMode = mode;
            mApp.fSetCurrentLevelLoadInfo(record);
            ASSERT_TRUE(fRun("::m <- GameApp.GameMode();"));
        }
        for (Ekr::u32 index = 0; index < std::size(tests); ++index)
        {
            const Ekr::s32 expected = testCase.mExpected[index] - '0';
            EXPECT_EQ(fEval<Ekr::s32>(std::string("::m.") + tests[index] + "()"), expected)
                << tests[index] << " of flags " << int(testCase.mFlags);
            if (testCase.mSetup[0] != '\0')
            {
                continue;
            }
            Ekr::tDataStoreResult result;
            ASSERT_TRUE(store.fRequest({&mode, ui}, tests[index], Ekr::tDataStoreResult::cInt, {}, result));
            EXPECT_EQ(result.mInt, expected) << "UI " << tests[index] << " of flags " << int(testCase.mFlags);
        }
    }

    // The setters answer the UI nothing; a mode handed out is a copy.
    tGameMode mode;
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(store.fRequest({&mode, ui}, "AddOnlineFlag", Ekr::tDataStoreResult::cNone, {}, result));
    EXPECT_EQ(mode.mFlags, tGameMode::cNetworked);
    ASSERT_TRUE(fRun("::m <- GameApp.GameMode(); ::m.AddCoOpFlag();"));
    EXPECT_FALSE(mApp.fCurrentLevelLoadInfo().mGameMode.fIsCoOp());
}

TEST_F(LevelScripts, LevelRecordMembers)
{
    ASSERT_TRUE(fRun("::r <- LevelLoadInfo();"));
    // A new record has every challenge switch on; a switch written leaves the other two.
    ASSERT_TRUE(fRun("::r.ChallengeBarrages = false;"));
    EXPECT_TRUE(fEval<bool>("::r.ChallengeVehicles && !::r.ChallengeBarrages && ::r.ChallengeTurretAI"));
    ASSERT_TRUE(fRun("::r.ChallengeBarrages = true; ::r.ChallengeVehicles = false;"));
    EXPECT_TRUE(fEval<bool>("!::r.ChallengeVehicles && ::r.ChallengeBarrages && ::r.ChallengeTurretAI"));

    EXPECT_EQ(fEval<std::string>("::r.GetMapPath()"), "");
    EXPECT_EQ(fEval<std::string>("::r.RankDesc"), "");
    EXPECT_EQ(fEval<Ekr::s32>("::r.GameMode.Invalid()"), 1);
    ASSERT_TRUE(fRun("::r.MapType = 7; ::r.SkipBriefing = 1;"));
    EXPECT_EQ(fEval<Ekr::s32>("::r.MapType"), 7);
    EXPECT_FALSE(fRun("::r.GameMode = tGameMode();")) << "the record's mode is read-only";

    tLevelLoadInfo record;
    record.mMapPath = Ekr::tFilePathPtr("levels\\dev\\dev.ekrb");
    record.mRankThresholds[3] = 2.5f;
    record.mDifficulty = 3;
    mApp.fSetCurrentLevelLoadInfo(record);
    EXPECT_EQ(fEval<std::string>("GameApp.CurrentLevelLoadInfo().GetMapPath()"), "levels\\dev\\dev.ekrb");
    EXPECT_FLOAT_EQ(fEval<Ekr::f32>("GameApp.CurrentLevelLoadInfo().RankThreshold(3)"), 2.5f);
    EXPECT_FLOAT_EQ(fEval<Ekr::f32>("GameApp.CurrentLevelLoadInfo().RankThreshold(4)"), 0.0f);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.GetDifficulty()"), 3);
    // A copy: changing it changes nothing of the application's.
    ASSERT_TRUE(fRun("GameApp.CurrentLevelLoadInfo().Difficulty = 1;"));
    EXPECT_EQ(mApp.fCurrentLevelLoadInfo().mDifficulty, 3);
}

// LoadLevel's function changes the requested record; an instance it keeps is cut off once the
// record is gone (it lived on the request's stack).
TEST_F(LevelScripts, LoadLevelLetsAFunctionChangeTheRecordOnlyWhileItRuns)
{
    ASSERT_TRUE(fRun(
        "GameApp.LoadLevel(5, 0, function(record) { record.Money = 1234; record.ChallengeTurretAI = false; "
        "::kept <- record; });"));
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMoney, 1234);
    EXPECT_FALSE(mApp.fNextLevelLoadInfo().fChallenge(tLevelLoadInfo::cChallengeTurretAI));
    EXPECT_FALSE(fRun("::kept.GetMapPath();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos) << mLog.fText();
    Testing::fRunLevelLoad(mApp);
}
} // namespace
} // namespace Gav
