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

#include <cmath>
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
// "gate" after readying 2 s and waiting 1 s, one a second; "Paced" sends 3 of A after readying
// 1.013 s and waiting 0.5 s, 0.77 s apart, times no frame step here divides; their team is 1.
const std::string cSource =
    std::string("[table METADATA]\n"
                "row | Country:s | Loop:b | AutoReady:b | Team:Int\n"
                "Road | USA | no | yes | 1\n"
                "Paced | USA | no | yes | 1\n"
                "[table Road]\n"
                "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n\n"
                "A | gate | | 3 | 2 | 1 | 1 | 0\n"
                "[table Paced]\n"
                "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n\n"
                "A | gate | | 3 | 1.013 | 0.5 | 0.77 | 0\n") +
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
// The list's units come out in the generator's move step at the end of the frame their time
// falls in, and walk from the next frame's act step (here at 2 units a second from the gate at
// the origin, straight toward the first point of their route, their lane's on the exit path). Activated
// before the first frame, the list is due to launch at 1.013 + 0.5 s, and its units at 1.513, 2.283 and 3.053
// s; from its first walking frame on, each stands 2 x (the frame's end - its due time) down the path, as a
// unit made on time would, at every frame step. Checked up to 2.8 units out, short of the exit path's first
// point at 3.
class WaveListRoadSteps : public WaveListRoad, public ::testing::WithParamInterface<std::vector<f32>>
{
};

TEST_P(WaveListRoadSteps, UnitsWalkFromWhenTheyWereDueAtEveryFrameStep)
{
    const std::vector<f32>& steps = GetParam();
    ASSERT_TRUE(fRun("waves <- waveLevel.AddWaveList(\"Paced\"); waves.Activate();"));
    const double cDue[] = {1.513, 1.513 + 0.77, 1.513 + 2 * 0.77};
    const f32 cSpeed = 2.0f;
    double end = 0.0;
    u32 checked[3] = {};
    for (u32 frame = 0; frame < 2000 && end < 5.0; ++frame)
    {
        const f32 dt = steps[frame % steps.size()];
        end += dt;
        mTime += dt;
        // The frame's order: the level's act step (its lists), the units' act steps, then the
        // generator's move step.
        const std::size_t before = mUnits.size();
        mLevel->fActST(dt);
        for (u32 i = 0; i < before; ++i)
        {
            fWalker(i).mSpeed = cSpeed;
            fWalker(i).fActST(dt);
        }
        mGenerator->fCoRenderMT(dt);
        mGenerator->fMoveST(dt);
        for (u32 i = 0; i < before && i < 3; ++i)
        {
            const tVec3f at = mUnits[i]->fGetPosition();
            const f32 walked = std::sqrt(at.x * at.x + at.z * at.z);
            if (walked < 2.0f)
            {
                SCOPED_TRACE(testing::Message() << "unit " << i << " at " << end << " s");
                EXPECT_NEAR(walked, cSpeed * (end - cDue[i]), 2e-3);
                ++checked[i];
            }
        }
    }
    ASSERT_EQ(mUnits.size(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_GT(checked[i], 10u) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, WaveListRoadSteps,
                         ::testing::Values(std::vector<f32>{1.0f / 20.0f}, std::vector<f32>{1.0f / 60.0f},
                                           std::vector<f32>{1.0f / 120.0f},
                                           std::vector<f32>{1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 120.0f,
                                                            1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 45.0f}));
} // namespace
} // namespace Gav
