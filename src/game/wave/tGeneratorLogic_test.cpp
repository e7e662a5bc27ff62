#include "game/wave/tGeneratorLogic.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/level/tFakeWaveListServices_test.hpp"
#include "game/wave/tFakeWaveServices_test.hpp"
#include "game/wave/tWaveTestLevel_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// A generator that records the logic events its entity hears.
class tRecordingGenerator : public tGeneratorLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        if (event.mId >= cEventDoorsOpened && event.mId <= cEventReadying)
        {
            mEvents.push_back(event.mId);
        }
        return tGeneratorLogic::fHandleLogicEvent(event);
    }
    std::vector<u32> mEvents;
};

class Generator : public tWaveTestLevel
{
protected:
    void SetUp() override
    {
        tWaveTestLevel::SetUp();
        mGeneratorHost.mFireFlare = [this](tGeneratorLogic&, const tVec3f& position)
        { mFlares.push_back(position); };
        mGeneratorHost.mGeneratorTable = [this] { return mGeneratorTable; };
    }
    void TearDown() override
    {
        mListHost.mPlayerCount.fReset();
        mGeneratorEntity.fRelease();
        mKept.clear();
        tWaveTestLevel::TearDown();
    }

    static Ekr::tEntity* fChild(Ekr::tEntity& parent, Ekr::tEntity* child, const char* name, const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> kept(child);
        child->fSetName(tStringPtr(name));
        child->fMoveTo(at);
        child->fReparent(&parent);
        return child;
    }
    // A generator of team 1 at the origin; with its children: the spawn point at (0, 0, 2), the
    // flare point at (0, 4, 0), the meter at (1, 6, 0) and a spawn area from z -2 to 6.
    tRecordingGenerator& fMakeGenerator(bool children = true)
    {
        mGeneratorEntity = new Ekr::tEntity();
        mGeneratorEntity->fSetName(tStringPtr("gate"));
        if (children)
        {
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "spawnPoint", tVec3f(0.0f, 0.0f, 2.0f));
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "verreyPoint", tVec3f(0.0f, 4.0f, 0.0f));
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "launchIndicatorOffset", tVec3f(1.0f, 6.0f, 0.0f));
            fChild(*mGeneratorEntity,
                   new Ekr::tBoxEntity(
                       Ekr::Math::tAabbf(tVec3f(-2.0f, 0.0f, -2.0f), tVec3f(2.0f, 2.0f, 6.0f)), false),
                   "spawnProximity", tVec3f(0.0f));
        }
        tRecordingGenerator* generator = new tRecordingGenerator();
        generator->fSetTeam(1);
        mGeneratorEntity->fAcquireLogic(generator);
        mGeneratorEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        // No unit row gives it hit points here.
        generator->fSetHitPoints(100.0f);
        mGenerator = generator;
        return *generator;
    }
    // A unit of the type standing at the point, with a small box as its body.
    Ekr::tEntity* fStander(Ekr::s32 type, const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetEnumValue(tLevelLogic::cEnumUnitType, type);
        entity->fMoveTo(at);
        fChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-0.5f), tVec3f(0.5f)), false), "body",
               tVec3f(0.0f));
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitType(type);
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        return entity.fGetRawPtr();
    }
    // One frame of the generator: its co-render step, then its move step.
    void fFrame(f32 dt = 0.5f)
    {
        mTime += dt;
        mGenerator->fCoRenderMT(dt);
        mGenerator->fMoveST(dt);
    }
    void fFrames(f32 seconds, f32 dt = 0.5f)
    {
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt)
        {
            fFrame(dt);
        }
    }
    std::string fProducedIds() const
    {
        std::string ids;
        for (const tProduced& unit : mProduced)
        {
            ids += unit.mId;
        }
        return ids;
    }

    // The wave lists see that many players until the test ends.
    void fSetPlayerCount(u32 count)
    {
        mListHost.mPlayerCount = [count] { return count; };
    }

    // The generators' answers, and the lists' players, over what answered before.
    tFakeWaveServices mGeneratorHost{tFakeWaveServices::cOverInstalled};
    tFakeWaveListServices mListHost{tFakeWaveListServices::cOverInstalled};
    Ekr::tRefCounterPtr<Ekr::tEntity> mGeneratorEntity;
    tRecordingGenerator* mGenerator = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
    std::vector<tVec3f> mFlares;
    const Ekr::lip::tDataTable* mGeneratorTable = nullptr;
};

TEST_F(Generator, AVehicleInTheSpawnAreaHoldsProductionBackInfantryDoesNot)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    // Infantry at the doors: production goes on.
    Ekr::tEntity* soldier = fStander(UNIT_TYPE_INFANTRY, tVec3f(0.0f, 0.5f, 1.0f));
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 4, 1.0f);
    generator.fLaunchWave(*wave, 4);
    generator.fStartGenerating();
    fFrames(1.0f);
    EXPECT_FALSE(generator.fIsBlocked());
    EXPECT_EQ(mProduced.size(), 1u);
    soldier->fMoveTo(tVec3f(50.0f, 0.5f, 50.0f));

    // A vehicle there: nothing more until it leaves.
    Ekr::tEntity* tank = fStander(UNIT_TYPE_VEHICLE, tVec3f(0.0f, 0.5f, 1.0f));
    fFrames(5.0f);
    EXPECT_TRUE(generator.fIsBlocked());
    EXPECT_EQ(mProduced.size(), 1u);
    tank->fMoveTo(tVec3f(50.0f, 0.5f, 50.0f));
    fFrames(1.0f);
    EXPECT_FALSE(generator.fIsBlocked());
    // The countdown ran on while blocked: the next unit comes in the first free frame.
    EXPECT_EQ(mProduced.size(), 2u);
    // Units appear at the spawn point.
    EXPECT_FLOAT_EQ(mUnits[0]->fGetPosition().z, 2.0f);
}

TEST_F(Generator, WavesProduceOneAfterTheOtherAndDoneSpawnsDropOut)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    const tWaveDescPtr first = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    const tWaveDescPtr second = fWave({fEntry("B", 0.0f)}, 2, 1.0f);
    generator.fLaunchWave(*first, 2);
    generator.fLaunchWave(*second, 2);
    EXPECT_EQ(mFlares.size(), 2u);
    generator.fStartGenerating();
    fFrames(1.0f);
    EXPECT_EQ(fProducedIds(), "A") << "the second waits for the first's count";
    fFrames(3.0f);
    EXPECT_EQ(fProducedIds(), "AABB");
    EXPECT_EQ(generator.fWaveSpawnCount(), 2u);
    EXPECT_EQ(generator.fLaunchedUnitCount(), 4);
    EXPECT_EQ(generator.fLaunchedUnitCountOfWave(*first), 2);
    EXPECT_EQ(generator.fLaunchedUnitCountOfEntry(*second, 0), 2);
    EXPECT_EQ(generator.fLaunchedUnitCountOfEntry(*second, 1), 0);
    // The wave's count over its generators.
    first->mGenerators.emplace_back(mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(first->fNumLaunchedUnits(), 2);
    // Both waves wiped out: both spawns leave in one frame.
    for (u32 i = 0; i < 4; ++i)
    {
        fUnit(i).fDestroy();
    }
    fFrame();
    EXPECT_EQ(generator.fWaveSpawnCount(), 0u);
    EXPECT_EQ(first->fNumLaunchedUnits(), 0);
}

// Three units 0.7 s apart, the first at the first frame's end (0.25 s): the last is due at
// 1.65 s and comes at the end of the frame that reaches it (1.75 s). That frame alone says the
// generator cleared in it, 0.1 s after its last unit was due; the frames before and after say
// nothing.
TEST_F(Generator, TheTickThatClearsItSaysHowLongAgoItsLastUnitWasDue)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 3, 0.7f);
    generator.fLaunchWave(*wave, 3);
    generator.fStartGenerating();
    std::vector<f32> cleared;
    for (u32 frame = 0; frame < 9; ++frame)
    {
        fFrame(0.25f);
        cleared.push_back(generator.fClearLateness());
    }
    ASSERT_EQ(mProduced.size(), 3u);
    for (u32 frame = 0; frame < 9; ++frame)
    {
        EXPECT_NEAR(cleared[frame], frame == 6 ? 0.1f : -1.0f, 1e-4f) << frame;
    }
}

