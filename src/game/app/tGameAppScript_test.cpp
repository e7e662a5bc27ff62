/*
 * Runs short scripts against a real application and checks the outcome from C++, or from script
 * expressions evaluated back into C++. The fixture exports the engine's classes and then the
 * game's into a test VM, so the scripts reach the application through the root table. Within a
 * test the steps build on each other, so their order matters.
 */
#include "game/app/tGameApp.hpp"

#include "engine/script/tScriptTestVm_test.hpp"

namespace Gav
{
namespace
{
class tGameAppScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the exports below need its VM. The engine's
        // base class must then be there before the game derives from it.
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        mApp.fExportScriptInterface(fVm());
    }

    // The test framework builds a new fixture for each test, so players and callbacks don't carry
    // over.
    tGameApp mApp;
};

TEST_F(tGameAppScript, LevelRequestsAndTimedCallbacksReachTheApplication)
{
    ASSERT_TRUE(fRun("GameApp.LoadLevel(5, 2);"));
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, -1) << "without level tables the record is the default one";
    // Starts the pending switch, so the reload below isn't requested on top of it.
    mApp.fStartLevelLoadState();

    ASSERT_TRUE(fRun("GameApp.ReloadCurrentLevel();"));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mSkipBriefing, 1u);

    ASSERT_TRUE(fRun("GameApp.AddTimedCallback(3.0, function() { ::called <- true; });"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);
    // The time is valid but 4 is no function, so the call throws and the count stays at 1.
    EXPECT_FALSE(fRun("GameApp.AddTimedCallback(3.0, 4);"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);

    // An empty path keeps nothing.
    ASSERT_TRUE(fRun("::kept <- GameApp.AddLevelResource(\"\");"));
    EXPECT_EQ(mApp.fFlashRoots().fCount(), 0u);

    // Compared with the earlier count, so the test doesn't depend on where it starts.
    const Ekr::u32 before = mApp.fFrontEndRequests();
    ASSERT_TRUE(fRun("GameApp.loadFrontEnd();"));
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    EXPECT_TRUE(mApp.fCheckForPlayerJoinInput());
}

// Players cross as their own instances; a kept one outliving its player fails its calls.
TEST_F(tGameAppScript, PlayersAndTheControlIndex)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.PlayerCount()"), 2);
    // With two players the count is 2, one past the last index.
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(GameApp.PlayerCount()) == null"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(-1) == null"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(0) == GameApp.FrontEndPlayer()"));
    EXPECT_TRUE(fEval<bool>("GameApp.SecondaryPlayer() == GameApp.GetPlayer(1)"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayerByUser(null) == null"));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.WhichPlayer(null)"), -1);
    // PlayerCount is a method, not a property, so assigning to it fails.
    EXPECT_FALSE(fRun("GameApp.PlayerCount = 3;"));

    ASSERT_TRUE(fRun("GameApp.SingleScreenControlIndex = 5;"));
    EXPECT_EQ(mApp.fSingleScreenControlIndex(), 1);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.SingleScreenControlIndex"), 1);
    // The index was 1 until here; turning the mode on moves it to 0.
    ASSERT_TRUE(fRun("GameApp.SingleScreenCoop = 1;"));
    EXPECT_EQ(mApp.fSingleScreenControlIndex(), 0);

    ASSERT_TRUE(fRun("::kept <- GameApp.GetPlayer(1);"));
    EXPECT_EQ(fEval<Ekr::s32>("::kept.Team()"), -1);
    // The script still holds its instance, but the player behind it is gone.
    mApp.fResetPlayers();
    EXPECT_FALSE(fRun("::kept.Team();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}
} // namespace
} // namespace Gav
