/*
 * Tests playing game effects from small tables compiled on the spot: which scene file a row
 * spawns, where it is attached, and what sound, logic events, shake and rumble follow. The fixture
 * builds a temporary data folder, a depot, a scene and one target entity, and hands the tables to
 * the `tGameEffects` singleton, which it shuts down after each test. Spawning goes through a hook
 * that names an entity after the requested path, so tests read the chosen file from the entity's
 * name. A recording logic on the target and a listener with a fixed camera catch the rest.
 */
#include "engine/fx/tGameEffects.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tGamepadRumble.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/user/tCameraController.hpp"
#include "animc/AnimCompiler.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// A path with forward slashes.
std::string fSlashed(const tFilePathPtr& path)
{
    std::string text(path.fView());
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Scene files "spawn" as plain entities named after their path, attached at once.
tEntity* fSpawnNamed(tEntity& parent, const tFilePathPtr& path, tEntity*, bool)
{
    tRefCounterPtr<tEntity> entity(new tEntity);
    entity->fSetName(tStringPtr(fSlashed(path)));
    entity->fAttachAndSpawn(&parent);
    // The local pointer lets go here, so the raw pointer handed back stays valid through the
    // parent's hold on the entity.
    return entity.fGetRawPtr();
}

const tStringPtr& fSurfaceName(u32 index) noexcept
{
    static const tStringPtr cNames[] = {tStringPtr("CEMENT"), tStringPtr("DIRT")};
    return cNames[index];
}
s32 fSurfaceIndex(const tStringPtr& name) noexcept
{
    return name == tStringPtr("CEMENT") ? 0 : name == tStringPtr("DIRT") ? 1 : -1;
}

constexpr u32 cLogicEvent = 39;

// Keeps the contexts of the game-effect events its entity is handed.
struct tEventRecorder : tLogic
{
    bool fHandleLogicEvent(const tLogicEvent& event) override
    {
        if (event.mId == cLogicEvent)
        {
            if (tGameEffectEventContext* context = event.fContextAs<tGameEffectEventContext>())
            {
                // The counted pointer keeps the context alive after the event, so that a test can
                // look at it once the play has returned.
                mContexts.push_back(tRefCounterPtr<tGameEffectEventContext>(context));
            }
        }
        return true;
    }
    std::vector<tRefCounterPtr<tGameEffectEventContext>> mContexts;
};

struct tStillController : tCameraController
{
    using tCameraController::tCameraController;
    void fOnTick(f32) override {}
};

// A player seeing every effect from its position with a camera looking down +z from the origin.
struct tTestListener : tGameEffectsListener
{
    tTestListener()
        : mViewport(new Gfx::tViewport(0, nullptr)), mCamera(new tStillController(mViewport.fGetRawPtr()))
    {
        Gfx::tTripod tripod;
        // The eye is at z -1 looking along +z, so a target at z 5 can be seen and one at z -5 is
        // behind it. Distance fades are measured from `mPosition`, which tests change without
        // moving this camera.
        tripod.mEye = Math::tVec3f(0.0f, 0.0f, -1.0f);
        tripod.mLookAt = Math::tVec3f(0.0f, 0.0f, 10.0f);
        mViewport->fCamera().fSet(Gfx::tLens::fPerspective(0.1f, 1000.0f, 1.0f, 1.5f), tripod);
    }
    tGameEffectViewer fEffectViewer(const tEntity*) const override
    {
        // `mUser` stays null, which sends rumble to the shared null pad, and `mFullStrength` stays
        // 0, so that the distance fades apply.
        tGameEffectViewer viewer;
        viewer.mCamera = mCamera;
        viewer.mPosition = mPosition;
        return viewer;
    }
    // Declared before `mCamera` because members are initialised in declaration order and the
    // controller is built from this viewport.
    tRefCounterPtr<Gfx::tViewport> mViewport;
    tRefCounterPtr<tCameraController> mCamera;
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
};

// Effects: a variation table "Bullet" (three columns), a plain row, rows with attach points,
// positioning, sound, shake and rumble, and the map renaming "hit" to "Shake" under "night".
const char* const cEffectsSource =
    "[table Effects]\n"
    "row | Ekrml:s | AttachTo:s | AudioEvent:s | AudioEventStop:s | EffectAsAudioSource:b | LogicEvent:b | "
    "Persistent:b | PositionOnce:b | MinBlendStrength:n | CameraShake:n | CameraShakeTime:n | "
    "CameraShakeMaxDist:n | Rumble:n | RumbleTime:n | RumbleDecay:n | RumbleMix:n | RumbleMaxDistance:n | "
    "RumbleFallOff:n\n"
    "Impact | Bullet\n"
    "Plain | fx/plain.ekrml | | | | | | | | 2\n"
    "Picky | fx/plain.ekrml | | | | | | | | 2.5\n"
    "Muzzle | fx/muzzle.ekrml | muzzle | Play_Shot | | true | true\n"
    "Once | fx/once.ekrml | | | | | | | true\n"
    "Stopping | fx/loop.ekrml | | Play_Loop | Stop_Loop | true\n"
    "Shake | | | | | | | | | | 2 | 1 | 10 | 1 | 0.5 | 0.5 | 0.5 | 10 | 1\n"
    "Held | | | | | | | true | | | 2 | 1 | 10\n"
    "[table Bullet]\n"
    "row | A:s | B:s | C:s\n"
    "DEFAULT | fx/default_a.ekrml\n"
    "DIRT | fx/dirt_a.ekrml | fx/dirt_b.ekrml\n"
    "CEMENT | fx/cement_a.ekrml | fx/cement_b.ekrml | fx/cement_c.ekrml\n";
const char* const cMapSource = "[table night]\n"
                               "row | To:s\n"
                               "hit | Shake\n";

class GameEffects : public tEntityScriptTestVm, public tTempFolder
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tGameEffects::fExportScriptInterface(fVm());
    }
    GameEffects()
    {
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildFromProxy = &fSpawnNamed;
        tEntity::fSetSceneFileSpawning(spawning);
        tGameEffectSurfaceNames surfaces{2, &fSurfaceIndex, &fSurfaceName};
        tGameEffects::fInstance().fSetup(fTable("effects.tab", cEffectsSource), fTable("effectsmap.tab", cMapSource),
                                         surfaces, cLogicEvent, 1);
        mScene = new tSceneGraph(new tLogicThreadPool(0));
        mScene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 4);
        mTarget = new tEntity;
        mTarget->fAcquireLogic(mRecorder.fGetRawPtr());
        mTarget->fAttachAndSpawn(&mScene->fRootEntity());
    }
    ~GameEffects() override
    {
        // The singleton and the spawning hook outlive the fixture, so both are reset here while
        // the depot and scene members still exist.
        tGameEffects::fInstance().fShutdown();
        tEntity::fSetSceneFileSpawning({});
        mScene->fClear();
    }
    tResourcePtr fTable(const std::string& name, const char* source)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_TRUE(Tools::fCompileTableSource(source, image, error)) << error;
        // The compiled image is stored under the name with a "b" appended, while the query uses
        // the plain name: "effects.tab" is written as "data/effects.tabb".
        fWriteRaw("data/" + name + "b", std::string(image.begin(), image.end()));
        return mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr(name)), this);
    }
    tEntity* fChild(tEntity& parent, const char* name, const Math::tVec3f& at)
    {
        tRefCounterPtr<tEntity> child(new tEntity);
        child->fSetName(tStringPtr(name));
        child->fAttachAndSpawn(&parent);
        child->fMoveTo(at);
        return child.fGetRawPtr();
    }
    // Null becomes the text "null", so tests can compare a play that gave nothing in the same way
    // as a spawned file name.
    static std::string fName(const tEntity* entity) { return entity != nullptr ? entity->fGetName() : "null"; }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tRefCounterPtr<tSceneGraph> mScene;
    tRefCounterPtr<tEventRecorder> mRecorder{new tEventRecorder};
    tRefCounterPtr<tEntity> mTarget;
};

