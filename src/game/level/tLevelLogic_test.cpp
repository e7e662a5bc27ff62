#include "game/level/tLevelLogic.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/app/tGameApp.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
// A level script that records its hooks, on an entity of a scene graph, with the game
// application behind it.
class LevelLogic : public Ekr::tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        mApp.fExportScriptInterface(fVm());
        ASSERT_TRUE(fRun("events <- [];"
                         "class DevLevel extends LevelLogic {"
                         "  function SetAtmosphere() { ::atmosphere <- DefeatedTeam; }"
                         "  function HandleLogicEventScript(id, context) { ::events.append(id); }"
                         "}"));
    }
    void TearDown() override
    {
        fRun("level <- null; plain <- null;");
        mSceneGraph->fRootEntity().fClearChildren();
        tEntityScriptTestVm::TearDown();
    }

    // An entity below the root whose logic the script makes.
    tLevelLogic* fSpawnLevel(const char* name, const char* make)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity = fEntityScriptNamed(name, &mSceneGraph->fRootEntity());
        fVm().fRootTable().fSetInstance("entity", entity.fGetRawPtr());
        EXPECT_TRUE(fRun(std::string(name) + " <- " + make + "; entity.Logic = " + name + ";"));
        return tLevelLogic::fFromEntity(entity.fGetRawPtr());
    }

    tGameApp mApp;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
};

TEST_F(LevelLogic, TheLevelScriptMakesItAndItsSpawnStartsTheLevel)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(tLevelLogic::fCurrent(), level);
    EXPECT_EQ(mApp.fCurrentLevel().fGetRawPtr(), level) << "the application keeps the spawned level";
    EXPECT_EQ(fEval<int>("atmosphere"), -1) << "SetAtmosphere ran";
    for (const Ekr::u32 list : {Ekr::cRunListActST, Ekr::cRunListThinkST, Ekr::cRunListCoRenderMT})
    {
        EXPECT_NE(level->fRunListSlot(list), Ekr::tLogic::cNotInList) << list;
    }
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListMoveST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(level->fBoundsMin().x, -500.0f);
    EXPECT_EQ(level->fBoundsMax().y, 100.0f);
    EXPECT_NEAR(level->fBoundsDiagonal(), std::sqrt(1000.0f * 1000.0f * 2.0f + 200.0f * 200.0f), 0.01f);

    // Event 39 is handled without the script; others reach it and are not handled.
    EXPECT_TRUE(level->fHandleLogicEvent(Ekr::tLogicEvent(tLevelLogic::cSurfaceSoundEvent)));
    EXPECT_FALSE(level->fHandleLogicEvent(Ekr::tLogicEvent(5)));
    EXPECT_EQ(fEval<int>("events.len()"), 1);
    EXPECT_EQ(fEval<int>("events[0]"), 5);

    // The phases' steps.
    level->fBeginPlay();
    EXPECT_TRUE(level->fLevelStarted());
    EXPECT_EQ(level->mNukeTimer, -1.0f);
}

TEST_F(LevelLogic, ThinkRunsDeferredCallsAndTheApplicationsTimedCallbacksAlsoWhilePaused)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    mApp.fSetLevelActive(true);
    ASSERT_TRUE(fRun("fired <- 0; GameApp.AddTimedCallback(1.5, function() { ::fired += 1; });"));
    int deferred = 0;
    level->fDeferCall([&] { ++deferred; });

    // Paused, the level leaves ActST and CoRenderMT but keeps thinking.
    level->fOnPause(1);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListCoRenderMT), Ekr::tLogic::cNotInList);
    EXPECT_NE(level->fRunListSlot(Ekr::cRunListThinkST), Ekr::tLogic::cNotInList);
    mSceneGraph->fTick(1.0f);
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(fEval<int>("fired"), 0);
    mSceneGraph->fTick(1.0f);
    EXPECT_EQ(deferred, 1) << "a deferred call runs once";
    EXPECT_EQ(fEval<int>("fired"), 1);
    EXPECT_EQ(mApp.fTimedCallbackCount(), 0u);
}

TEST_F(LevelLogic, AScriptWithoutHooksAndTheCurrentPointerOfTwoLevels)
{
    tLevelLogic* first = fSpawnLevel("level", "DevLevel()");
    tLevelLogic* plain = fSpawnLevel("plain", "LevelLogic()");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tLevelLogic::fCurrent(), plain);
    EXPECT_FALSE(plain->fHandleLogicEvent(Ekr::tLogicEvent(5)));
    EXPECT_EQ(fEval<int>("events.len()"), 0);
    EXPECT_FALSE(plain->fCallScriptHook("SetAtmosphere"));

    // The first level goes while the second is current: the pointer stays.
    ASSERT_NE(first, nullptr);
    const Ekr::s32 live = Ekr::tLogic::fLiveCount();
    ASSERT_TRUE(fRun("level.OwnerEntity.Logic = null; level = null;"));
    EXPECT_EQ(Ekr::tLogic::fLiveCount(), live - 1) << "the first level logic is gone";
    EXPECT_EQ(tLevelLogic::fCurrent(), plain);
}
} // namespace
} // namespace Gav