TEST_F(Generator, TheGeneratingSwitchReachesOnlyTheSpawnsHeldWhenItIsSet)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    generator.fStartGenerating();
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 3, 1.0f);
    generator.fLaunchWave(*wave, 3);
    fFrames(5.0f);
    EXPECT_TRUE(mProduced.empty()) << "started after the last StartGenerating";
    generator.fStartGenerating();
    fFrames(0.5f);
    EXPECT_EQ(mProduced.size(), 1u);
    generator.fPauseGenerating();
    fFrames(5.0f);
    EXPECT_EQ(mProduced.size(), 1u);
    generator.fStartGenerating();
    fFrames(1.0f);
    EXPECT_EQ(mProduced.size(), 2u);
    // Stopping drops the spawn; its units live on.
    generator.fStopGenerating();
    EXPECT_EQ(generator.fWaveSpawnCount(), 0u);
    fFrames(5.0f);
    EXPECT_EQ(mProduced.size(), 2u);
    EXPECT_GT(fUnit(0).fHitPoints(), 0.0f);
    EXPECT_NE(mUnits[1]->fSceneGraph(), nullptr);
}

TEST_F(Generator, LaunchingAfterReadyingReleasesTheStartedSpawn)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator.fSetReadying(true);
    tWaveSpawn* started = generator.fStartWave(*wave, 2);
    ASSERT_NE(started, nullptr);
    EXPECT_FALSE(generator.fReadying());
    generator.fStartGenerating();
    fFrames(2.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    EXPECT_EQ(started->fAliveCount(), 0u) << "held in their trench slots";
    generator.fSetReadying(true);
    generator.fLaunchWave(*wave, 2);
    EXPECT_FALSE(generator.fReadying());
    EXPECT_EQ(generator.fWaveSpawnCount(), 1u);
    EXPECT_TRUE(started->fLaunched());
    EXPECT_EQ(started->fAliveCount(), 2u);
    EXPECT_TRUE(fUnit(0).fTrenchReleased());
    // The flare goes up at the flare point.
    ASSERT_EQ(mFlares.size(), 1u);
    EXPECT_FLOAT_EQ(mFlares[0].y, 4.0f);
    // A wave without units starts nothing and launches nothing.
    const tWaveDescPtr empty = fWave({}, 2, 1.0f);
    EXPECT_EQ(generator.fStartWave(*empty, 2), nullptr);
    generator.fLaunchWave(*empty, 2);
    EXPECT_EQ(generator.fWaveSpawnCount(), 1u);
    EXPECT_EQ(mFlares.size(), 1u);
}

TEST_F(Generator, DoorsAndReadyingPostTheirEventsOncePerChange)
{
    mLevel->fBeginPlay();
    tRecordingGenerator& generator = fMakeGenerator();
    fFrames(1.0f);
    EXPECT_TRUE(generator.mEvents.empty()) << "closed and not readying at the start";
    generator.fSetReadying(true);
    fFrames(1.0f);
    EXPECT_EQ(generator.mEvents, (std::vector<u32>{50}));
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator.fStartWave(*wave, 2);
    generator.fStartGenerating();
    fFrame();
    EXPECT_TRUE(generator.fDoorsOpen());
    fFrames(3.0f);
    EXPECT_EQ(generator.mEvents, (std::vector<u32>{50, 48, 49})) << "closed once the count is out";
    EXPECT_FALSE(generator.fDoorsOpen());

    // Destroyed: no new waves, doors shut even with units still to come.
    generator.fSetReadying(true);
    fFrame();
    generator.mEvents.clear();
    const tWaveDescPtr more = fWave({fEntry("A", 0.0f)}, 5, 1.0f);
    generator.fLaunchWave(*more, 5);
    generator.fSetHitPoints(0.0f);
    EXPECT_EQ(generator.fStartWave(*more, 5), nullptr);
    fFrames(2.0f);
    EXPECT_TRUE(generator.fIsClear());
    EXPECT_FALSE(generator.fDoorsOpen());
    EXPECT_EQ(generator.mEvents, (std::vector<u32>{}));
}

// A generator whose script starts it on its doors, as the sample levels' do, puts a wave's first
// unit out in the frame of the launch (made before the frame's move step, as the level's lists
// launch in its act step): the doors the launch opens reach the script before the spawns tick.
TEST_F(Generator, AScriptStartingOnTheDoorsPutsTheFirstUnitOutInTheLaunchFrame)
{
    mLevel->fBeginPlay();
    tGeneratorLogic::fExportScriptInterface(fVm());
    ASSERT_TRUE(fRun("class DoorGenerator extends GeneratorLogic {"
                     "  function OnTick(dt) { if (OpenDoors) StartGenerating(); }"
                     "}"));
    mGeneratorEntity = new Ekr::tEntity();
    fVm().fRootTable().fSetInstance("gate", mGeneratorEntity.fGetRawPtr());
    ASSERT_TRUE(fRun("gate.Logic = DoorGenerator(); gate <- null;"));
    mGeneratorEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tGeneratorLogic* generator = tGeneratorLogic::fFromEntity(mGeneratorEntity.fGetRawPtr());
    ASSERT_NE(generator, nullptr);
    generator->fSetTeam(1);
    generator->fSetHitPoints(100.0f);
    mSceneGraph->fTick(0.5f);
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator->fLaunchWave(*wave, 2);
    mSceneGraph->fTick(0.5f);
    EXPECT_EQ(fProducedIds(), "A") << "the first unit comes in the launch frame";
}

TEST_F(Generator, WithoutChildrenTheEntityStandsInAndTheSweepDoesNotCatchUp)
{
    tGeneratorLogic& generator = fMakeGenerator(false);
    EXPECT_EQ(generator.fSpawnPoint(), mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(generator.fVerreyPoint(), mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(generator.fLaunchIndicatorPosition(), tVec3f(0.0f, 5.0f, 0.0f));
    fFrame(2.0f);
    EXPECT_FLOAT_EQ(generator.fPulseTimer(), 0.5f);
    fFrame(0.2f);
    EXPECT_FLOAT_EQ(generator.fPulseTimer(), 0.3f);
    // Without a level in play wave spawns are held but not ticked.
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator.fLaunchWave(*wave, 2);
    generator.fStartGenerating();
    fFrames(3.0f);
    EXPECT_TRUE(mProduced.empty());

    tGeneratorLogic& placed = fMakeGenerator(true);
    EXPECT_EQ(placed.fSpawnPoint()->fGetNameStr(), tStringPtr("spawnPoint"));
    EXPECT_EQ(placed.fLaunchIndicatorPosition(), tVec3f(1.0f, 6.0f, 0.0f));
}

TEST_F(Generator, DeletedMidWaveItStopsAndRemovalsStillCount)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    ASSERT_TRUE(mLevel->fRegisterGenerator(mGeneratorEntity.fGetRawPtr()));
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 4, 1.0f);
    generator.fLaunchWave(*wave, 4);
    generator.fStartGenerating();
    fFrames(2.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    const tWaveSpawnPtr spawn(generator.fWaveSpawn(0));
    ASSERT_EQ(mArrows.size(), 1u);
    mGeneratorEntity->fDeleteImmediate();
    mGenerator = nullptr;
    EXPECT_EQ(mLevel->fGeneratorCount(), 0u) << "it left the level's registry";
    EXPECT_EQ(spawn->fGenerator(), nullptr);
    spawn->fTick(5.0f, Ekr::Math::tMat3f::cIdentity);
    EXPECT_EQ(mProduced.size(), 2u);
    EXPECT_EQ(mLevel->fPresentation().mUnitsSpawned, 2) << "the round counts what came out";
    fUnit(0).fDestroy();
    EXPECT_EQ(spawn->fAliveCount(), 1u);
    EXPECT_EQ(fUnit(0).fWaveSpawn(), nullptr) << "the unit let go of its spawn";
    EXPECT_EQ(mLevel->fPresentation().mUnitsKilled, 1);
}

// Through its player's node a generator keeps its units in step: each unit it puts out is
// tracked, and a launched unit the node tracked is made again when it is lost; without a node
// it is not. Letting go of the generator takes the node away from it.
TEST_F(Generator, ANodesTrackedUnitsAreMadeAgainWhenLost)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    const tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    node->fAddGenerator(*mGeneratorEntity);
    EXPECT_EQ(generator.fActionNode(), node.fGetRawPtr());
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator.fLaunchWave(*wave, 2);
    generator.fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 1u);
    EXPECT_TRUE(node->fTracksUnit(*mUnits[0]));
    EXPECT_EQ(node->fTrackedAsTurret(*mUnits[0]), 0);
    fUnit(0).fDestroy();
    EXPECT_FALSE(node->fTracksUnit(*mUnits[0]));
    EXPECT_EQ(generator.fWaveSpawn(0)->fSpawnedCount(), 0u) << "to be made again";
    fFrames(4.0f);
    EXPECT_EQ(mProduced.size(), 3u) << "two units still come";

    node->fReleaseGenerator(*mGeneratorEntity);
    EXPECT_EQ(generator.fActionNode(), nullptr);
    const tWaveDescPtr later = fWave({fEntry("A", 0.0f)}, 1, 1.0f);
    generator.fLaunchWave(*later, 1);
    generator.fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 4u);
    tWaveSpawn* spawn = generator.fWaveSpawn(generator.fWaveSpawnCount() - 1);
    ASSERT_NE(spawn, nullptr);
    fUnit(3).fDestroy();
    EXPECT_EQ(spawn->fSpawnedCount(), 1u) << "without a node a launched unit is not made again";
}

