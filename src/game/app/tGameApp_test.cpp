#include "game/app/tGameApp.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(tGameApp, ConfiguresNameIconAndFrameTimes)
{
    tGameApp app;
    EXPECT_EQ(tGameApp::fInstance(), &app);
    EXPECT_EQ(Ekr::tGameAppBase::fInstance(), &app);

    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_EQ(info.mAppName, "Gavrolt: Dellquist");
    EXPECT_EQ(icon, 101);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 1.0f / 15.0f);

    Ekr::tScopedDevVar maxFps("Game_TimeStep_MaxFPS", "30");
    Ekr::tScopedDevVar minFps("Game_TimeStep_MinFPS", "10");
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(info.mMinFrameTime, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(info.mMaxFrameTime, 0.1f);

    // The game's log groups, each with its enable variable.
    const Ekr::tLogGroupDesc& first = Ekr::fLogGroup(23);
    EXPECT_STREQ(first.mName, "ContextAnim");
    EXPECT_STREQ(first.mDisplayName, "Log:ContextAnim");
    EXPECT_STREQ(Ekr::fLogGroup(34).mName, "Bandwidth");
    EXPECT_NE(Ekr::tDevMenu::fInstance().fFindVariable("Debug_Log_Flags_Bandwidth"), nullptr);
}

// Loading time: 8 ms a frame from the start and while a level loads, 1 ms while a level plays,
// 8 ms in the front end; each phase reads its setting when it begins.
TEST(tGameApp, TheDepotsLoadingTimeFollowsThePhase)
{
    tGameApp app;
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f) << "the depot's own default";
    Ekr::tApplicationInfo info;
    Ekr::s32 icon = -1;
    app.fConfigureApp(info, icon);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 1.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 8.0f);

    Ekr::tScopedDevVar inLoad("Game_ResourceLoadingTimeout_InLoad", "20");
    Ekr::tScopedDevVar inPlay("Game_ResourceLoadingTimeout_InSimulation", "0.5");
    Ekr::tScopedDevVar inFrontEnd("Game_ResourceLoadingTimeout_InSimulationFrontEnd", "3");
    app.fUseSimulationBudget(false);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 0.5f);
    app.fUseLevelLoadBudget();
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 20.0f);
    app.fUseSimulationBudget(true);
    EXPECT_FLOAT_EQ(app.fResourceDepot().fBudgetMs(), 3.0f);
}

TEST(tGameApp, SetsTheUiLimitsAndStartValues)
{
    tGameApp app;
    const Ekr::tFuiSettings& ui = app.fStartupSettings().mUi;
    EXPECT_EQ(ui.mRenderTargetHandles, 10u);
    EXPECT_EQ(ui.mRenderTargetBytes, 128u * 1024u * 1024u);
    EXPECT_EQ(ui.mTextureHandles, 400u);
    EXPECT_EQ(ui.mTextureBytes, 50u * 1024u * 1024u);
    EXPECT_EQ(ui.mVertexBufferHandles, 2000u);
    EXPECT_EQ(ui.mVertexBufferBytes, 2u * 1024u * 1024u);
    EXPECT_EQ(app.fMaxLocalUsers(), 1u);
    EXPECT_EQ(app.fDifficultyOverride(), -1);
}
} // namespace
} // namespace Gav
