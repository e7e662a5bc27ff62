#pragma once

// A level on an entity of a scene graph, made by a level script, with level services that record
// what the level asks of the application and outlets that record its sound, HUD and post-effect
// calls.

#include "game/flags/GameFlags.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"
#include "game/level/tLevelLogic.hpp"

#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/goals/tAIData.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Gav
{
class tLevelLogicTestVm : public Ekr::tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        GameFlags::fExportScriptInterface(fVm());
        Ekr::AI::fExportAIData(fVm());
        Ekr::fExportGoalDriven(fVm());
        tLevelLogic::fExportScriptInterface(fVm());
        mMode.mState = tGameMode::cStateNormal;
        fInstallHost();
        ASSERT_TRUE(fRun("events <- []; contexts <- []; atmospheres <- 0;"
                         "class DevLevel extends LevelLogic {"
                         "  function SetAtmosphere() { ::atmospheres += 1; }"
                         "  function HandleLogicEventScript(id, context) {"
                         "    ::events.append(id); ::contexts.append(context); }"
                         "}"));
    }
    void TearDown() override
    {
        fRun("level <- null; plain <- null; bossLevel <- null; events <- null; contexts <- null;");
        mSceneGraph->fRootEntity().fClearChildren();
        tEntityScriptTestVm::TearDown();
    }

    void fInstallHost()
    {
        tFakeLevelServices& host = mLevelHost;
        host.mGameMode = [this] { return mMode; };
        host.mMapType = [this] { return mMapType; };
        host.mLevelSpawned = [this](tLevelLogic& level) { mSpawned.push_back(&level); };
        host.mMakeBossHealthBars = [this]
        {
            mBossBars = new tRecordingBossBars();
            return tBossHealthBarsPtr(mBossBars.fGetRawPtr());
        };
        host.mTickTimedCallbacks = [this](Ekr::f32 frameTime) { mTicked += frameTime; };
        host.mIsPaused = [this] { return mPaused; };
        host.mRandom = [this] { return mRandom; };
        host.mClockMs = [this] { return mClockMs; };
        host.mHasLevelDescription = [] { return true; };
        host.mPlayerCount = [this] { return mPlayerCount; };
        host.mPrimaryPlayerTeam = [] { return 0; };
        host.mStartingMoney = [this] { return mStartingMoney; };
        host.mSetPlayerMoney = [this](Ekr::u32 player, Ekr::s32 money) { mMoney[player] = money; };
        host.mSound = &mSound;
        host.mHud = &mHud;
        host.mPostEffects = &mPostEffects;
    }

    // An entity below the root whose logic the script makes.
    tLevelLogic* fSpawnLevel(const char* name, const char* make)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity = fEntityScriptNamed(name, &mSceneGraph->fRootEntity());
        fVm().fRootTable().fSetInstance("entity", entity.fGetRawPtr());
        EXPECT_TRUE(fRun(std::string(name) + " <- " + make + "; entity.Logic = " + name + ";"));
        return tLevelLogic::fFromEntity(entity.fGetRawPtr());
    }

    // An entity below the root with a name and game-flag values (enumeration id, value).
    template <typename tEntityType = Ekr::tEntity>
    Ekr::tRefCounterPtr<tEntityType> fMakeEntity(const char* name, std::map<Ekr::s32, Ekr::s32> values = {},
                                                 const Ekr::Math::tVec3f& position = {0.0f, 0.0f, 0.0f})
    {
        Ekr::tRefCounterPtr<tEntityType> entity(new tEntityType());
        if (name != nullptr)
        {
            entity->fSetName(Ekr::tStringPtr(name));
        }
        for (const auto& [type, value] : values)
        {
            entity->fSetEnumValue(type, value);
        }
        entity->fMoveTo(position);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity;
    }

    // The boss bars of the last level made, writing down what the level asks of them.
    struct tRecordingBossBars : tBossHealthBars
    {
        void fAddBoss(Ekr::tLogic& boss) override
        {
            mCalls.push_back(
                "add " + std::string(boss.fOwnerEntity() != nullptr ? boss.fOwnerEntity()->fGetName() : ""));
        }
        void fHideAll() override { mCalls.push_back("hide"); }
        void fPutOnHudLayer(const char* layer) override { mCalls.push_back(std::string("layer ") + layer); }
        std::vector<std::string> mCalls;
    };

    tGameMode mMode;
    Ekr::s32 mMapType = 3;
    bool mPaused = false;
    Ekr::f32 mRandom = 0.0f;
    Ekr::f64 mClockMs = 1000.0;
    Ekr::u32 mPlayerCount = 0;
    Ekr::s32 mStartingMoney = 0;
    std::map<Ekr::u32, Ekr::s32> mMoney;
    std::vector<tLevelLogic*> mSpawned;
    Ekr::f32 mTicked = 0.0f;
    tLevelSound mSound;
    tLevelHud mHud;
    tLevelPostEffects mPostEffects;
    Ekr::tRefCounterPtr<tRecordingBossBars> mBossBars;
    tFakeLevelServices mLevelHost;
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
};
} // namespace Gav