// A unit whose spawning is still pending (its scene loads) holds its wave spawn already; when the
// generator goes, the spawn lets go of it, so that a level unloaded before the unit comes leaves
// neither behind. A unit that came out stays held and counted.
TEST_F(Generator, DeletedWithAUnitStillPendingItsSpawnLetsGoOfThatUnit)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    ASSERT_TRUE(mLevel->fRegisterGenerator(mGeneratorEntity.fGetRawPtr()));
    // The second unit's scene is still loading: its entity waits outside any scene graph.
    Ekr::tRefCounterPtr<Ekr::tEntity> pending;
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearSpawnAnswers();
    host.mPlayerCount = [] { return 2u; };
    host.mPlayerTeam = [](u32 player) { return player == 0 ? 0 : 1; };
    host.mSpawnScene = [this, &pending](Ekr::tEntity& level, const Ekr::tFilePathPtr& path) -> Ekr::tEntity*
    {
        if (mProduced.empty())
        {
            return fSpawnScene(level, path);
        }
        pending = new Ekr::tEntity();
        tRoadWalker* unit = new tRoadWalker();
        unit->fSetUnitID(tStringPtr("A"));
        unit->fSetCountry(tStringPtr("USA"));
        pending->fAcquireLogic(unit);
        unit->fSetHitPoints(10.0f);
        mProduced.push_back({mTime, "A"});
        return pending.fGetRawPtr();
    };
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 4, 1.0f);
    generator.fLaunchWave(*wave, 4);
    generator.fStartGenerating();
    // Up to the frame the pending unit comes in, before the half-second sweep finds it outside.
    for (u32 frame = 0; frame < 100 && mProduced.size() < 2; ++frame)
    {
        fFrame(0.05f);
    }
    ASSERT_EQ(mProduced.size(), 2u);
    ASSERT_TRUE(pending);
    const Ekr::s32 held = pending->fRefCount();
    ASSERT_EQ(held, 2) << "this test and the spawn";
    mGeneratorEntity->fDeleteImmediate();
    mGenerator = nullptr;
    EXPECT_EQ(pending->fRefCount(), 1) << "the spawn let go of the pending unit";
    fUnit(0).fDestroy();
    EXPECT_EQ(fUnit(0).fWaveSpawn(), nullptr) << "the unit that came out was still held and counted";
}

// The level hears of the launch of a wave spawn of the enemy's team (it makes the next frame
// refresh the players' unit display), not of one of the primary player's own team.
TEST_F(Generator, TheLevelWatchesTheSpawnsOfEnemyWavesOnly)
{
    for (const Ekr::s32 primaryTeam : {0, 1})
    {
        tFakeUnitServices host;
        host.mMainPlayerTeam = [primaryTeam] { return primaryTeam; };
        mList = nullptr;
        tGeneratorLogic& generator = fMakeGenerator();
        const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
        mLevel->mPlayersNeedUpdate = 0;
        generator.fLaunchWave(*wave, 2);
        EXPECT_EQ(mLevel->mPlayersNeedUpdate, primaryTeam == 0 ? 1 : 0) << "primary team " << primaryTeam;
        mGeneratorEntity->fDeleteImmediate();
        mGenerator = nullptr;
    }
}

// A wave of a list this machine sends for its player joins that player's active offensive
// waves; a list without an action node, or with another machine's node, hands nothing on.
TEST_F(Generator, ASpawnOfALocalPlayersListCountsAmongItsOffensiveWaves)
{
    std::vector<std::pair<Ekr::s32, tWaveSpawnRecord*>> handed;
    tFakeWaveListServices host(tFakeWaveListServices::cOverInstalled);
    host.mAddActiveOffensiveWave = [&handed](Ekr::s32 player, tWaveSpawnRecord& spawn) {
        handed.push_back({player, &spawn});
    };
    tGeneratorLogic& generator = fMakeGenerator();
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    generator.fStartWave(*wave, 2);
    EXPECT_TRUE(handed.empty()) << "no node";
    mList->fSetOwnerActionNode(tPlayerActionNodePtr(new tPlayerActionNode(1, false)));
    generator.fStartWave(*wave, 2);
    EXPECT_TRUE(handed.empty()) << "another machine's node";
    mList->fSetOwnerActionNode(tPlayerActionNodePtr(new tPlayerActionNode(1, true)));
    tWaveSpawn* spawn = generator.fStartWave(*wave, 2);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, 1);
    EXPECT_EQ(handed[0].second, spawn);
    mList->fSetOwnerActionNode(tPlayerActionNodePtr());
}

// The generator's own manager takes one wave at a time for a player, bound to this generator
// alone: it readies at once (the meter shows 1 - time left / waiting time), comes out here and,
// once launched, leaves the list idle for the next; a copy kept past the generator names no list. The meter
// stands at the launch indicator and shows the cap text until the next launch.
TEST_F(Generator, ItsOwnManagerTakesOneWaveAtATimeBoundToIt)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    tGeneratorWaveManager* manager = generator.fWaveManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->fMeter().mPosition, tVec3f(1.0f, 6.0f, 0.0f));
    EXPECT_TRUE(manager->fIsIdle());
    generator.fShowCapText();
    EXPECT_TRUE(manager->fMeter().mCapTextShown);
    EXPECT_EQ(manager->fMeter().mCapTextShows, 1u);

    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    const Ekr::tRefCounterPtr<Ekr::tEntity> elsewhere(new Ekr::tEntity());
    wave->mGenerators.emplace_back(elsewhere.fGetRawPtr());
    const tPlayerPtr player(new tPlayer());
    EXPECT_FALSE(manager->fLaunchWave(*wave, nullptr, 0)) << "no player";
    ASSERT_TRUE(manager->fLaunchWave(*wave, player.fGetRawPtr(), 0));
    EXPECT_FALSE(manager->fLaunchWave(*wave, player.fGetRawPtr(), 0)) << "one at a time";
    const tWaveDesc& copy = *manager->fWaveList().fWave(0);
    EXPECT_NE(&copy, wave.fGetRawPtr());
    ASSERT_EQ(copy.mGenerators.size(), 1u);
    EXPECT_EQ(copy.mGenerators[0].fGetEntity(), mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(manager->fWaveList().fState(), tWaveList::cReadying);
    fFrames(5.5f);
    EXPECT_EQ(manager->fWaveList().fState(), tWaveList::cWaiting);
    EXPECT_FLOAT_EQ(manager->fMeter().mProgress, 0.5f) << "0.5 of 1 s waiting";
    fFrames(0.5f);
    EXPECT_EQ(manager->fWaveList().fState(), tWaveList::cLaunching) << "5 s readying and 1 s waiting";
    EXPECT_FALSE(manager->fMeter().mCapTextShown) << "a launch hides it";
    EXPECT_FLOAT_EQ(manager->fMeter().mProgress, 0.9999f) << "never quite full while launching";
    mGenerator->fStartGenerating();
    fFrames(10.0f);
    EXPECT_EQ(fProducedIds(), "AA");
    EXPECT_TRUE(manager->fIsIdle());
    EXPECT_TRUE(manager->fLaunchWave(*wave, player.fGetRawPtr(), 0));

    // The launched copy stays with its spawn and units; once the generator goes it names no list.
    ASSERT_GT(generator.fWaveSpawnCount(), 0u);
    const tWaveDescPtr launched(generator.fWaveSpawn(0)->fWaveDesc());
    EXPECT_EQ(launched->fList(), &manager->fWaveList());
    mGeneratorEntity->fDeleteImmediate();
    mGenerator = nullptr;
    EXPECT_EQ(launched->fList(), nullptr);
}

