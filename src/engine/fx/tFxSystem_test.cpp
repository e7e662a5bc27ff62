/*
 * Plays small effects in a hand-ticked scene and checks what the effect system does with them. The
 * fixture compiles each effect from text, writes it to a temporary folder and loads it through a
 * depot, so the path from file to particles is the real one. Each test spawns a system below a
 * scene root, steps it with scene ticks or direct updates and reads its state back. The tests hold
 * a counted reference of their own, because a system that has ended deletes its entity while its
 * state is still to be read. The last test works on a bare tree of entities and needs neither file
 * nor scene.
 */
#include "engine/fx/tFxSystem.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/fx/tLoadedFx_test.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/fx/tScreenSpaceFxSystem.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "animc/AnimCompiler.hpp"
#include "mtlc/MaterialCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Ekr::Effects
{
namespace
{
// A particle system of the given rate and energy with a sphere emitter, sorted youngest first.
std::string fPuffs(const char* name, const char* rate, const char* energy)
{
    // Several graphs share both group and type, so nothing but their order tells them apart: the
    // rate has to stay the first emission graph and the energy the third. Rate times energy is
    // roughly the number of particles alive once emission is steady, so "40" and "1" give about
    // 40.
    return std::string("particles ") + name + " emitter 1 sort 3\n" +
           lip::fFlatGraph("emission", "f32", rate) +
           "graph emission f32 baked range 0 1\nkey 0 0\nkey 1 6\n" +
           lip::fFlatGraph("emission", "f32", energy) + lip::fFlatGraph("emission", "v2", "2 2") +
           lip::fFlatGraph("emission", "v3", "0 1 0") + lip::fFlatGraph("emission", "v3", "0 45 0") +
           lip::fFlatGraph("emission", "v3", "1 1 1") +
           "graph emission f32 baked range 0 0.5\nkey 0 0.5\nkey 1 1\n" +
           lip::fFlatGraph("particle", "v2", "1 1") + lip::fFlatGraph("particle", "f32", "1") +
           "graph particle f32 baked range 0 0.2\nkey 0 1\nkey 1 0.5\n" +
           "graph particle v4 baked\nkey 0 1 1 1 1\nkey 1 1 1 1 0\n" +
           lip::fFlatGraph("particle", "f32", "0");
}

// The depot is declared after the provider and so is destroyed before it, and the temporary
// folder, being a base class, outlives both.
class FxSystems : public ::testing::Test, public tTempFolder
{
protected:
    FxSystems()
    {
        fSetFileReaderLevelCount(5);
        // The callback drops the work it is handed, so nothing passed to it runs during these
        // tests.
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        // The setting is static and would carry over into whatever test runs next, so the
        // destructor puts it back to -1, -1.
        tSceneGraph::fSetRenderedSets(0, 1);
        // The material file every compiled particle system names.
        std::vector<u8> material;
        std::string error;
        // The callback answers every request for shader text with the same empty main, so the
        // material compiles without any shader file on disk.
        EXPECT_TRUE(Tools::fCompileMaterialSource(
            "list\nshader vertex p.vs\nshader pixel p.ps\n",
            [](const std::string&, std::string& text, std::string&)
            {
                text = "void main() {}\n";
                return true;
            },
            material, error))
            << error;
        fWriteRaw("data/shaders/engine/particle.mtlb", std::string(material.begin(), material.end()));
    }
    ~FxSystems() override { tSceneGraph::fSetRenderedSets(-1, -1); }

    // Compiles the source, writes the result and loads it, blocking until that is done. The depot
    // is asked with the backslash path as given, while the file on disk is written with forward
    // slashes. A second call with the same path overwrites the file, which the reload test relies
    // on. A compile error is only recorded and does not stop the test, so callers assert that the
    // resource is loaded before they use it.
    tResourcePtr fEffect(const std::string& path, const std::string& source)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(Tools::fCompileAnimSource(source, bytes, error)) << error;
        std::string file = path;
        std::replace(file.begin(), file.end(), '\\', '/');
        fWriteRaw("data/" + file, std::string(bytes.begin(), bytes.end()));
        return mDepot.fQueryLoadBlock({Rtti::FixedId::tFxFile, tFilePathPtr(path)}, this);
    }
    static tRefCounterPtr<tSceneGraph> fScene(u32 workers)
    {
        tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(workers)));
        scene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 4);
        return scene;
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};