// Impact's file cell names the table Bullet instead of a scene file. The surface index becomes a
// row name through `fSurfaceName`, and the variation picks a column of that row.
TEST_F(GameEffects, VariationTablesPickTheSurfacesRowAndAColumn)
{
    tGameEffects& effects = tGameEffects::fInstance();
    tGameEffectParams params;
    params.mSurface = 1; // DIRT: two filled cells of three
    params.mVariation = 5;
    EXPECT_EQ(fName(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Impact"), params)), "fx/dirt_b.ekrml")
        << "column 5 clamps to 2, whose cell is empty: the nearest filled one to its left";
    params.mVariation = 0;
    EXPECT_EQ(fName(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Impact"), params)), "fx/dirt_a.ekrml");
    params.mSurface = 7; // beyond the names: DEFAULT
    params.mVariation = 2;
    EXPECT_EQ(fName(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Impact"), params)),
              "fx/default_a.ekrml");

    // Drawn columns over three: [0, 0.99/2.98) column 0, [1.99/2.98, 1) column 2, the middle 1.
    params.mSurface = 0;
    params.mVariation = -1;
    const char* const cCement[] = {"fx/cement_a.ekrml", "fx/cement_b.ekrml", "fx/cement_c.ekrml"};
    u32 seen[3] = {};
    for (u32 seed = 1; seed < 400; seed += 7)
    {
        tRandom::fSeedObjectiveRand(seed);
        // Copying the generator right after seeding predicts the draw: the copy yields the same
        // `r` that the play will use. The limits are about 0.332 and 0.668, so an `r` of 0.5
        // expects column 1.
        tRandom copy = tRandom::fObjectiveRand();
        const f32 r = copy.fFloatZeroToOne();
        const u32 expected = r < 0.99f / 2.98f ? 0 : r >= 1.99f / 2.98f ? 2 : 1;
        ++seen[expected];
        EXPECT_EQ(fName(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Impact"), params)), cCement[expected])
            << "r " << r;
        // Equal states show that the play advanced the shared generator exactly as far as the
        // single draw from the copy.
        EXPECT_EQ(tRandom::fObjectiveRand().fState(), copy.fState()) << "one draw";
    }
    // The product is above 0 only if all three columns came up among the 57 seeds; otherwise the
    // loop could have passed without testing one of them.
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0u);
}

// The expected text is the spawned entity's name, or "null" for a refused play. The orientation
// case sets a forward vector alone, which is refused as half an orientation. An equal blend
// strength passes: 2 meets a minimum of 2, but not one of 2.5.
TEST_F(GameEffects, PlaysThatCannotRunGiveNull)
{
    tGameEffects& effects = tGameEffects::fInstance();
    const Math::tVec3f forward(0.0f, 0.0f, 1.0f);
    tGameEffectParams oneSided;
    oneSided.mForward = &forward;
    tGameEffectParams strong;
    strong.mBlendStrength = 3.0f;
    struct tCase
    {
        const char* mWhat;
        tEntity* mTarget;
        const char* mName;
        const tGameEffectParams* mParams;
        const char* mExpected;
    };
    const tGameEffectParams defaults;
    const tCase cases[] = {
        {"null target", nullptr, "Plain", &defaults, "null"},
        {"one orientation side", mTarget.fGetRawPtr(), "Plain", &oneSided, "null"},
        {"unknown name", mTarget.fGetRawPtr(), "Nothing", &defaults, "null"},
        {"MinBlendStrength 2 equals the default 2", mTarget.fGetRawPtr(), "Plain", &defaults, "fx/plain.ekrml"},
        {"MinBlendStrength 2.5 above the default", mTarget.fGetRawPtr(), "Picky", &defaults, "null"},
        {"MinBlendStrength 2.5 below 3", mTarget.fGetRawPtr(), "Picky", &strong, "fx/plain.ekrml"},
    };
    for (const tCase& test : cases)
    {
        EXPECT_EQ(fName(effects.fPlayEffect(test.mTarget, tStringPtr(test.mName), *test.mParams)), test.mExpected)
            << test.mWhat;
    }
    tGameEffectParams noSpawn;
    tGrowableArray<tEntity*> spawned;
    // With spawning off the play still adds an entry to the list, a null one, so the list has one
    // entry although no entity was made.
    noSpawn.mNoSpawn = 1;
    noSpawn.mSpawned = &spawned;
    EXPECT_EQ(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Plain"), noSpawn), nullptr);
    ASSERT_EQ(spawned.fCount(), 1u);
    EXPECT_EQ(spawned[0], nullptr);
}

TEST_F(GameEffects, AttachPointsSpawnEachAndTheSoundGoesToTheLast)
{
    tEntity* direct = fChild(*mTarget, "muzzle", Math::tVec3f(1.0f, 0.0f, 0.0f));
    tEntity* arm = fChild(*mTarget, "arm", Math::tVec3f(0.0f, 0.0f, 0.0f));
    // The second point lies one level deeper, so finding it needs a search below the direct
    // children. Its y of 4 tells it from the first point when the sound's position is checked.
    tEntity* deep = fChild(*arm, "muzzle", Math::tVec3f(0.0f, 4.0f, 0.0f));
    tGrowableArray<tEntity*> spawned;
    tGameEffectParams params;
    params.mSpawned = &spawned;
    tEntity* last = tGameEffects::fInstance().fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Muzzle"), params);
    ASSERT_EQ(spawned.fCount(), 2u);
    EXPECT_EQ(spawned[0]->fParent(), direct);
    EXPECT_EQ(spawned[1]->fParent(), deep);
    EXPECT_EQ(last, spawned[1]);
    // The logic event came first, with the sound's own source, which then moved to the last point.
    ASSERT_EQ(mRecorder->mContexts.size(), 1u);
    const tGameEffectEventContext& context = *mRecorder->mContexts[0];
    EXPECT_EQ(context.mAudioEvent, tStringPtr("Play_Shot"));
    ASSERT_TRUE(context.mAudioSource);
    EXPECT_EQ(context.mAudioSource->fGetPosition().y, 4.0f);
    EXPECT_FALSE(context.mPersistent);
}

TEST_F(GameEffects, PositionOnceStaysWhereItWasPlaced)
{
    mTarget->fMoveTo(Math::tVec3f(3.0f, 0.0f, 5.0f));
    tEntity* effect = tGameEffects::fInstance().fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Once"));
    ASSERT_NE(effect, nullptr);
    // The parent is the scene's root and not the target, which is why the later move of the target
    // leaves the effect at x 3.
    EXPECT_EQ(effect->fParent(), &mScene->fRootEntity());
    EXPECT_EQ(effect->fGetPosition().x, 3.0f);
    EXPECT_EQ(effect->fGetPosition().z, 5.0f);
    mTarget->fMoveTo(Math::tVec3f(-8.0f, 0.0f, 1.0f));
    EXPECT_EQ(effect->fGetPosition().x, 3.0f);
    // A following effect moves with its target.
    tEntity* follows = tGameEffects::fInstance().fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Plain"));
    ASSERT_NE(follows, nullptr);
    mTarget->fMoveTo(Math::tVec3f(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(follows->fGetPosition().x, 2.0f);
}

TEST_F(GameEffects, FadesByDistance)
{
    // (1 - d/max)^3 for the shake, (1 - d/max)^fall-off for the rumble; max 0 does not fade.
    struct tCase
    {
        f32 mShakeMax, mRumbleMax, mFallOff, mDistance, mShake, mRumble;
    };
    // Half the distance with fall-off 2 gives 0.5 cubed, 0.125, and 0.5 squared, 0.25. A fall-off
    // of 0 keeps the rumble at 1 even at the maximum distance. At distance 20 the ratios 2 and 5
    // are clamped to 1, so both fades end at 0 instead of going negative.
    const tCase cases[] = {
        {10.0f, 10.0f, 1.0f, 10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f, 10.0f, 0.0f, 1.0f},
        {10.0f, 10.0f, 2.0f, 5.0f, 0.125f, 0.25f}, {0.0f, 0.0f, 1.0f, 500.0f, 1.0f, 1.0f},
        {10.0f, 4.0f, 1.0f, 0.0f, 1.0f, 1.0f},     {10.0f, 4.0f, 1.0f, 20.0f, 0.0f, 0.0f},
    };
    for (const tCase& test : cases)
    {
        tGameEffectFeedback feedback;
        feedback.mShakeMaxDistance = test.mShakeMax;
        feedback.mRumble.mMaxDistance = test.mRumbleMax;
        feedback.mRumble.mFallOff = test.mFallOff;
        const tGameEffectFades fades = fGameEffectFades(feedback, test.mDistance);
        EXPECT_FLOAT_EQ(fades.mShake, test.mShake) << test.mDistance;
        EXPECT_FLOAT_EQ(fades.mRumble, test.mRumble) << test.mDistance;
    }
}

TEST_F(GameEffects, ListenersShakeAndRumbleUnlessSwitchedOffOrOutOfRange)
{
    tGameEffects& effects = tGameEffects::fInstance();
    const tRefCounterPtr<tTestListener> player(new tTestListener);
    effects.fAddListener(player.fGetRawPtr());
    tGamepadRumble& pad = tGamepad::fNull().fRumble();
    // The null pad is shared between tests, so requests left by an earlier one would spoil the
    // counts.
    pad.fReset();
    // The player at the origin is 5 away from the target: the shake fades to 0.125 and the rumble
    // to 0.5, both above 0, so one of each is added.
    mTarget->fMoveTo(Math::tVec3f(0.0f, 0.0f, 5.0f));
    effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Shake"));
    EXPECT_EQ(player->mCamera->fShakeCount(), 1u);
    EXPECT_EQ(pad.fEventCount(), 1u) << "no user: the shared null pad";

    // The map renames "hit" to "Shake" at night; exactly at the maximum distance nothing moves.
    tGameEffectParams night;
    night.mMapKey = tStringPtr("night");
    // From z -5 the target at z 5 is 10 away, the maximum of both fades, so each becomes 0 and
    // neither count grows.
    player->mPosition = Math::tVec3f(0.0f, 0.0f, -5.0f);
    effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("hit"), night);
    EXPECT_EQ(player->mCamera->fShakeCount(), 1u);
    EXPECT_EQ(pad.fEventCount(), 1u);
    // Back in range, a renamed "hit" would add a second shake, which the count checked further
    // down would show.
    player->mPosition = Math::tVec3f(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("hit")), nullptr) << "no key, no renaming";

    // Behind the camera the frustum test drops it.
    mTarget->fMoveTo(Math::tVec3f(0.0f, 0.0f, -5.0f));
    // The player is just 1 away from the target, so distance cannot be what stops the shake; the
    // target lies behind the eye at z -1.
    player->mPosition = Math::tVec3f(0.0f, 0.0f, -4.0f);
    effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Shake"));
    EXPECT_EQ(player->mCamera->fShakeCount(), 1u);

    // Switched off: nothing reacts.
    mTarget->fMoveTo(Math::tVec3f(0.0f, 0.0f, 5.0f));
    {
        // The target is in view again and 9 away, within the maximum of 10, so without the switch
        // the play would still shake and rumble faintly.
        const tScopedDevVar off("Gameplay_GameEffects_Enable", "false");
        EXPECT_NE(effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Plain")), nullptr) << "spawns still";
        effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Shake"));
    }
    EXPECT_EQ(player->mCamera->fShakeCount(), 1u);
    EXPECT_EQ(pad.fEventCount(), 1u);
    pad.fReset();
}

// The listener gets the record when the effect is played, and the test keeps no reference to it.
// The update therefore sees a count of 1 and erases the record before any feedback is applied,
// which is why the shake count stays 0.
TEST_F(GameEffects, PersistentRecordsGoWhenOnlyTheListenerHoldsThem)
{
    tGameEffects& effects = tGameEffects::fInstance();
    const tRefCounterPtr<tTestListener> player(new tTestListener);
    effects.fAddListener(player.fGetRawPtr());
    effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Held"));
    ASSERT_EQ(player->fPersistentEffectCount(), 1u);
    EXPECT_EQ(player->mCamera->fShakeCount(), 0u) << "persistent effects shake from the listener's update";
    player->fUpdatePersistentEffects();
    EXPECT_EQ(player->fPersistentEffectCount(), 0u);
    EXPECT_EQ(player->mCamera->fShakeCount(), 0u);
}

// A row with a stop event leaves a pending stop tied to the spawned entity. `fUpdate` keeps it as
// long as that entity is there and removes it once the entity has gone.
TEST_F(GameEffects, TheStopSoundWaitsForTheEffectToLeave)
{
    tGameEffects& effects = tGameEffects::fInstance();
    tEntity* effect = effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Stopping"));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effects.fStopCount(), 1u);
    effects.fUpdate();
    EXPECT_EQ(effects.fStopCount(), 1u);
    effect->fDelete();
    mScene->fTick(0.1f);
    effects.fUpdate();
    EXPECT_EQ(effects.fStopCount(), 0u);
    // Without an effect entity there is nothing to wait for.
    tGameEffectParams noSpawn;
    noSpawn.mNoSpawn = 1;
    effects.fPlayEffect(mTarget.fGetRawPtr(), tStringPtr("Stopping"), noSpawn);
    EXPECT_EQ(effects.fStopCount(), 0u);
}

// Impact yields the filled cells of all Bullet rows, row by row in table order and left to right,
// because a preload is given no surface or variation to choose by.
TEST_F(GameEffects, PreloadsNameEveryFileAnEffectMaySpawn)
{
    tGameEffects& effects = tGameEffects::fInstance();
    std::vector<std::string> paths;
    const auto collect = [&paths](const tFilePathPtr& path) { paths.push_back(fSlashed(path)); };
    effects.fPreloadEffect(tStringPtr("Impact"), collect);
    const std::vector<std::string> expected = {"fx/default_a.ekrml", "fx/dirt_a.ekrml",   "fx/dirt_b.ekrml",
                                               "fx/cement_a.ekrml",  "fx/cement_b.ekrml", "fx/cement_c.ekrml"};
    EXPECT_EQ(paths, expected);
    paths.clear();
    effects.fPreloadEffect(tStringPtr("Plain"), collect);
    effects.fPreloadEffect(tStringPtr("Shake"), collect);
    effects.fPreloadEffect(tStringPtr("Missing"), collect);
    effects.fPreloadEffect(tStringPtr(""), collect);
    EXPECT_EQ(paths, std::vector<std::string>{"fx/plain.ekrml"});
}

// A handle made without creating holds no load list; created, it makes one (the files the
// effect may spawn, as the preloads name them), once, and its copies share that one list.
TEST_F(GameEffects, EffectHandlesKeepTheirFilesAndCopiesShareThem)
{
    // The scene depot is global and `mDepot` dies with the fixture, so the former depot is kept
    // and put back at the end.
    tResourceDepot* const before = fSceneDepot();
    fSetSceneDepot(&mDepot);
    const tGameEffectRef none;
    EXPECT_TRUE(none.fEmpty());
    tGameEffectRef later(tStringPtr("Impact"));
    EXPECT_FALSE(later.fEmpty());
    EXPECT_EQ(later.fLoadList(), nullptr) << "not created";
    later.fCreate();
    const tResourceLoadList* list = later.fLoadList();
    ASSERT_NE(list, nullptr);
    later.fCreate();
    EXPECT_EQ(later.fLoadList(), list) << "created once";
    // This handle starts with a list of its own for Plain, so the assignment has to replace both
    // list and name.
    tGameEffectRef copy(tStringPtr("Plain"), true);
    copy = later;
    EXPECT_EQ(copy.fLoadList(), list);
    later = tGameEffectRef();
    EXPECT_EQ(copy.fLoadList(), list) << "kept by the copy";
    EXPECT_EQ(copy.fName(), tStringPtr("Impact"));
    const tGameEffectRef cleared(tStringPtr(""), true);
    EXPECT_EQ(cleared.fLoadList(), nullptr) << "an empty name has nothing to load";
    fSetSceneDepot(before);
}

// Just the first event adds a file: it has type 1 and names an effect with a scene file. The
// others have type 9, an unknown name and no name at all.
TEST_F(GameEffects, LoadedAnimationPacksPreloadTheEffectsTheirEventsPlay)
{
    // Type 1 is the effect events' type; type 9 events are something else.
    const char* const source = "pack\n"
                               "anim fire length 1\n"
                               "event 0.1 1 Plain\n"
                               "event 0.2 9 Impact\n"
                               "event 0.3 1 Missing\n"
                               "event 0.4 1\n";
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(Tools::fCompileAnimSource(source, bytes, error)) << error;
    const auto load = [&bytes]
    {
        // Loading works in place on the image's own memory, so each call builds a new image from
        // `bytes` and unloads it before the image goes out of scope.
        lip::OwnedImage image(bytes);
        tPinList pins;
        EXPECT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cAnimPackFileType, pins), lip::tLoadResult::cOk);
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData()), pins);
    };
    const auto permaCount = []
    {
        u32 count = 0;
        u32 loaded = 0;
        tGameEffects::fInstance().fPermaList()->fCountLoaded(count, loaded);
        return count;
    };
    // The depot answers only for files that exist; their contents do not matter here.
    fWriteRaw("data/fx/plain.ekrb", "scene");
    ASSERT_NE(tGameEffects::fInstance().fPermaList(), nullptr);
    EXPECT_EQ(permaCount(), 0u);
    load();
    EXPECT_EQ(permaCount(), 1u) << "only Plain's scene file";
    // After the shutdown the same pack still loads and unloads, and loading it does not bring the
    // list back.
    tGameEffects::fInstance().fShutdown();
    load(); // heard by nobody
    EXPECT_EQ(tGameEffects::fInstance().fPermaList(), nullptr);
}

// The calls leave their results in root table slots, and later scripts throw if a slot is wrong,
// which makes `fRun` return false. A first argument that is not an entity gives null instead of a
// script error, as the first run must succeed as a whole.
TEST_F(GameEffects, ScriptsPlayThroughTheGlobal)
{
    fVm().fRootTable().fSetInstance("target", mTarget.fGetRawPtr());
    ASSERT_TRUE(fRun("played <- GameEffects.PlayEffect(target, \"Plain\")\n"
                                  "missing <- GameEffects.PlayEffect(target, \"Nothing\")\n"
                                  "notEntity <- GameEffects.PlayEffect(3, \"Plain\")\n"));
    ASSERT_EQ(mTarget->fChildCount(), 1u);
    EXPECT_TRUE(fRun("if (played == null) throw \"played\"\n"));
    EXPECT_TRUE(fRun("if (missing != null) throw \"missing\"\n"));
    EXPECT_TRUE(fRun("if (notEntity != null) throw \"not an entity\"\n"));
}
} // namespace
} // namespace Ekr