// The manager's wave-launch meter floats at the generator's launch offset for the users who see
// it and hears what the manager's own record hears: the cap text on and off, the
// launch fraction each frame while a wave is held, and one hide once the list is empty.
class tMeterHud final : public Gui::Testing::tHudTestScripts
{
    void TestBody() override {}
};

TEST_F(Generator, TheManagersMeterFollowsTheWaveItHolds)
{
    tMeterHud hud;
    hud.fMakeUser(0);
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    tGeneratorWaveManager* manager = generator.fWaveManager();
    ASSERT_NE(manager, nullptr);
    Gui::tWorldSpaceMeter* meter = manager->fIndicator();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->fWorldOffset(), tVec3f(1.0f, 6.0f, 0.0f));
    EXPECT_EQ(meter->fControlCount(), 1u);
    const auto joined = [&hud]
    {
        std::string text;
        for (const std::string& call : hud.fTakeCalls())
        {
            text += call + "|";
        }
        return text;
    };
    EXPECT_EQ(joined(), "") << "made hidden, with nothing sent";
    generator.fShowCapText();
    EXPECT_EQ(joined(), "ShowCapText()|");
    fFrames(1.0f);
    EXPECT_EQ(joined(), "") << "no wave yet: nothing to follow";

    const tPlayerPtr player(new tPlayer());
    ASSERT_TRUE(manager->fLaunchWave(*fWave({fEntry("A", 0.0f)}, 1, 1.0f), player.fGetRawPtr(), 0));
    fFrames(5.5f);
    std::vector<std::string> calls = hud.fTakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "SetPercent(0.50)") << "0.5 of 1 s waiting";
    fFrames(0.5f);
    calls = hud.fTakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "HideCapText()"), calls.end()) << "a launch hides it";
    mGenerator->fStartGenerating();
    fFrames(10.0f);
    ASSERT_TRUE(manager->fIsIdle());
    calls = hud.fTakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Hide()"), 1);
    fFrames(1.0f);
    EXPECT_EQ(joined(), "") << "hidden once";
    mGeneratorEntity->fDeleteImmediate();
    mGenerator = nullptr;
}

// Launch requests: one made while the list readies is served in the first update it waits, one
// made on an empty list waits for the next wave to wait; a wave that does not wait shows 0; a
// refused launch leaves the held wave, and the list takes the launching player's side.
TEST_F(Generator, LaunchRequestsWaitForTheListToWait)
{
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    tGeneratorWaveManager& manager = *generator.fWaveManager();
    tWaveList& own = manager.fWaveList();
    const tPlayerPtr player(new tPlayer());
    player->fSetTeam(2);
    player->fSetCountry(Ekr::tStringPtr("SOV"));
    const tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    player->fSetActionNode(node);

    // Readying 5 s, waiting 1 s: the request made while readying cuts the wait.
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 1, 1.0f);
    ASSERT_TRUE(manager.fLaunchWave(*wave, player.fGetRawPtr(), 0));
    EXPECT_EQ(own.fTeam(), 2);
    EXPECT_EQ(own.fCountry(), Ekr::tStringPtr("SOV"));
    EXPECT_EQ(own.fActionNode(), node.fGetRawPtr());
    tWaveDesc* const held = own.fWave(0);
    EXPECT_FALSE(manager.fLaunchWave(*wave, player.fGetRawPtr(), 0));
    EXPECT_EQ(own.fWaveCount(), 1u);
    EXPECT_EQ(own.fWave(0), held) << "the refused launch changed nothing";
    manager.fRequestLaunch();
    EXPECT_EQ(manager.fPendingLaunches(), 1u);
    fFrames(4.5f);
    EXPECT_EQ(own.fState(), tWaveList::cReadying);
    EXPECT_EQ(manager.fPendingLaunches(), 1u);
    fFrames(0.5f);
    EXPECT_EQ(own.fState(), tWaveList::cLaunching) << "served in the update it reached Waiting";
    EXPECT_EQ(manager.fPendingLaunches(), 0u);
    own.fClear();
    fFrame();
    ASSERT_TRUE(manager.fIsIdle());

    // Asked while empty: the next wave goes as soon as it waits, its own timer not waited out.
    manager.fRequestLaunch();
    fFrames(2.0f);
    EXPECT_EQ(manager.fPendingLaunches(), 1u) << "nothing to launch yet";
    const tWaveDescPtr slow(new tWaveDesc(nullptr, 1, 0.5f, 30.0f, 1.0f, 2.0f, 2, 0.0f));
    slow->mUnits.push_back(fEntry("B", 0.0f));
    ASSERT_TRUE(manager.fLaunchWave(*slow, player.fGetRawPtr(), 0));
    fFrame();
    EXPECT_EQ(own.fState(), tWaveList::cLaunching);
    EXPECT_EQ(manager.fPendingLaunches(), 0u);
    own.fClear();
    fFrame();

    // A wave that does not wait shows 0 while it readies; a request while waiting goes at once.
    const tWaveDescPtr noWait(new tWaveDesc(nullptr, 1, 2.0f, 0.0f, 1.0f, 2.0f, 3, 0.0f));
    noWait->mUnits.push_back(fEntry("C", 0.0f));
    ASSERT_TRUE(manager.fLaunchWave(*noWait, player.fGetRawPtr(), 0));
    fFrame();
    EXPECT_EQ(own.fState(), tWaveList::cReadying);
    EXPECT_EQ(manager.fMeter().mProgress, 0.0f);
    own.fClear();
    fFrame();
    const tWaveDescPtr waits(new tWaveDesc(nullptr, 1, 0.5f, 30.0f, 1.0f, 2.0f, 4, 0.0f));
    waits->mUnits.push_back(fEntry("D", 0.0f));
    ASSERT_TRUE(manager.fLaunchWave(*waits, player.fGetRawPtr(), 0));
    fFrame();
    ASSERT_EQ(own.fState(), tWaveList::cWaiting);
    manager.fRequestLaunch();
    EXPECT_EQ(own.fState(), tWaveList::cLaunching);
    EXPECT_EQ(manager.fPendingLaunches(), 0u);
    own.fClear();
    player->fSetActionNode(tPlayerActionNodePtr());
}

// Versus play: an idle generator launching by itself hands its own manager its owner's
// launchable waves in turn, unit type by unit type (INFANTRY, then VEHICLE) and entry by entry,
// so an entry serving both types comes twice a round; a busy manager keeps the cursor; fewer
// waves wrap the cursor into the shorter list; the node letting go of the generator empties it.
TEST_F(Generator, AutomaticLaunchingOffersTheOwnersWavesInTurn)
{
    mMode.fAdd(tGameMode::cVersus);
    mLevel = fSpawnLevel("versus", "DevLevel()");
    tFakeWaveListServices lists(tFakeWaveListServices::cOverInstalled);
    lists.mPlayerCount = [] { return 2u; };
    const auto fEntryList = [](Ekr::s32 id)
    {
        tWaveListPtr list(new tWaveList());
        list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 1.0f, 1.0f, 2.0f, id));
        list->fWave(0)->mUnits.push_back(fEntry("A", 0.0f));
        return list;
    };
    const u32 infantry = 1u << UNIT_TYPE_INFANTRY;
    const u32 vehicle = 1u << UNIT_TYPE_VEHICLE;
    std::vector<tGeneratorLogic::tOwnerWaveEntry> entries = {{true, fEntryList(1), infantry | vehicle},
                                                             {true, fEntryList(2), vehicle},
                                                             {false, fEntryList(3), infantry}};
    std::vector<Ekr::s32> owners;
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearGeneratorAnswers();
    host.mPlayerWaveEntries = [&](Ekr::s32 player)
    {
        owners.push_back(player);
        return entries;
    };
    const tPlayerPtr owner(new tPlayer());
    host.mPlayer = [&](Ekr::s32) { return owner.fGetRawPtr(); };
    mGeneratorEntity = nullptr;
    tGeneratorLogic& generator = fMakeGenerator();
    mGeneratorEntity->fSetEnumValue(tLevelLogic::cEnumPlayerId, 1);
    generator.fSetUnitTypes({UNIT_TYPE_INFANTRY, UNIT_TYPE_VEHICLE});
    generator.fSetAutoLaunch(true);
    EXPECT_EQ(generator.fOwnerPlayer(), 1);
    tWaveList& own = generator.fWaveManager()->fWaveList();
    std::string sent;
    const auto fNext = [&]
    {
        fFrame();
        ASSERT_EQ(own.fWaveCount(), 1u);
        sent += std::to_string(own.fWave(0)->mWaveId);
        fFrame();
        EXPECT_EQ(own.fWaveCount(), 1u) << "busy: nothing more";
        own.fClear();
    };
    fNext();
    EXPECT_EQ(generator.fOfferedWaveCount(), 3u);
    EXPECT_EQ(generator.fOfferCursor(), 1u);
    fNext();
    fNext();
    fNext();
    EXPECT_EQ(sent, "1121");
    EXPECT_EQ(owners.size(), 4u) << "rebuilt only while idle";
    EXPECT_EQ(owners[0], 1);
    entries.erase(entries.begin());
    fNext();
    EXPECT_EQ(sent, "11212") << "cursor 1 wraps into a list of one";

    // The player's node lets go of the generator: what it offered and its own list go.
    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    node->fAddGenerator(*mGeneratorEntity);
    fFrame();
    ASSERT_EQ(own.fWaveCount(), 1u);
    node->fReleaseGenerator(*mGeneratorEntity);
    EXPECT_EQ(node->fGeneratorCount(), 0u);
    EXPECT_EQ(own.fWaveCount(), 0u);
    EXPECT_EQ(generator.fOfferCursor(), 0u);
    EXPECT_EQ(generator.fOfferedWaveCount(), 0u);
}

