/*
 * Tests tGeneratorLogic by placing a generator in a small scene, launching waves on it and
 * stepping time by hand. The fixture hooks itself into the generator's static host: flares land in
 * mFlares, and the data table comes from mGeneratorTable. Produced units show up in mProduced and
 * mUnits, kept by the base fixture. A production test begins play, makes the generator, launches
 * or starts a wave and then calls fStartGenerating, since that switch reaches only spawns already
 * held. Each fFrame then moves time on by half a second unless told otherwise.
 */
#include "game/objects/tGeneratorLogic.hpp"

#include "game/objects/tWaveTestLevel_test.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "tablec/TableCompiler.hpp"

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

// A generator that records the logic events its entity hears.
class tRecordingGenerator : public tGeneratorLogic
{
public:
    // Keeps the ids from cEventDoorsOpened to cEventReadying, in the order heard, and still lets
    // the base class handle each event. The door test expects 48 for opening, 49 for closing and
    // 50 for readying.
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
        tGeneratorLogic::tHost host;
        host.mFireFlare = [this](tGeneratorLogic&, const tVec3f& position) { mFlares.push_back(position); };
        // The hook reads the member when called, so a test may set mGeneratorTable long after
        // SetUp; until then the generator gets null.
        host.mGeneratorTable = [this] { return mGeneratorTable; };
        tGeneratorLogic::fSetHost(host);
    }
    void TearDown() override
    {
        // The host is static and its hooks capture this fixture, so it is emptied before anything
        // else goes; a generator calling it later would reach a dead fixture.
        tGeneratorLogic::fSetHost(tGeneratorLogic::tHost());
        mGeneratorEntity.fRelease();
        mKept.clear();
        tWaveTestLevel::TearDown();
    }

    // The local counted pointer holds the new child while it is named, moved and reparented. After
    // the return the parent keeps it alive, so the raw pointer is good only as long as the parent
    // has the child.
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
        // A second call replaces the first generator in the fixture, so fFrame then drives the new
        // one.
        mGeneratorEntity = new Ekr::tEntity();
        mGeneratorEntity->fSetName(tStringPtr("gate"));
        if (children)
        {
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "spawnPoint", tVec3f(0.0f, 0.0f, 2.0f));
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "verreyPoint", tVec3f(0.0f, 4.0f, 0.0f));
            fChild(*mGeneratorEntity, new Ekr::tEntity(), "launchIndicatorOffset", tVec3f(1.0f, 6.0f, 0.0f));
            fChild(*mGeneratorEntity,
                   new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-2.0f, 0.0f, -2.0f), tVec3f(2.0f, 2.0f, 6.0f)), false),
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
        // The small margin keeps rounding from adding a frame: 1.0 s at 0.5 gives t = 0 and 0.5,
        // two frames, and stops at 1.0 because that is not below 0.9999.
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
    // Both standers use the same point, z 1 inside the area's -2 to 6, so only the unit type
    // differs; the soldier is moved out to 50 first to leave the tank alone there.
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
    // A spawn that has put out its whole count still stays while its units live; it leaves only
    // after they are destroyed below.
    EXPECT_EQ(generator.fWaveSpawnCount(), 2u);
    EXPECT_EQ(generator.fLaunchedUnitCount(), 4);
    EXPECT_EQ(generator.fLaunchedUnitCountOfWave(*first), 2);
    EXPECT_EQ(generator.fLaunchedUnitCountOfEntry(*second, 0), 2);
    // The wave has one entry, so index 1 is past its end and counts as 0, not as an error.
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
    // The launched counts come from spawns still held, so a wave that had put out two units reads
    // 0 once its spawn is gone.
    EXPECT_EQ(first->fNumLaunchedUnits(), 0);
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
    // One frame is enough for the first unit: a spawn that is switched on does not wait out an
    // interval first.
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
    // Launching the same wave finds the spawn that fStartWave made and releases it: the spawn
    // count stays at 1 and the two units held in it now count as alive.
    generator.fLaunchWave(*wave, 2);
    EXPECT_FALSE(generator.fReadying());
    EXPECT_EQ(generator.fWaveSpawnCount(), 1u);
    EXPECT_TRUE(started->fLaunched());
    EXPECT_EQ(started->fAliveCount(), 2u);
    EXPECT_TRUE(fUnit(0).fTrenchReleased());
    // The flare goes up at the flare point.
    ASSERT_EQ(mFlares.size(), 1u);
    // Height 4 is that of the verreyPoint child. This being the only flare shows that fStartWave
    // sent none up.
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
    // Two frames passed with the flag set, yet 50 is there once: only the change is posted. The
    // list is not cleared before the next check, so 50 leads there too.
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
    // This frame posts the new readying event, and the clear then drops it, so whatever the list
    // holds at the end came after.
    fFrame();
    generator.mEvents.clear();
    const tWaveDescPtr more = fWave({fEntry("A", 0.0f)}, 5, 1.0f);
    generator.fLaunchWave(*more, 5);
    // No frame runs between the launch and the loss of hit points, so five units are still to come
    // and the doors have had no chance to open.
    generator.fSetHitPoints(0.0f);
    EXPECT_EQ(generator.fStartWave(*more, 5), nullptr);
    fFrames(2.0f);
    EXPECT_TRUE(generator.fIsClear());
    EXPECT_FALSE(generator.fDoorsOpen());
    EXPECT_EQ(generator.mEvents, (std::vector<u32>{}));
}