// Without children there are no particles to wait for, so the end depends on the clock and the
// loop count alone.
TEST_F(FxSystems, AnEmptyEffectPlaysItsLoopsAndEnds)
{
    const tResourcePtr file = fEffect("fx\\empty.fxb", "effect\nlifetime 1\n");
    ASSERT_TRUE(file && file->fIsLoaded());
    // Ticks of 0.25 s: one play of 1 s ends at the fifth, two at the ninth.
    const struct
    {
        // An end tick of 0 stands for a system that is still playing after all 20 ticks, which
        // make 5 s or five lifetimes. The two negative counts show that the size of a negative
        // number does not matter.
        s32 mLoops;
        u32 mEndTick;
    } cases[] = {{0, 5}, {1, 5}, {2, 9}, {-1, 0}, {-100, 0}};
    for (const auto& c : cases)
    {
        const tRefCounterPtr<tSceneGraph> scene = fScene(0);
        // This reference keeps the system readable after it has deleted its entity, which the
        // checks inside the loop depend on.
        tRefCounterPtr<tFxSystem> system(new tFxSystem(file, c.mLoops, false, false, 0.0f));
        system->fAttachAndSpawn(&scene->fRootEntity());
        EXPECT_EQ(system->fChildCount(), 0u);
        EXPECT_EQ(system->fLifetime(), 1.0f);
        u32 ended = 0;
        for (u32 tick = 1; tick <= 20 && ended == 0; ++tick)
        {
            scene->fBeginFrame();
            scene->fTick(0.25f);
            if (system->fDone())
            {
                ended = tick;
                EXPECT_TRUE(system->fRemoveable());
                EXPECT_TRUE(system->fIsDeletedOrQueued());
            }
        }
        // The loop count is printed on failure, since all five cases share this line.
        EXPECT_EQ(ended, c.mEndTick) << c.mLoops;
        scene->fClear();
    }
}

// Every particle of every particle system of the effect, in order.
std::vector<f32> fParticles(const tFxSystem& system)
{
    std::vector<f32> values;
    for (const tFxChild<tParticleSystem>& particles : system.fParticleSystems())
    {
        // The cast is unchecked, so only effects whose particle systems keep a quad list may be
        // passed in, as those made by fPuffs do.
        auto& list = static_cast<tQuadParticleList&>(particles->fList());
        for (const tParticle& p : list.fMain())
        {
            // Five values go in for each particle, so both the order of the particles and their
            // exact state take part in a comparison.
            values.insert(values.end(), {p.mPosition.x, p.mPosition.y, p.mPosition.z, p.mAge, p.mColour.w});
        }
    }
    return values;
}