// A player's list of one wave of the unit, with the price.
tWaveListPtr fOfferList(const char* unit, Ekr::s32 cost)
{
    tWaveListPtr list(new tWaveList());
    list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 1.0f, 1.0f, 2.0f, 0));
    list->fWave(0)->mUnits.push_back(
        tWaveUnitEntry(tStringPtr(unit), tStringPtr(unit), tStringPtr("USA"), 0.0f, tStringPtr("list")));
    list->fWave(0)->mGameDollarCost = cost;
    return list;
}

TEST_F(Generator, TheRadialMenuListsEachServedEntryOnceAndOnlyWhileIdle)
{
    mMode.fAdd(tGameMode::cVersus);
    mLevel = fSpawnLevel("versus", "DevLevel()");
    const u32 infantry = 1u << UNIT_TYPE_INFANTRY;
    const u32 vehicle = 1u << UNIT_TYPE_VEHICLE;
    const std::vector<tGeneratorLogic::tOwnerWaveEntry> entries = {
        {true, fOfferList("A", 0), infantry | vehicle},
        {false, fOfferList("B", 0), vehicle},
        {true, fOfferList("C", 0), 1u << UNIT_TYPE_AIR},
        {true, tWaveListPtr(new tWaveList()), infantry}};
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearGeneratorAnswers();
    host.mWaveEntriesOf = [&](const tPlayer&) { return entries; };
    mGeneratorEntity = nullptr;
    tGeneratorLogic& generator = fMakeGenerator();
    generator.fSetUnitTypes({UNIT_TYPE_INFANTRY, UNIT_TYPE_VEHICLE});
    const tPlayerPtr player(new tPlayer());

    // The entry holding both served types is listed once; the disabled one, the one serving
    // no type of the generator and the empty list add nothing.
    Gui::tRadialMenuPtr menu;
    generator.fCreateRadialMenu(menu, *player);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->fCallText(),
              "DefaultSetup(null,object) AddLaunchableWave(object,A,1) FinalizeIconSetup()");
    EXPECT_EQ(menu->fController(), &player->fGameController());
    EXPECT_EQ(generator.fPurchasedWaveCount(), 0u) << "nothing is recorded outside rounds";

    // A busy generator offers nothing.
    ASSERT_TRUE(generator.fWaveManager()->fLaunchWave(*entries[0].mList->fWave(0), player.fGetRawPtr(), 1));
    generator.fCreateRadialMenu(menu, *player);
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(null,object) FinalizeIconSetup()");
    // The menu the player has open goes first.
    player->fOpenRadialMenu(menu, {0.0f, 0.0f, 0.0f});
    Gui::tRadialMenuPtr next;
    generator.fCreateRadialMenu(next, *player);
    EXPECT_EQ(next->fCallText(), "DefaultSetup(object,object) FinalizeIconSetup()");
}

TEST_F(Generator, RoundsRecordTheFreeWavesOfTheTeamAndListThemAsPurchasable)
{
    mMode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
    mLevel = fSpawnLevel("rounds", "DevLevel()");
    fSetPlayerCount(3u);
    // Players 0 (team 0), 1 and 2 (team 1); each has a free wave of both types, a priced one
    // and a free disabled one.
    std::vector<tPlayerPtr> players;
    std::vector<std::vector<tGeneratorLogic::tOwnerWaveEntry>> entries;
    const u32 both = (1u << UNIT_TYPE_INFANTRY) | (1u << UNIT_TYPE_VEHICLE);
    for (Ekr::s32 i = 0; i < 3; ++i)
    {
        players.emplace_back(new tPlayer());
        players.back()->fSetTeam(i == 0 ? 0 : 1);
        players.back()->fSetPlayerId(i);
        entries.push_back({{true, fOfferList("A", 0), both},
                           {true, fOfferList("B", 100), both},
                           {false, fOfferList("C", 0), both}});
    }
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearGeneratorAnswers();
    host.mPlayer = [&](Ekr::s32 index) -> tPlayer*
    {
        return index >= 0 && index < static_cast<Ekr::s32>(players.size()) ? players[index].fGetRawPtr()
                                                                           : nullptr;
    };
    host.mWaveEntriesOf = [&](const tPlayer& player)
    { return entries[static_cast<std::size_t>(player.fPlayerId())]; };
    mGeneratorEntity = nullptr;
    tGeneratorLogic& generator = fMakeGenerator();
    generator.fSetUnitTypes({UNIT_TYPE_INFANTRY, UNIT_TYPE_VEHICLE});
    mGeneratorEntity->fSetEnumValue(tLevelLogic::cEnumTeam, 1);
    // Team 1 without a player id: its owner is player 2.
    ASSERT_EQ(generator.fOwnerPlayer(), 2);

    Gui::tRadialMenuPtr menu;
    generator.fCreateRadialMenu(menu, *players[2]);
    // Players 1 and 2 of the team: the free enabled wave once per served type each.
    ASSERT_EQ(generator.fPurchasedWaveCount(), 4u);
    EXPECT_EQ(generator.fPurchasedWavePlayer(0), players[1].fGetRawPtr());
    EXPECT_EQ(generator.fPurchasedWavePlayer(1), players[1].fGetRawPtr());
    EXPECT_EQ(generator.fPurchasedWavePlayer(2), players[2].fGetRawPtr());
    EXPECT_EQ(generator.fPurchasedWaveList(3), entries[2][0].mList);
    EXPECT_FALSE(generator.fPurchasedWaveList(4));
    EXPECT_EQ(menu->fCallText(),
              "DefaultSetup(null,object) AddPurchasableWave(object,A,1,false,1) "
              "AddPurchasableWave(object,B,1,false,0) AddPurchasableWave(object,C,1,true,0) "
              "FinalizeIconSetup()");
    EXPECT_TRUE(generator.fHasPurchasedWave(entries[1][0], *players[1]));
    EXPECT_FALSE(generator.fHasPurchasedWave(entries[1][0], *players[2])) << "another player's list";
    // The hover panel sees the same lists, each with its player and a first wave; a generator
    // shows number 0 and is always usable.
    std::vector<Gui::tHoverUnit::tGeneratorList> lists;
    ASSERT_TRUE(generator.fHoverUnit().fGeneratorLists(lists));
    ASSERT_EQ(lists.size(), 4u);
    const Ekr::tLogic* const owners[] = {players[1].fGetRawPtr(), players[1].fGetRawPtr(), players[2].fGetRawPtr(),
                                         players[2].fGetRawPtr()};
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        EXPECT_EQ(lists[i].mOwner, owners[i]) << i;
        EXPECT_TRUE(lists[i].mHasWave) << i;
    }
    EXPECT_EQ(generator.fHoverUnit().fHoverNumber(), 0);
    EXPECT_TRUE(generator.fHoverUnit().fIsUsableNow());

    // A player who goes leaves a record of nobody; the records are not rebuilt while any
    // remain, and a round reset forgets them.
    const tWaveListPtr kept = entries[1][0].mList;
    entries[1].clear();
    players[1].fRelease();
    EXPECT_EQ(generator.fPurchasedWavePlayer(0), nullptr);
    generator.fCreateRadialMenu(menu, *players[2]);
    EXPECT_EQ(generator.fPurchasedWaveCount(), 4u);
    generator.fResetWaves();
    EXPECT_EQ(generator.fPurchasedWaveCount(), 0u);

    // A generator of player 0 records its owner's waves only; the action node's release
    // forgets them.
    mGeneratorEntity->fSetEnumValue(tLevelLogic::cEnumPlayerId, 0);
    generator.fBuildPurchasedWaves();
    ASSERT_EQ(generator.fPurchasedWaveCount(), 2u);
    EXPECT_EQ(generator.fPurchasedWavePlayer(1), players[0].fGetRawPtr());
    generator.fOnActionNodeReleased();
    EXPECT_EQ(generator.fPurchasedWaveCount(), 0u);
}

