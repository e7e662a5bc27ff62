#include "game/level/tLevelLogic.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
// A level script that records its hooks, on an entity of a scene graph, with a host that
// records what the level asks of the application.
class LevelLogic : public Ekr::tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tLevelLogic::fExportScriptInterface(fVm());
        tLevelLogic::tHost host;
        host.mGameMode = []
        {
            tGameMode mode;
            mode.mState = tGameMode::cStateNormal;
            mode.fAdd(tGameMode::cSurvival);
            return mode;
        };
        host.mMapType = [] { return 3; };
        host.mLevelSpawned = [this](tLevelLogic& level) { mSpawned.push_back(&level); };
        host.mTickTimedCallbacks = [this](Ekr::f32 frameTime) { mTicked += frameTime; };
        tLevelLogic::fSetHost(host);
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
        tLevelLogic::fSetHost(tLevelLogic::tHost());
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

    std::vector<tLevelLogic*> mSpawned;
    Ekr::f32 mTicked = 0.0f;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
};

TEST_F(LevelLogic, TheLevelScriptMakesItAndItsSpawnStartsTheLevel)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(tLevelLogic::fCurrent(), level);
    EXPECT_EQ(mSpawned, std::vector<tLevelLogic*>{level}) << "the application is told once";
    EXPECT_TRUE(level->fGameMode().fIsSurvival()) << "the application's game mode, copied";
    EXPECT_EQ(level->fMapType(), 3);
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

TEST_F(LevelLogic, ThinkRunsDeferredCallsAndTheTimedCallbacksAlsoWhilePaused)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    int deferred = 0;
    level->fDeferCall(
        [&]
        {
            ++deferred;
            // Queued from a deferred call: the next frame's.
            level->fDeferCall([&] { deferred += 10; });
        });

    // Paused, the level leaves ActST and CoRenderMT but keeps thinking.
    level->fOnPause(1);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(level->fRunListSlot(Ekr::cRunListCoRenderMT), Ekr::tLogic::cNotInList);
    EXPECT_NE(level->fRunListSlot(Ekr::cRunListThinkST), Ekr::tLogic::cNotInList);
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(mTicked, 0.5f);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(deferred, 11);
    EXPECT_EQ(mTicked, 0.75f);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(deferred, 11) << "each call runs once";

    level->fOnPause(0);
    EXPECT_NE(level->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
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