// The values are compared bit for bit in effect, without a tolerance, so a result that depended on
// which worker ran first would show.
TEST_F(FxSystems, AnEffectPlaysAlikeOnOneWorkerAndOnFour)
{
    const tResourcePtr file =
        fEffect("fx\\puffs.fxb",
                "effect\nlifetime 2\n" + fPuffs("a", "40", "1") + fPuffs("b", "25", "3") +
                    fPuffs("c", "60", "0.5") + "attractor Pull type 0\n" +
                    lip::fFlatGraph("graphs", "f32", "1") + lip::fFlatGraph("graphs", "f32", "1") +
                    lip::fFlatGraph("graphs", "f32", "4") + lip::fFlatGraph("graphs", "v3", "0 3 0"));
    ASSERT_TRUE(file && file->fIsLoaded());
    std::vector<std::vector<f32>> runs;
    // The third run repeats the first. If those two differ, the cause is state left over between
    // runs or an unseeded source, not the number of workers.
    for (const u32 workers : {1u, 4u, 1u})
    {
        const tRefCounterPtr<tSceneGraph> scene = fScene(workers);
        // Seeded again in each run and before the system exists, so that spawning and warming up
        // to the start time of 0.5 s draw from the same point of the random sequence.
        tRandom::fSeedObjectiveRand(31);
        tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.5f));
        system->fAttachAndSpawn(&scene->fRootEntity());
        ASSERT_EQ(system->fParticleSystems().fCount(), 3u);
        ASSERT_EQ(system->fAttractors().fCount(), 1u);
        EXPECT_EQ(system->fParticleSystems()[0]->fAttractors().fCount(), 1u);
        system->fMoveTo(Math::tVec3f(1.0f, 2.0f, 3.0f));
        // 45 ticks of 1/30 s are 1.5 s, which from a start at 0.5 s covers the rest of the 2 s
        // play-through.
        for (u32 tick = 0; tick < 45; ++tick)
        {
            scene->fBeginFrame();
            scene->fTick(1.0f / 30.0f);
        }
        runs.push_back(fParticles(*system));
        // At five values a particle this asks for more than 20 particles, so the comparisons below
        // cannot succeed on empty lists.
        EXPECT_GT(runs.back().size(), 100u);
        scene->fClear();
    }
    EXPECT_EQ(runs[0], runs[1]) << "one worker against four";
    EXPECT_EQ(runs[0], runs[2]) << "the same run again";
}