// A generator of no player belongs to every player of its team; one of a player to that player,
// compared by player id, online by network slot. The cursor offers it only while selectable.
TEST_F(Generator, OwnershipGoesByTeamOrByThePlayersIdOrSlot)
{
    fSetPlayerCount(2u);
    std::vector<tPlayerPtr> players;
    for (Ekr::s32 i = 0; i < 2; ++i)
    {
        players.emplace_back(new tPlayer());
        players.back()->fSetTeam(1);
        players.back()->fSetPlayerId(i);
    }
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearGeneratorAnswers();
    host.mPlayer = [&](Ekr::s32 index) -> tPlayer*
    { return index >= 0 && index < 2 ? players[static_cast<std::size_t>(index)].fGetRawPtr() : nullptr; };
    mGeneratorEntity = nullptr;
    tGeneratorLogic& generator = fMakeGenerator();
    EXPECT_TRUE(generator.fIsOwnedBy(*players[0]));
    EXPECT_TRUE(generator.fIsOwnedBy(*players[1]));
    EXPECT_FALSE(generator.fIsOwnedBy(0, 0)) << "another team";
    mGeneratorEntity->fSetEnumValue(tLevelLogic::cEnumPlayerId, 1);
    EXPECT_FALSE(generator.fIsOwnedBy(*players[0]));
    EXPECT_TRUE(generator.fIsOwnedBy(*players[1]));
    EXPECT_TRUE(generator.fIsOwnedBy(0, 1)) << "the owner's id, whatever the team";
    EXPECT_FALSE(generator.fCanBeUsedBy(*players[1])) << "not selectable";
    generator.fOwnerEntity()->fAddGameTags(tUnitLogic::cTagSelectable);
    generator.fSetSelectable(true);
    EXPECT_TRUE(generator.fCanBeUsedBy(*players[1]));
}

TEST_F(Generator, OnlineAutomaticLaunchingWaitsForTheLobby)
{
    mMode.fAdd(tGameMode::cVersus | tGameMode::cNetworked);
    mLevel = fSpawnLevel("online", "DevLevel()");
    fSetPlayerCount(2u);
    bool slotsSet = false;
    tFakeWaveListServices managers(tFakeWaveListServices::cOverInstalled);
    managers.fClearManagerAnswers();
    managers.mLobbySlotsSet = [&] { return slotsSet; };
    const std::vector<tGeneratorLogic::tOwnerWaveEntry> entries = {
        {true, fOfferList("A", 0), 1u << UNIT_TYPE_INFANTRY}};
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.fClearGeneratorAnswers();
    host.mPlayerWaveEntries = [&](Ekr::s32) { return entries; };
    const tPlayerPtr owner(new tPlayer());
    host.mPlayer = [&](Ekr::s32) { return owner.fGetRawPtr(); };
    mGeneratorEntity = nullptr;
    tGeneratorLogic& generator = fMakeGenerator();
    mGeneratorEntity->fSetEnumValue(tLevelLogic::cEnumPlayerId, 1);
    generator.fSetUnitTypes({UNIT_TYPE_INFANTRY});
    generator.fSetAutoLaunch(true);
    generator.fFeedAutoLaunch();
    EXPECT_TRUE(generator.fWaveManager()->fIsIdle()) << "a lobby slot is not set";
    slotsSet = true;
    generator.fFeedAutoLaunch();
    EXPECT_FALSE(generator.fWaveManager()->fIsIdle());
    managers.fEnd();
}

TEST_F(Generator, TheTableRowIsFoundByTheSceneSourcePath)
{
    EXPECT_EQ(tGeneratorLogic::fParseUnitTypes("INFANTRY, VEHICLE,FOO"), (std::vector<u32>{3, 2}));
    EXPECT_EQ(tGeneratorLogic::fParseUnitTypes(" AIR ,, BOSS"), (std::vector<u32>{4, 5}));
    EXPECT_TRUE(tGeneratorLogic::fParseUnitTypes("").empty());
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.ekrb")),
              tStringPtr("levels\\gen\\gate.ekrml"));
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.mshb")),
              tStringPtr("levels\\gen\\gate.mshml"));
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.png")),
              tStringPtr("levels\\gen\\gate.png"));

    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(
        "[table Generators]\n"
        "row | Type:s | Unit:s | Country:s | Anims:f | Types:s | Auto:b | OneShot:b\n"
        "levels\\\\gen\\\\gate.ekrml | GATE | GEN1 | USA | anims/gate.anipk | "
        "INFANTRY, VEHICLE,FOO | false | true\n",
        image, error))
        << error;
    fWriteRaw("data/generators.tabb", std::string(image.begin(), image.end()));
    const Ekr::tResourcePtr tables =
        mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("generators.tab")), this);
    const auto* file = tables->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    ASSERT_NE(file, nullptr);
    mGeneratorTable = file->fTable(0);

    // A generator placed by a scene file of another path keeps everything as it was.
    // The scene files exist; they are never loaded.
    fWriteRaw("data/levels/gen/gate.ekrb", "");
    fWriteRaw("data/levels/gen/other.ekrb", "");
    const auto fPlaced = [this](const char* path)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> scene(
            new Ekr::tSceneRefEntity(mDepot.fQuery(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path)))));
        mKept.push_back(scene);
        tGeneratorLogic* generator = new tGeneratorLogic();
        scene->fAcquireLogic(generator);
        generator->fSetupByTable();
        return generator;
    };
    const tGeneratorLogic* other = fPlaced("levels/gen/other.ekrml");
    EXPECT_TRUE(other->fUnitTypes().empty());
    EXPECT_TRUE(other->fTableDrivenDebugTypeName().fEmpty());
    EXPECT_EQ(other->fUnitId(), tStringPtr("NONE"));

    const tGeneratorLogic* gate = fPlaced("levels/gen/gate.ekrml");
    EXPECT_EQ(gate->fTableDrivenDebugTypeName(), tStringPtr("GATE"));
    EXPECT_EQ(gate->fUnitId(), tStringPtr("GEN1"));
    EXPECT_EQ(gate->fUnitTypes(), (std::vector<u32>{3, 2}));
    EXPECT_FALSE(gate->fAutoLaunch());
    EXPECT_TRUE(gate->fIsOneShot());
    // Served types without automatic launching make the generator selectable.
    EXPECT_TRUE(gate->fOwnerEntity()->fHasAnyGameTag(tUnitLogic::cTagSelectable));
}