TEST_F(Generator, WithoutChildrenTheEntityStandsInAndTheSweepDoesNotCatchUp)
{
    tGeneratorLogic& generator = fMakeGenerator(false);
    EXPECT_EQ(generator.fSpawnPoint(), mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(generator.fVerreyPoint(), mGeneratorEntity.fGetRawPtr());
    EXPECT_EQ(generator.fLaunchIndicatorPosition(), tVec3f(0.0f, 5.0f, 0.0f));
    fFrame(2.0f);
    // The 2.0 s frame leaves the timer at a full 0.5, with the overshoot dropped; the next 0.2 s
    // brings it to 0.3.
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

TEST_F(Generator, TheTableRowIsFoundByTheSceneSourcePath)
{
    // Names are split at commas and stripped of spaces, order is kept, and what is no known type,
    // FOO or an empty piece, is left out: INFANTRY gives 3 and VEHICLE 2.
    EXPECT_EQ(tGeneratorLogic::fParseUnitTypes("INFANTRY, VEHICLE,FOO"), (std::vector<u32>{3, 2}));
    EXPECT_EQ(tGeneratorLogic::fParseUnitTypes(" AIR ,, BOSS"), (std::vector<u32>{4, 5}));
    EXPECT_TRUE(tGeneratorLogic::fParseUnitTypes("").empty());
    // The row name is the source path: forward slashes become backslashes, .ekrb and .mshb become
    // .ekrml and .mshml, and the .png extension stays.
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.ekrb")),
              tStringPtr("levels\\gen\\gate.ekrml"));
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.mshb")),
              tStringPtr("levels\\gen\\gate.mshml"));
    EXPECT_EQ(tGeneratorLogic::fTableRowName(Ekr::tFilePathPtr("levels/gen/gate.png")),
              tStringPtr("levels\\gen\\gate.png"));

    std::vector<Ekr::u8> image;
    std::string error;
    // Each backslash of the row name is escaped twice, for C++ and for the table source, so that
    // the compiled row has single backslashes and matches fTableRowName.
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource("[table Generators]\n"
                                                "row | Type:s | Unit:s | Country:s | Anims:f | Types:s | Auto:b | OneShot:b\n"
                                                "levels\\\\gen\\\\gate.ekrml | GATE | GEN1 | USA | anims/gate.anipk | "
                                                "INFANTRY, VEHICLE,FOO | false | true\n",
                                                image, error))
        << error;
    fWriteRaw("data/generators.tabb", std::string(image.begin(), image.end()));
    // This pointer must stay in scope: mGeneratorTable points into the loaded file, and the host
    // hook hands it out from here on.
    const Ekr::tResourcePtr tables =
        mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("generators.tab")), this);
    const auto* file = tables->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    ASSERT_NE(file, nullptr);
    mGeneratorTable = file->fTable(0);

    // A generator placed by a scene file of another path keeps everything as it was.
    // The scene files exist; they are never loaded.
    fWriteRaw("data/levels/gen/gate.ekrb", "");
    fWriteRaw("data/levels/gen/other.ekrb", "");
    // Puts a generator on a scene reference without spawning it and calls fSetupByTable directly.
    // mKept holds the entity, so the returned logic outlives the lambda.
    const auto fPlaced = [this](const char* path)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> scene(new Ekr::tSceneRefEntity(
            mDepot.fQuery(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path)))));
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
    // The same list as parsed above, now read from the row's Types column, with FOO dropped.
    EXPECT_EQ(gate->fUnitTypes(), (std::vector<u32>{3, 2}));
    EXPECT_FALSE(gate->fAutoLaunch());
    EXPECT_TRUE(gate->fIsOneShot());
    // Served types without automatic launching make the generator selectable.
    EXPECT_TRUE(gate->fOwnerEntity()->fHasAnyGameTag(tUnitLogic::cTagSelectable));
}
} // namespace
} // namespace Gav