TEST_F(FxSystems, APlacementsLevelOfDetailReachesEveryParticleSystem)
{
    const tResourcePtr file =
        fEffect("fx\\lod.fxb", "effect\nlifetime 2\n" + fPuffs("a", "10", "1") + fPuffs("b", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    lip::tSceneLODSettings lod{};
    lod.mLODMediumDistanceOverride = 30.0f;
    lod.mLODFarDistanceOverride = 80.0f;
    // Given before the attach, because the file has already loaded and attaching spawns the
    // children and hands them their settings at once. The checks below follow without a tick in
    // between.
    system->fSetLodSettings(lod);
    system->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_EQ(system->fParticleSystems().fCount(), 2u);
    for (const tFxChild<tParticleSystem>& particles : system->fParticleSystems())
    {
        EXPECT_EQ(particles->mLodMediumOverride, 30.0f);
        EXPECT_EQ(particles->mLodFarOverride, 80.0f);
    }
    scene->fClear();
}

// Two puff systems "a" and "b" (10 a second, 1 s each) and the attractor "Pull" (id 7) over
// 2 s.
std::string fTwoPuffsAndAPull()
{
    return "effect\nlifetime 2\n" + fPuffs("a", "10", "1") + fPuffs("b", "10", "1") +
           "attractor Pull type 0 id 7\n" + lip::fFlatGraph("graphs", "f32", "1") +
           lip::fFlatGraph("graphs", "f32", "1") + lip::fFlatGraph("graphs", "f32", "4") +
           lip::fFlatGraph("graphs", "v3", "0 3 0");
}

// The system holds its children weakly: one deleted from the scene reads empty and the system
// goes on driving the others (the attractor too: its particle systems keep only live ones).
TEST_F(FxSystems, AChildDeletedFromTheSceneReadsEmptyAndTheRestPlayOn)
{
    const tResourcePtr file = fEffect("fx\\gone.fxb", fTwoPuffsAndAPull());
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    system->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_EQ(system->fParticleSystems().fCount(), 2u);
    ASSERT_EQ(system->fAttractors().fCount(), 1u);
    // Taken before the deletions and used after them: only the first particle system goes, so this
    // one stays valid until the scene is cleared.
    tParticleSystem& b = *system->fParticleSystems()[1];
    system->fParticleSystems()[0]->fDelete();
    system->fAttractors()[0]->fDelete();
    // The deletions are carried out by the tick. Afterwards the entries keep their places: index 0
    // reads empty and index 1 is still the second system, so code walking the lists has to test
    // each entry.
    scene->fTick(0.1f);
    EXPECT_FALSE(system->fParticleSystems()[0]);
    EXPECT_FALSE(system->fAttractors()[0]);
    ASSERT_TRUE(system->fParticleSystems()[1]);
    // From here to the fast-forward each call walks lists with a gone entry in them, and the
    // attractor is looked up by a name whose only bearer has been deleted.
    system->fSetEmissionPercent(0.5f);
    system->fPause(true);
    system->fPause(false);
    system->fEnableAttractor("Pull", true, "");
    system->fFastForward(0.5f);
    scene->fTick(0.1f);
    EXPECT_EQ(b.mEmissionPercent, 0.5f);
    EXPECT_EQ(b.fAttractors().fCount(), 0u) << "the gone attractor is handed on no more";
    // A reset also has to get past the empty entries, and is tried last because it would put back
    // the state checked above.
    system->fReset();
    scene->fClear();
}

TEST_F(FxSystems, ScriptsFastForwardFadeAndSwitchAttractors)
{
    const tResourcePtr file = fEffect("fx\\script.fxb", fTwoPuffsAndAPull());
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    system->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_EQ(system->fParticleSystems().fCount(), 2u);
    tParticleSystem& a = *system->fParticleSystems()[0];
    tParticleSystem& b = *system->fParticleSystems()[1];

    // 1.5 s into a 2 s play-through, then 1 s more: past the end is the start, not the rest.
    system->fFastForward(1.5f);
    EXPECT_EQ(system->fTime(), 1.5f);
    EXPECT_EQ(a.fTime(), 1.5f);
    // 1.5 + 1.0 = 2.5 s is past the lifetime of 2 s, so the time becomes 0 and not the 0.5 s left
    // over.
    system->fFastForward(1.0f);
    EXPECT_EQ(system->fTime(), 0.0f);
    EXPECT_EQ(b.fTime(), 0.0f);

    // A fade of 2 s a quarter through leaves (1 - 0.25)^2; a percent given then stops it.
    system->fFadeEmissionRateOutOverTime(2.0f);
    // The elapsed time is 0.5 s of 2 s, a quarter, and 0.75 squared is 0.5625.
    system->fUpdate(0.5f);
    EXPECT_TRUE(system->fFading());
    EXPECT_FLOAT_EQ(a.mEmissionPercent, 0.5625f);
    system->fSetEmissionPercent(0.7f);
    // Had the fade gone on, this update would have brought it to 1 s of 2 s and the emission to
    // 0.5 squared, 0.25, in place of the 0.7 just given.
    system->fUpdate(0.5f);
    EXPECT_FALSE(system->fFading());
    EXPECT_EQ(a.mEmissionPercent, 0.7f);
    EXPECT_EQ(b.mEmissionPercent, 0.7f);

    // An unknown attractor queues nothing; an empty system name reaches both systems.
    system->fEnableAttractor("Push", true, "");
    EXPECT_EQ(system->fPendingAttractorChanges(), 0u);
    ASSERT_EQ(a.fAttractors().fCount(), 1u);
    system->fEnableAttractor("Pull", true, "");
    // One attractor times two particle systems makes two queued changes. They take effect in the
    // next update, which also empties the queue.
    EXPECT_EQ(system->fPendingAttractorChanges(), 2u);
    system->fUpdate(0.1f);
    EXPECT_EQ(system->fPendingAttractorChanges(), 0u);
    EXPECT_EQ(a.fAttractors().fCount(), 0u);
    EXPECT_EQ(b.fAttractors().fCount(), 0u);
    // The ignore list goes by the id from the effect source, 7, and not by the attractor's name.
    EXPECT_TRUE(a.fIgnoresAttractor(7));
    // Only "b" takes the attractor back.
    system->fEnableAttractor("Pull", false, "b");
    system->fUpdate(0.1f);
    EXPECT_EQ(a.fAttractors().fCount(), 0u);
    EXPECT_EQ(b.fAttractors().fCount(), 1u);

    system->fOverrideSystemAlpha(0.25f, "a");
    // The tint changes at once, with no update in between, unlike the queued attractor changes
    // above.
    EXPECT_EQ(a.mTint, Math::tVec4f(1.0f, 1.0f, 1.0f, 0.25f));
    EXPECT_EQ(b.mTint, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    scene->fClear();
}

TEST_F(FxSystems, StateMasksHoldASystemInPlaceUntilItsStateComesOn)
{
    const tResourcePtr file = fEffect("fx\\state.fxb", "effect\nlifetime 2\n" + fPuffs("a", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    const tRefCounterPtr<tEntity> parent(new tEntity);
    parent->fAttachAndSpawn(&scene->fRootEntity());
    // States 1 and 2 only: bit 0 clear, so it starts paused (as its placement pauses it) and
    // does not follow its parent.
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    // 0x6 is binary 110, so states 1 and 2 are in the mask and state 0 is not. It is set before
    // the attach, which decides from it whether the system follows its parent.
    system->fSetStateMask(0x6);
    system->fPause(true);
    Math::tMat3f offset = Math::tMat3f::cIdentity;
    offset.fSetTranslation(Math::tVec3f(1.0f, 0.0f, 0.0f));
    system->fSetParentRelativeXForm(offset);
    system->fAttachAndSpawn(parent.fGetRawPtr());
    EXPECT_FALSE(system->fLockedToParent());
    parent->fMoveTo(Math::tVec3f(5.0f, 0.0f, 0.0f));
    // The parent stood at 0 when the system was spawned with an offset of 1, and its move to 5 is
    // not followed, so the system is still at 1.
    EXPECT_EQ(system->fGetPosition().x, 1.0f);

    system->fStateMaskEnable(0); // not in the mask, but paused: nothing
    EXPECT_TRUE(system->fPaused());
    EXPECT_FALSE(system->fFinishing());
    system->fStateMaskEnable(1); // in the mask: back on its parent, from where it was placed
    EXPECT_FALSE(system->fPaused());
    EXPECT_TRUE(system->fLockedToParent());
    // The parent's 5 plus the offset of 1 saved at spawn gives 6. Keeping the world placement it
    // had while unlocked would have left it at 1.
    EXPECT_EQ(system->fGetPosition().x, 6.0f);
    EXPECT_TRUE(system->fAlive());
    system->fStateMaskEnable(3); // not in the mask, playing: winds down
    EXPECT_TRUE(system->fFinishing());
    EXPECT_FALSE(system->fAlive());
    scene->fClear();
}

TEST_F(FxSystems, AnOrphanedSystemFinishesWhereItWas)
{
    const tResourcePtr file = fEffect("fx\\orphan.fxb", "effect\nlifetime 1\n" + fPuffs("a", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tEntity> parent(new tEntity);
    parent->fAttachAndSpawn(&scene->fRootEntity());
    parent->fMoveTo(Math::tVec3f(2.0f, 0.0f, 3.0f));
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    system->fAttachAndSpawn(parent.fGetRawPtr());
    // Paused on purpose: the checks below expect orphaning to resume the system, because its
    // particles could not age and die out while it stood still.
    system->fPause(true);
    scene->fTick(0.25f);
    ASSERT_TRUE(system->fAlive());
    // This has to come before the parent is deleted, since a system goes with its parent by
    // default.
    system->fMoveToSceneRoot();
    parent->fDelete();
    scene->fTick(0.25f);
    // The new parent is the scene's root, yet the position is still the one the old parent gave
    // it, so the placement was carried over in world terms.
    EXPECT_EQ(system->fParent(), &scene->fRootEntity());
    EXPECT_EQ(system->fGetPosition(), Math::tVec3f(2.0f, 0.0f, 3.0f));
    EXPECT_TRUE(system->fFinishing());
    EXPECT_FALSE(system->fPaused());
    // Its particles (a second each) die out, then it goes.
    for (u32 tick = 0; tick < 40 && !system->fIsDeletedOrQueued(); ++tick)
    {
        scene->fTick(0.1f);
    }
    EXPECT_TRUE(system->fDone());
    EXPECT_TRUE(system->fIsDeletedOrQueued());
    scene->fClear();
}

TEST_F(FxSystems, AReloadedFileRebuildsTheChildren)
{
    const tResourcePtr file = fEffect("fx\\reload.fxb", "effect\nlifetime 2\n" + fPuffs("a", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    system->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_EQ(system->fParticleSystems().fCount(), 1u);
    // The system is paused across the reload, so the checks below also show that new children are
    // set up while it stands still.
    system->fPause(true);
    // The result is not needed: this call is here to overwrite the file, and the reload goes
    // through the resource the system was built on.
    fEffect("fx\\reload.fxb", "effect\nlifetime 3\n" + fPuffs("a", "10", "1") + fPuffs("b", "10", "1"));
    ASSERT_TRUE(file->fReloadIfChanged(false));
    ASSERT_TRUE(file->fIsLoaded());
    scene->fTick(0.1f); // the new children attach, then the update sets them up
    ASSERT_EQ(system->fParticleSystems().fCount(), 2u);
    EXPECT_EQ(system->fChildCount(), 2u);
    EXPECT_EQ(system->fLifetime(), 3.0f);
    // The new lifetime of 3 s has to reach the second particle system, which did not exist when
    // the settings were first handed out.
    EXPECT_EQ(system->fParticleSystems()[1]->mDuration, 3.0f) << "the settings reach the new children";
    scene->fClear();
}

TEST_F(FxSystems, AFadeOfNoLengthEndsAtOnceWithNoEmission)
{
    const tResourcePtr file = fEffect("fx\\fade.fxb", "effect\nlifetime 2\n" + fPuffs("a", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
    system->fAttachAndSpawn(&scene->fRootEntity());
    ASSERT_EQ(system->fParticleSystems().fCount(), 1u);
    // With a duration of 0 the ratio of elapsed time to duration is undefined, so this case cannot
    // go through the usual fade formula and is checked on its own.
    system->fFadeEmissionRateOutOverTime(0.0f);
    system->fUpdate(0.1f);
    EXPECT_FALSE(system->fFading());
    EXPECT_EQ(system->fParticleSystems()[0]->mEmissionPercent, 0.0f);
    scene->fClear();
}

TEST_F(FxSystems, AScreenSpaceSystemStartsOnceItsDelayHasRunOut)
{
    const tResourcePtr file = fEffect("fx\\screen.fxb", "effect\nlifetime 2\n" + fPuffs("a", "10", "1"));
    ASSERT_TRUE(file && file->fIsLoaded());
    const tRefCounterPtr<tSceneGraph> scene = fScene(0);
    // Makes a system that is already spawned and has its children, so each canvas below takes over
    // one that is playing in the scene.
    const auto fHeld = [&]()
    {
        tRefCounterPtr<tFxSystem> system(new tFxSystem(file, -1, false, false, 0.0f));
        system->fAttachAndSpawn(&scene->fRootEntity());
        return system;
    };
    {
        // Set, then one tick of any length: -1 - dt is below 0.
        tRefCounterPtr<Gui::tScreenSpaceFxSystem> canvas(new Gui::tScreenSpaceFxSystem());
        // The canvas pauses the system it is given and sets it up for the screen. The checks up to
        // the first tick look at that state before the delay can run out.
        canvas->fSetSystem(fHeld());
        tFxSystem& system = *canvas->fSystem();
        EXPECT_TRUE(system.fPaused());
        ASSERT_EQ(system.fParticleSystems().fCount(), 1u);
        const tParticleSystem& particles = *system.fParticleSystems()[0];
        EXPECT_EQ(particles.mLodFactor, 0.0f) << "no level-of-detail reduction";
        EXPECT_TRUE(particles.mSystemSwitch);
        EXPECT_NE(particles.fFlags() & Gfx::tRenderableEntity::cFlagInvisible, 0u) << "out of the 3-D scene";
        canvas->fOnTick(0.001f);
        EXPECT_FALSE(system.fPaused());
        // Paused after the delay ran out, it stays paused.
        canvas->fSetPausedSystem(true);
        // The delay resumes the system just once. Even 10 s more must not undo a pause asked for
        // afterwards.
        canvas->fOnTick(10.0f);
        EXPECT_TRUE(system.fPaused());
        // The origin at (100, 50, 0), its y axis running down the canvas.
        canvas->fSetSystemPosition(100.0f, 50.0f, 0.0f);
        EXPECT_EQ(system.fGetMatrix().fTranslation(), Math::tVec3f(100.0f, 50.0f, 0.0f));
        EXPECT_EQ(system.fGetMatrix().fXformVector(Math::tVec3f(0.0f, 1.0f, 0.0f)),
                  Math::tVec3f(0.0f, -1.0f, 0.0f));
    }
    {
        // A tick before the system is set uses the delay up.
        tRefCounterPtr<Gui::tScreenSpaceFxSystem> canvas(new Gui::tScreenSpaceFxSystem());
        canvas->fOnTick(0.1f);
        canvas->fSetSystem(fHeld());
        canvas->fOnTick(0.1f);
        // The delay had already run out on a canvas without a system, so no later tick resumes the
        // one set afterwards and it keeps the pause it got on being set.
        EXPECT_TRUE(canvas->fSystem()->fPaused());
    }
    {
        // 2 s in ticks of 0.5 s: 2 - 2 = 0 is not below 0, the fifth tick starts it.
        tRefCounterPtr<Gui::tScreenSpaceFxSystem> canvas(new Gui::tScreenSpaceFxSystem());
        canvas->fSetSystem(fHeld());
        canvas->fSetDelay(2.0f);
        // 0.5 is exact in binary, so four ticks leave exactly 0 and the test can tell "below 0"
        // from "0 or below". Ticks of 0.1 s would blur that with rounding.
        for (u32 tick = 1; tick <= 4; ++tick)
        {
            canvas->fOnTick(0.5f);
            EXPECT_TRUE(canvas->fSystem()->fPaused()) << tick;
        }
        canvas->fOnTick(0.5f);
        EXPECT_FALSE(canvas->fSystem()->fPaused());
    }
    {
        // Without a system the methods do nothing.
        Gui::tScreenSpaceFxSystem canvas;
        // No effect was written under this path, so the canvas stays without a system and the
        // calls that follow meet a null one.
        canvas.fSetSystemPath("fx\\none.fxb", 1, 0);
        EXPECT_EQ(canvas.fSystem(), nullptr);
        canvas.fFastForward(1.0f);
        canvas.fOnTick(0.1f);
        EXPECT_FALSE(canvas.fPendingDelete());
    }
    scene->fClear();
}
} // namespace
// The systems here have no file and are never spawned, so the search and the flags it sets are
// tested without a scene.
TEST(FxSystemTree, FinishingATreeFinishesItsFirstSystemDepthFirst)
{
    // root -> (plain -> (deep system), near system): the deep one comes first.
    const tRefCounterPtr<tEntity> root(new tEntity());
    tEntity* const plain = new tEntity();
    tFxSystem* const deep = new tFxSystem();
    tFxSystem* const near = new tFxSystem();
    root->fAddChild(plain);
    plain->fAddChild(deep);
    root->fAddChild(near);

    // A search level by level would return the other system, which sits directly below the root,
    // while this one is a level further down.
    EXPECT_EQ(tFxSystem::fFinishUpTree(*root), deep);
    EXPECT_TRUE(deep->fRemoveable());
    EXPECT_TRUE(deep->fFinishing());
    EXPECT_FALSE(deep->fAlive());
    EXPECT_FALSE(near->fRemoveable());
    EXPECT_FALSE(near->fFinishing()) << "only the first system found";

    // A system at the top is its own first.
    EXPECT_EQ(tFxSystem::fFinishUpTree(*near), near);
    EXPECT_TRUE(near->fFinishing());
    const tRefCounterPtr<tEntity> empty(new tEntity());
    EXPECT_EQ(tFxSystem::fFinishUpTree(*empty), nullptr);
}
} // namespace Ekr::Effects
