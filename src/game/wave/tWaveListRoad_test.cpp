// The level's script adds a wave list by its table's name: its wave comes out of a spawn
// generator at the times the table gives and walks the road; the list's end and, once every
// unit is gone, the end of waves and enemies reach the script.

#include "game/level/tFakeWaveListServices_test.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tWaveTestLevel_test.hpp"

#include "engine/scene/events/tLogicEvent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::tStringPtr;
using Ekr::u32;
using Ekr::Math::tVec3f;

// The level's own content: the generator starts generating when its doors open.
class tGateGenerator : public tGeneratorLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        if (event.mId == cEventDoorsOpened)
        {
            fStartGenerating();
        }
        return tGeneratorLogic::fHandleLogicEvent(event);
    }
};

// The units of the wave test level, and the level's wave tables: "Road" sends 3 of A from
// "gate" after readying 2 s and waiting 1 s, one a second; its team is 1.
const std::string cSource = std::string(
                                "[table METADATA]\n"
                                "row | Country:s | Loop:b | AutoReady:b | Team:Int\n"
                                "Road | USA | no | yes | 1\n"
                                "[table Road]\n"
                                "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n\n"
                                "A | gate | | 3 | 2 | 1 | 1 | 0\n") +
                            "[table USA]\n"
                            "row | Entity:f | Wave:f\n"
                            "A | units/a.ekrb | gui/a_wave.png\n";

class WaveListRoad : public tWaveTestLevel
{
protected:
    void SetUp() override
    {
        tWaveTestLevel::SetUp();
        fUnload();
        ASSERT_TRUE(fLoad(cSource.c_str()));
        tWaveList::fExportScriptInterface(fVm());
        mWaveHost.mLevelTableFile = [this] { return mTables.fFile(); };
        mWaveHost.mPlayerCount = [] { return 2u; };
        mWaveHost.mPlayerTeam = [](u32 player) { return player == 0 ? 0 : 1; };
        ASSERT_TRUE(fRun("finished <- []; nothingLeft <- [];"
                         "class WaveLevel extends LevelLogic {"
                         "  function OnWaveListFinished(list) { ::finished.append(::time); }"
                         "  function OnNoWavesOrEnemiesLeft() { ::nothingLeft.append(::time); }"
                         "}"));
        mLevel = fSpawnLevel("waveLevel", "WaveLevel()");
        ASSERT_NE(mLevel, nullptr);
        ASSERT_TRUE(mLevel->mWaveManager);
        mExit = fPoint("E", {0.0f, 0.0f, 3.0f});
        Ekr::tPathEntity* exitEnd = fPoint("E2", {0.0f, 0.0f, 6.0f});
        mExit->fLinkNext(*exitEnd);
        fWaypoint(mExit).fSetPathType(tWaypointLogic::PATH_TYPE_EXIT_GENERATOR_PATH);
        fWaypoint(exitEnd).fSetPathType(tWaypointLogic::PATH_TYPE_EXIT_GENERATOR_PATH);
        mRoad = fPoint("G", {0.0f, 0.0f, 20.0f});
        mEnd = fPoint("G3", {0.0f, 0.0f, 40.0f});
        mRoad->fLinkNext(*mEnd);
        ASSERT_TRUE(mLevel->fRegisterPathStart(mExit, tLevelLogic::cExitGenStart));
        ASSERT_TRUE(mLevel->fRegisterPathStart(mRoad, tLevelLogic::cPathStart));
        mLevel->fBeginPlay();
        mGate = new Ekr::tEntity();
        mGate->fSetName(tStringPtr("gate"));
        mGenerator = new tGateGenerator();
        mGenerator->fSetTeam(1);
        mGate->fAcquireLogic(mGenerator);
        mGate->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mGenerator->fSetHitPoints(100.0f);
        ASSERT_TRUE(mLevel->fRegisterGenerator(mGate.fGetRawPtr()));
    }
    void TearDown() override
    {
        fRun("finished <- null; nothingLeft <- null; waves <- null; waveLevel <- null;");
        mGate.fRelease();
        tWaveTestLevel::TearDown();
    }
    // One frame: the level (its wave lists), the generator, then every walker at 10 units a second.
    void fFrame(f32 dt)
    {
        mTime += dt;
        fVm().fRootTable().fSetInt("time", static_cast<Ekr::s32>(mTime * 10.0f + 0.5f));
        mLevel->fActST(dt);
        mGenerator->fCoRenderMT(dt);
        mGenerator->fMoveST(dt);
        for (u32 i = 0; i < mUnits.size(); ++i)
        {
            if (fWalker(i).mPath.fSequenceIndex() >= 0)
            {
                fWalker(i).fStep(10.0f, dt);
            }
        }
    }
    // Whether the condition holds in script; the script keeps times in tenths of a second.
    bool fHolds(const std::string& condition) { return fRun("assert(" + condition + ");"); }

    Ekr::tRefCounterPtr<Ekr::tEntity> mGate;
    // The managers' wave tables and the lists' players, over what answered before.
    tFakeWaveListServices mWaveHost{tFakeWaveListServices::cOverInstalled};
    tGateGenerator* mGenerator = nullptr;
    Ekr::tPathEntity* mExit = nullptr;
    Ekr::tPathEntity* mRoad = nullptr;
    Ekr::tPathEntity* mEnd = nullptr;
};

TEST_F(WaveListRoad, TheScriptsTableListSendsItsWaveDownTheRoad)
{
    ASSERT_TRUE(fRun("waves <- waveLevel.AddWaveList(\"Road\"); waves.Activate();"));
    for (u32 frame = 0; frame < 100; ++frame)
    {
        fFrame(0.1f);
    }
    // Readying 2 s and waiting 1 s: the units come out from 3 s on, one a second.
    ASSERT_EQ(mProduced.size(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mProduced[i].mId, "A");
        EXPECT_NEAR(mProduced[i].mTime, 3.0f + static_cast<f32>(i), 0.15f) << i;
    }
    // The list ends once the generator has put out its last unit, at 5 s.
    EXPECT_TRUE(fHolds("finished.len() == 1 && finished[0] >= 48 && finished[0] <= 53"));
    EXPECT_TRUE(fHolds("nothingLeft.len() == 0")) << "the units are alive";
    EXPECT_EQ(mLevel->mWaveManager->fAliveCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(fWalker(i).mPath.fSequenceIndex(), -1) << i << " walked to the end";
        EXPECT_LT((mUnits[i]->fGetPosition() - mEnd->fGetPosition()).fLength(), 3.0f) << i;
    }
    ASSERT_TRUE(fRun("waves.KillEveryone();"));
    fFrame(0.1f);
    fFrame(0.1f);
    EXPECT_TRUE(fHolds("nothingLeft.len() == 1 && nothingLeft[0] > 100"));
    EXPECT_EQ(mLevel->mWaveManager->fAliveCount(), 0u);
    for (u32 frame = 0; frame < 10; ++frame)
    {
        fFrame(0.1f);
    }
    EXPECT_TRUE(fHolds("nothingLeft.len() == 1")) << "reported once";
}
} // namespace
} // namespace Gav