// The generator at the origin with a road: the exit path E -> E2 ahead of its doors, a trench
// T -> Tb (length 10) to the right, a captain trench C -> Cb to the left, and the path start
// G -> G2 -> G3 further on, whose last two points carry the drop tag. Play has begun.
class WaveRoutes : public Generator
{
protected:
    void SetUp() override
    {
        Generator::SetUp();
        mExit = fLinked("E", {0.0f, 0.0f, 3.0f}, "E2", {0.0f, 0.0f, 6.0f},
                        tWaypointLogic::PATH_TYPE_EXIT_GENERATOR_PATH);
        mTrench = fLinked("T", {10.0f, 0.0f, 0.0f}, "Tb", {10.0f, 0.0f, 10.0f},
                          tWaypointLogic::PATH_TYPE_TRENCH_PATH);
        mCaptain = fLinked("C", {-10.0f, 0.0f, 0.0f}, "Cb", {-10.0f, 0.0f, 10.0f},
                           tWaypointLogic::PATH_TYPE_CAPTAIN_TRENCH_PATH);
        mGround = fPoint("G", {0.0f, 0.0f, 20.0f});
        mG2 = fPoint("G2", {0.0f, 0.0f, 30.0f});
        mG3 = fPoint("G3", {0.0f, 0.0f, 40.0f});
        mGround->fLinkNext(*mG2);
        mG2->fLinkNext(*mG3);
        mG2->fAddGameTags(tWaveSpawn::cTagDropsSmoke);
        mG3->fAddGameTags(tWaveSpawn::cTagDropsSmoke);
        ASSERT_TRUE(mLevel->fRegisterPathStart(mExit, tLevelLogic::cExitGenStart));
        ASSERT_TRUE(mLevel->fRegisterPathStart(mTrench, tLevelLogic::cTrenchStart));
        ASSERT_TRUE(mLevel->fRegisterPathStart(mCaptain, tLevelLogic::cTrenchStart));
        ASSERT_TRUE(mLevel->fRegisterPathStart(mGround, tLevelLogic::cPathStart));
        mLevel->fBeginPlay();
        fMakeGenerator();
        mGenerator->fSetDropSmokeEkrml(Ekr::tFilePathPtr("fx/smoke.ekrb"));
    }

    Ekr::tPathEntity* fLinked(const char* a, const tVec3f& at, const char* b, const tVec3f& bt, Ekr::s32 type)
    {
        Ekr::tPathEntity* start = fPoint(a, at);
        Ekr::tPathEntity* end = fPoint(b, bt);
        start->fLinkNext(*end);
        fWaypoint(start).fSetPathType(type);
        fWaypoint(end).fSetPathType(type);
        return start;
    }
    // The unit's sequence as start names, trench distances and holds: "E:-1:0 T:3:1 G:-1:0".
    static std::string fRoute(tRoadWalker& unit)
    {
        std::string route;
        for (u32 i = 0; i < unit.mPath.fSequenceCount(); ++i)
        {
            const tPathSequenceEntry& entry = *unit.mPath.fSequenceEntry(i);
            char text[64];
            std::snprintf(text, sizeof text, "%s%s:%g:%d", i == 0 ? "" : " ", entry.mPath->fGetName(),
                          static_cast<double>(entry.mDistance), entry.mWaitAtEnd);
            route += text;
        }
        return route;
    }
    // The trench slot the spawn holds the unit in.
    static u32 fSlotOf(const tWaveSpawn& spawn, const char* id, const Ekr::tEntity* unit)
    {
        for (const tWaveSpawn::tHeldUnit& held : spawn.fGroup(tStringPtr(id))->mHeld)
        {
            if (held.mEntity.fGetRawPtr() == unit)
            {
                return held.mSlot;
            }
        }
        ADD_FAILURE() << "not held";
        return 0;
    }

    Ekr::tPathEntity* mExit = nullptr;
    Ekr::tPathEntity* mTrench = nullptr;
    Ekr::tPathEntity* mCaptain = nullptr;
    Ekr::tPathEntity* mGround = nullptr;
    Ekr::tPathEntity* mG2 = nullptr;
    Ekr::tPathEntity* mG3 = nullptr;
};

TEST_F(WaveRoutes, ReadyingUnitsWaitInTheirTrenchSlotsThenGoOn)
{
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 10, 0.5f);
    wave->fSetDisplayUnit(fEntry("D", 0.0f));
    tWaveSpawn* spawn = mGenerator->fStartWave(*wave, 10);
    ASSERT_NE(spawn, nullptr);
    mGenerator->fStartGenerating();
    fFrames(6.0f);
    ASSERT_EQ(mProduced.size(), 10u);
    // The lead waits in the captain trench, the others each at their slot's tenth of the trench.
    const u32 leadSlot = fSlotOf(*spawn, "D", mUnits[0].fGetRawPtr());
    EXPECT_EQ(fRoute(fWalker(0)), "E:-1:0 C:" + std::to_string(leadSlot) + ":1 G:-1:0");
    std::vector<u32> slots;
    for (u32 i = 1; i < 10; ++i)
    {
        const u32 slot = fSlotOf(*spawn, "A", mUnits[i].fGetRawPtr());
        slots.push_back(slot);
        EXPECT_EQ(fRoute(fWalker(i)), "E:-1:0 T:" + std::to_string(slot) + ":1 G:-1:0") << i;
        EXPECT_FALSE(fUnit(i).fInvalidPath());
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end()) << "distinct slots";
    EXPECT_TRUE(mArrows.empty()) << "held units carry no arrows";

    // The launch releases them; a unit made after it goes straight on.
    mGenerator->fLaunchWave(*wave, 10);
    EXPECT_TRUE(fUnit(3).fTrenchReleased());
    EXPECT_TRUE(fUnit(3).fWaveLaunched());
    ASSERT_EQ(mArrows.size(), 1u) << "one unit, for player 0, who fights the generator's team";
    EXPECT_EQ(mArrows[0].mPlayer, 0u);
    EXPECT_FLOAT_EQ(mArrows[0].mSeconds, 8.0f);
    const tWaveDescPtr later = fWave({fEntry("A", 0.0f)}, 1, 0.5f);
    mGenerator->fLaunchWave(*later, 1);
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 11u);
    EXPECT_EQ(fRoute(fWalker(10)), "E:-1:0 G:-1:0");
    EXPECT_EQ(mArrows.size(), 2u) << "each spawn shows its arrows once";

    // A goal path that reaches no goal box is not valid: the unit is still sent down it, flagged.
    mGround->fAddGameTags(0x20000);
    mLevel->fPreparePathStarts();
    const tWaveDescPtr lost = fWave({fEntry("A", 0.0f)}, 1, 0.5f);
    mGenerator->fLaunchWave(*lost, 1);
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 12u);
    EXPECT_EQ(fRoute(fWalker(11)), "E:-1:0 G:-1:0");
    EXPECT_TRUE(fUnit(11).fInvalidPath());
}

TEST_F(WaveRoutes, AircraftWithAFlightPathGetNoGroundSegment)
{
    const tWaveDescPtr wave = fWave({fEntry("AIR", 0.0f)}, 1, 0.5f);
    mGenerator->fLaunchWave(*wave, 1);
    mGenerator->fStartGenerating();
    fFrame();
    ASSERT_EQ(mProduced.size(), 1u);
    EXPECT_EQ(fRoute(fWalker(0)), "E:-1:0 G:-1:0") << "no flight path: routed like a ground unit";

    Ekr::tPathEntity* flight = fPoint("F", {0.0f, 0.0f, 50.0f});
    ASSERT_TRUE(mLevel->fRegisterPathStart(flight, tLevelLogic::cFlightPathStart));
    const tWaveDescPtr second = fWave({fEntry("AIR", 0.0f)}, 1, 0.5f);
    mGenerator->fLaunchWave(*second, 1);
    fUnit(0).fDestroy();
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    EXPECT_EQ(fRoute(fWalker(1)), "E:-1:0");
}

TEST_F(WaveRoutes, TheFirstVehicleOfASpawnMarksTheDropPointsOnce)
{
    // G3 leads back to G2: the walk still ends.
    mG3->fLinkNext(*mG2);
    const tWaveDescPtr infantry = fWave({fEntry("I", 0.0f), fEntry("BOSS", 0.0f)}, 2, 0.5f);
    mGenerator->fLaunchWave(*infantry, 2);
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    EXPECT_TRUE(mSmokes.empty()) << "infantry and bosses drop no smoke";

    const tWaveDescPtr vehicles = fWave({fEntry("V", 0.0f)}, 2, 0.5f);
    mGenerator->fLaunchWave(*vehicles, 2);
    mGenerator->fStartGenerating();
    fFrames(2.0f);
    ASSERT_EQ(mProduced.size(), 4u);
    ASSERT_EQ(mSmokes.size(), 2u);
    EXPECT_EQ(mSmokes[0]->fGetPosition(), mG2->fGetPosition());
    EXPECT_EQ(mSmokes[1]->fGetPosition(), mG3->fGetPosition());
    ASSERT_NE(fUnit(2).fCargoIfAny(), nullptr);
    EXPECT_EQ(fUnit(2).fCargoIfAny()->fSmokeMarkerCount(), 2u);
    EXPECT_EQ(fUnit(3).fCargoIfAny(), nullptr) << "the second vehicle drops none";

    // Once the spawn and the carrier let go of the markers, the smoke goes.
    mGenerator->fStopGenerating();
    fUnit(2).fCargo().fReset();
    EXPECT_FALSE(mSmokes[0]->fIsDeletedOrQueued()) << "the units still hold their spawn";
    fUnit(2).fDestroy();
    fUnit(3).fDestroy();
    EXPECT_TRUE(mSmokes[0]->fIsDeletedOrQueued());
    EXPECT_TRUE(mSmokes[1]->fIsDeletedOrQueued());
}

