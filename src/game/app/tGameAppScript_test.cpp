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
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        mApp.fExportScriptInterface(fVm());
    }

    tGameApp mApp;
};

TEST_F(tGameAppScript, LevelRequestsAndTimedCallbacksReachTheApplication)
{
    ASSERT_TRUE(fRun("GameApp.LoadLevel(5, 2);"));
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, -1) << "without level tables the record is the default one";
    mApp.fStartLevelLoadState();

    ASSERT_TRUE(fRun("GameApp.ReloadCurrentLevel();"));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mSkipBriefing, 1u);

    ASSERT_TRUE(fRun("GameApp.AddTimedCallback(3.0, function() { ::called <- true; });"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);
    EXPECT_FALSE(fRun("GameApp.AddTimedCallback(3.0, 4);"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);

    // An empty path keeps nothing.
    ASSERT_TRUE(fRun("::kept <- GameApp.AddLevelResource(\"\");"));
    EXPECT_EQ(mApp.fFlashRoots().fCount(), 0u);

    const Ekr::u32 before = mApp.fFrontEndRequests();
    ASSERT_TRUE(fRun("GameApp.loadFrontEnd();"));
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    EXPECT_TRUE(mApp.fCheckForPlayerJoinInput());
}
} // namespace
} // namespace Gav