TEST_F(WaveRoutes, ArrowsFollowTheTutorialSwitches)
{
    mLevel->mTutDisableLaunchArrows = 1;
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 0.5f);
    mGenerator->fLaunchWave(*wave, 2);
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    EXPECT_TRUE(mArrows.empty());
    EXPECT_TRUE(mGenerator->fWaveSpawn(0)->fArrowsShown()) << "not tried again";

    // Allied arrows: the players of the generator's team, already while the wave readies.
    mLevel->mTutDisableLaunchArrows = 0;
    mLevel->mTutAllyLaunchArrows = 1;
    const tWaveDescPtr readying = fWave({fEntry("A", 0.0f)}, 1, 0.5f);
    mGenerator->fStartWave(*readying, 1);
    mGenerator->fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mArrows.size(), 1u);
    EXPECT_EQ(mArrows[0].mPlayer, 1u);
}

// In the front end a wave spawn makes no arrows and does not try again.
TEST_F(Generator, TheFrontEndShowsNoLaunchArrows)
{
    mMode.mState = tGameMode::cStateFrontEnd;
    ASSERT_TRUE(fRun("level.OwnerEntity.Logic = null; level = null;"));
    mLevel = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(mLevel, nullptr);
    ASSERT_TRUE(mLevel->fGameMode().fIsFrontEnd());
    mLevel->fBeginPlay();
    tGeneratorLogic& generator = fMakeGenerator();
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 0.5f);
    generator.fLaunchWave(*wave, 2);
    generator.fStartGenerating();
    fFrames(1.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    EXPECT_TRUE(mArrows.empty());
    EXPECT_TRUE(generator.fWaveSpawn(0)->fArrowsShown());
}

TEST_F(WaveRoutes, AnAdoptedUnitGetsNoTrench)
{
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 1, 0.5f);
    tWaveSpawn* spawn = mGenerator->fStartWave(*wave, 1);
    ASSERT_NE(spawn, nullptr);
    Ekr::tEntity& level = *mLevel->fOwnerEntity();
    tRoadWalker& dropped = *static_cast<tRoadWalker*>(
        tUnitLogic::fFromEntity(fSpawnScene(level, Ekr::tFilePathPtr("units/b.ekrb"))));
    spawn->fAdoptUnit(dropped);
    spawn->fAssignAdoptedPath(dropped, tVec3f(1.0f, 0.0f, 4.0f));
    EXPECT_EQ(fRoute(dropped), "E:-1:0 G:-1:0");
    EXPECT_EQ(spawn->fAliveCount(), 1u);
    EXPECT_EQ(spawn->fSpawnedCount(), 0u);
    EXPECT_EQ(spawn->fTotal(), 1u);
}

// A unit a carrier of the wave drops joins the wave and walks on from the drop point without a
// trench, along a start of the cargo's path name when it names one; a carrier no wave made, or a
// unit already in a wave, changes nothing.
TEST_F(WaveRoutes, ACarriersDroppedUnitJoinsItsWaveAndWalksOn)
{
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 1, 0.5f);
    tWaveSpawn* spawn = mGenerator->fStartWave(*wave, 1);
    ASSERT_NE(spawn, nullptr);
    ASSERT_TRUE(mLevel->fRegisterPathStart(fPoint("Side", {50.0f, 0.0f, 50.0f}), tLevelLogic::cPathStart));
    Ekr::tEntity& level = *mLevel->fOwnerEntity();
    const auto fMake = [&]
    {
        return static_cast<tRoadWalker*>(
            tUnitLogic::fFromEntity(fSpawnScene(level, Ekr::tFilePathPtr("units/b.ekrb"))));
    };
    tRoadWalker& carrier = *fMake();
    carrier.fSetWaveSpawn(spawn);
    tRoadWalker& dropped = *fMake();
    tWaveSpawn::fOnCargoUnitDropped(carrier, dropped, tVec3f(1.0f, 0.0f, 4.0f), tStringPtr());
    EXPECT_EQ(dropped.fWaveSpawn(), spawn);
    EXPECT_EQ(fRoute(dropped), "E:-1:0 G:-1:0");
    EXPECT_EQ(spawn->fAliveCount(), 1u);
    tWaveSpawn::fOnCargoUnitDropped(carrier, dropped, tVec3f(1.0f, 0.0f, 4.0f), tStringPtr());
    EXPECT_EQ(spawn->fAliveCount(), 1u) << "adopted once";

    tRoadWalker& named = *fMake();
    tWaveSpawn::fOnCargoUnitDropped(carrier, named, tVec3f(1.0f, 0.0f, 4.0f), tStringPtr("Side"));
    EXPECT_EQ(fRoute(named), "Side:-1:0") << "no exit or ground start of that name is nearer";
    EXPECT_EQ(spawn->fAliveCount(), 2u);

    tRoadWalker& lone = *fMake();
    tRoadWalker& stray = *fMake();
    tWaveSpawn::fOnCargoUnitDropped(lone, stray, tVec3f(1.0f, 0.0f, 4.0f), tStringPtr());
    EXPECT_EQ(stray.fWaveSpawn(), nullptr);
    EXPECT_EQ(fRoute(stray), "");
}

TEST_F(WaveRoutes, AWaveWalksFromTheGeneratorDownTheRoad)
{
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f), fEntry("B", 0.0f)}, 3, 1.0f);
    mGenerator->fLaunchWave(*wave, 3);
    mGenerator->fStartGenerating();
    // Each frame: the generator, then every walker a step at 10 units a second.
    for (u32 frame = 0; frame < 200; ++frame)
    {
        fFrame(0.1f);
        for (u32 i = 0; i < mUnits.size(); ++i)
        {
            if (fWalker(i).mPath.fSequenceIndex() >= 0)
            {
                fWalker(i).fStep(10.0f, 0.1f);
            }
        }
    }
    ASSERT_EQ(fProducedIds(), "ABA");
    for (u32 i = 0; i < 3; ++i)
    {
        tRoadWalker& walker = fWalker(i);
        EXPECT_EQ(walker.mPath.fSequenceIndex(), -1) << i << " finished its route";
        // At the end, off the line by at most its lane.
        EXPECT_LT((mUnits[i]->fGetPosition() - mG3->fGetPosition()).fLength(), 3.0f) << i;
        // Out of the doors first, then down the road.
        ASSERT_GE(walker.mReached.size(), 2u);
        EXPECT_EQ(walker.mReached.back(), mG3) << i;
        EXPECT_NE(std::find(walker.mReached.begin(), walker.mReached.end(), mGround), walker.mReached.end());
    }
    EXPECT_EQ(mGenerator->fWaveSpawnCount(), 1u);
    EXPECT_FALSE(mGenerator->fDoorsOpen()) << "every unit is out";
    // The HUD lists the launched units by icon: two A, one B.
    const auto& listed = mLevel->fPresentation().mLaunchedWavesUI;
    ASSERT_EQ(listed.fCount(), 2u);
    EXPECT_EQ(listed[0].mIconPath, Ekr::tFilePathPtr("gui/a_wave.png"));
    EXPECT_EQ(listed[0].mCount, 2);
    EXPECT_EQ(listed[0].mUnitTypeIconPath, tWaveUnitEntry::fUnitTypeIconPath(UNIT_TYPE_INFANTRY));
    EXPECT_EQ(listed[1].mCount, 1);
    // The units at the end are destroyed: the wave is done and leaves the generator.
    for (u32 i = 0; i < 3; ++i)
    {
        fUnit(i).fDestroy();
    }
    fFrame();
    EXPECT_EQ(mGenerator->fWaveSpawnCount(), 0u);
    EXPECT_EQ(mGenerator->fLaunchedUnitCount(), 0);
    // Records that drop to 0 stay listed.
    ASSERT_EQ(listed.fCount(), 2u);
    EXPECT_EQ(listed[0].mCount, 0);
    EXPECT_EQ(listed[1].mCount, 0);
}
} // namespace
} // namespace Gav
