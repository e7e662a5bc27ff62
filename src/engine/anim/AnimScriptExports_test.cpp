/*
 * Runs Squirrel snippets against the exported animation classes and checks the outcome from the
 * native side. The fixture fills a test depot with a small skeleton and a pack, loads both and
 * places them in the VM's root table, where the snippets find them by name. Script results come
 * back through fEval, while the track stack is read directly from the native skeleton. Many checks
 * expect a snippet to fail, since a refused call has to surface as a script error and leave the
 * stack as it was.
 */
#include "engine/anim/AnimScriptExports.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/tracks/tOrientTrack.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Anim
{
namespace
{
class AnimScript : public tScriptTestVm, public AnimTest::tAnimDepot
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // Both sets of exporters must be in place before fRegisterEngineClasses, which runs them.
        // The snippets also use scene-side classes, such as the logic and the event contexts.
        fRegisterSceneScriptExporters();
        fRegisterAnimation();
        fVm().fReset();
        fVm().fRegisterEngineClasses();
        fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
        fWriteSource("units/moves.anib", "pack\nskeleton units/chain.sklml\nanim walk length 2\nbone 1\n"
                                         "anim idle length 4\nbone 2\n");
        mChain = fLoad("units/chain.sklb");
        mMoves = fLoad("units/moves.anib");
        // Stops the set-up before skeletons and script instances are built on resources that did
        // not load.
        ASSERT_TRUE(mChain->fIsLoaded() && mMoves->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mChain, nullptr);
        // A skeleton without a resource stands for one whose file has not loaded; pushes onto it
        // must be refused.
        mUnloaded = new tAnimatedSkeleton(tResourcePtr(), nullptr);
        fVm().fRootTable().fSetInstance("skeleton", mSkeleton.fGetRawPtr());
        fVm().fRootTable().fSetInstance("unloaded", mUnloaded.fGetRawPtr());
        fVm().fRootTable().fSetInstance(
            "pack", const_cast<lip::tAnimPackFile*>(fLoadedAnimPackFile(mMoves.fGetRawPtr())));
        // Fetched by script and not set natively, so "walk" has already gone through the exported
        // "Find". The tests use it as their two-second animation.
        ASSERT_TRUE(fRun("walk <- pack.Find(\"walk\");"));
    }
    void TearDown() override
    {
        // The skeleton is shut down first, while the VM that has an instance of it still stands.
        mSkeleton->fShutdown();
        tScriptTestVm::TearDown();
    }

    // Counts the tracks directly under the root, the list on which pushes and removals work.
    u32 fTrackCount() const { return mSkeleton->fRootTrack().fChildren().fCount(); }

    tResourcePtr mChain;
    tResourcePtr mMoves;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<tAnimatedSkeleton> mUnloaded;
};

TEST_F(AnimScript, DescriptionsAndPacksReadAsTheyWereMade)
{
    EXPECT_EQ(fEval<f32>("Anim.AnimTrackDesc().BlendIn"), 0.2f);
    EXPECT_EQ(fEval<f32>("Anim.AnimTrackDesc().MaxTime"), -1.0f);
    EXPECT_EQ(fEval<s32>("Anim.AnimTrackDesc().ApplyRefFrame"), 1);
    // The combined flags are pinned as a number, 16 + 2 + 1, because scripts pass them to native
    // code as plain integers.
    EXPECT_EQ(fEval<s32>("ANIM_TRACK_CLAMP_TIME | ANIM_TRACK_PARTIAL | ANIM_TRACK_RESUME_TIME"), 19);
    EXPECT_TRUE(fEval<bool>("Anim.TrackInput() != null && Anim.KeyFrameEvent().Type == 0"));

    EXPECT_EQ(fEval<f32>("walk.Length"), 2.0f);
    // Both names read the same looping length, so 2 + 2 gives 4.
    EXPECT_EQ(fEval<f32>("walk.OneShotLength + walk.LoopingLength"), 4.0f);
    EXPECT_TRUE(fEval<bool>("pack.AnimExists(\"idle\")"));
    EXPECT_FALSE(fEval<bool>("pack.AnimExists(\"run\")"));
    // A name the pack lacks gives an instance without animation: reading it is a script error.
    EXPECT_FALSE(fRun("pack.Find(\"run\").Length;"));

    ASSERT_TRUE(fRun("desc <- Anim.KeyFrameTrack.MakeOneShot(walk); desc.TimeScale = 4.0;"));
    EXPECT_EQ(fEval<s32>("desc.Flags"), 1);
    EXPECT_EQ(fEval<f32>("desc.BlendIn"), 0.2f);
    // The time scale divides the length: 2 seconds at a scale of 4 last 0.5 seconds.
    EXPECT_EQ(fEval<f32>("desc.ScaledOneShotLength()"), 0.5f);
    EXPECT_EQ(fEval<f32>("Anim.KeyFrameTrack.MakeOneShotPartial(walk).BlendOut"), 0.2f);
    EXPECT_EQ(fEval<f32>("Anim.KeyFrameTrack.MakeLooping(walk).Anim.Length"), 2.0f);
    // Exchanges the animation through the property's setter; the next check reads it back as the
    // four-second "idle".
    ASSERT_TRUE(fRun("desc.Anim = pack.Find(\"idle\");"));
    EXPECT_EQ(fEval<f32>("desc.Anim.Length"), 4.0f);
}

TEST_F(AnimScript, PushesNeedASkeletonAnAnimationAndALoadedFile)
{
    ASSERT_TRUE(
        fRun("desc <- Anim.KeyFrameTrack.MakeLooping(walk); desc.Tag = \"walk\"; desc.Push(skeleton);"));
    EXPECT_EQ(fTrackCount(), 1u);
    // The three refusals follow the order of the checks in the push except that the file comes
    // before the animation here: no skeleton, no loaded file, no animation.
    EXPECT_FALSE(fRun("desc.Push(null);"));
    EXPECT_FALSE(fRun("desc.Push(unloaded);"));
    EXPECT_FALSE(fRun("Anim.KeyFrameTrack().Push(skeleton);"));
    EXPECT_EQ(fTrackCount(), 1u) << "a push that fails pushes nothing";

    // Resuming: the new track and the script's description take the playing track's time.
    mSkeleton->fAnimate(0.7f);
    ASSERT_TRUE(fRun("again <- Anim.KeyFrameTrack.MakeLooping(walk); again.Flags = ANIM_TRACK_RESUME_TIME;"
                     "again.Tag = \"resumed\"; again.PushBeforeTag(skeleton, \"walk\");"));
    ASSERT_EQ(fTrackCount(), 2u);
    // Walk has played 0.7 of its 2 seconds, so no loop has wrapped yet and the expected time is
    // 0.7 itself.
    EXPECT_NEAR(fEval<f32>("again.StartTime"), 0.7f, 1e-6f);
    // Index 0 is the bottom of the stack. The new track went in before "walk", which is why "walk"
    // is found at index 1 further down.
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren()[0]->fTag(), tStringPtr("resumed"));
    EXPECT_NEAR(fEval<f32>("Anim.KeyFrameTrack.CurrentTimeOfTrack(walk, skeleton)"), 0.7f, 1e-6f);

    // The skeleton's tag operations; "ClearBelowTag" does nothing.
    ASSERT_TRUE(fRun("skeleton.ClearBelowTag(\"walk\");"));
    EXPECT_EQ(fTrackCount(), 2u);
    EXPECT_TRUE(fEval<bool>("skeleton.HasTrackWithTag(\"resumed\")"));
    ASSERT_TRUE(fRun("skeleton.BlendOutTracksWithTag(\"walk\");"));
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren()[1]->fBlendOutRate(), -1.0f)
        << "one second from full weight";
    ASSERT_TRUE(fRun("skeleton.RemoveTracksWithTag(\"resumed\"); skeleton.ClearPostTracks();"));
    // The track that blends out still counts: the skeleton has not been animated since the blend
    // began, so only "resumed" is gone.
    EXPECT_EQ(fTrackCount(), 1u);
}

TEST_F(AnimScript, TurningPushesReplaceOrientTracksAndStackRotateTracks)
{
    tAnimatedSkeleton* skeleton = mSkeleton.fGetRawPtr();
    // Each kind is pushed twice in a row. The second orient and orient-basis push replace the
    // first, while both rotate tracks stay, so the final order is orient, orient-basis, rotate,
    // rotate.
    ASSERT_TRUE(fRun("local o = Anim.OrientTrack(); o.TargetVector = Math.Vec3(1, 0, 0); o.RotateSpeed = 2.0;"
                     "o.Push(skeleton); o.Push(skeleton);"
                     "local b = Anim.OrientBasisTrack(); b.Push(skeleton); b.Push(skeleton);"
                     "local r = Anim.RotateTrack(); r.Yaw = 1.0; r.Push(skeleton); r.Push(skeleton);"));
    const tAnimTrackList& tracks = skeleton->fRootTrack().fChildren();
    ASSERT_EQ(tracks.fCount(), 4u) << "one orient, one orient-basis and two rotate tracks";
    const tOrientTrack* orient = fTrackCast<tOrientTrack>(tracks[0].fGetRawPtr());
    ASSERT_NE(orient, nullptr);
    // The script set no flags, so this one comes from the native side of the orient track.
    EXPECT_EQ(orient->fFlags(), static_cast<u32>(ANIM_TRACK_PARTIAL));
    EXPECT_NE(fTrackCast<tOrientBasisTrack>(tracks[1].fGetRawPtr()), nullptr);
    EXPECT_NE(fTrackCast<tRotateTrack>(tracks[3].fGetRawPtr()), nullptr);
}

TEST_F(AnimScript, KeyFrameEventContextsReadTheirTag)
{
    tKeyFrameEvent event;
    event.mTag = tStringPtr("footstep");
    event.mType = 7;
    // Both contexts are held as the base type and stay alive here for the whole test, while script
    // sees them through the instances set below.
    const tRefCounterPtr<tEventContext> context(new tKeyFrameEventContext(event));
    const tRefCounterPtr<tEventContext> plain(new tIntEventContext(3));
    fVm().fRootTable().fSetInstance("keyFrame", context.fGetRawPtr());
    fVm().fRootTable().fSetInstance("plain", plain.fGetRawPtr());
    // "keyFrame" is published as a general event context, so this read goes through the cast. The
    // last check passes a converted instance and takes the direct path.
    EXPECT_EQ(fEval<std::string>("Anim.KeyFrameEventContext.GetTag(keyFrame)"), "footstep");
    EXPECT_EQ(fEval<std::string>("Anim.KeyFrameEventContext.GetTag(plain)"), "");
    EXPECT_EQ(fEval<std::string>("Anim.KeyFrameEventContext.GetTag(null)"), "");
    EXPECT_TRUE(fEval<bool>("Anim.KeyFrameEventContext.Convert(plain) == null"));
    EXPECT_EQ(
        fEval<std::string>("Anim.KeyFrameEventContext.GetTag(Anim.KeyFrameEventContext.Convert(keyFrame))"),
        "footstep");
}
// A motion state class built on "Anim.MotionMap", wired to an owner and a skeleton by the
// animatable that holds it, and cut off again when the animatable lets go.
TEST_F(AnimScript, MotionMapsReachTheirAnimatablesSkeletonLogicAndPacks)
{
    // "GetAnimPack" searches the scene's depot, so the fixture's own depot has to stand in its
    // place during this test.
    fSetSceneDepot(&mDepot);
    const tRefCounterPtr<tEntity> owner(new tEntity());
    const tRefCounterPtr<tLogic> logic(new tLogic());
    owner->fAcquireLogic(logic.fGetRawPtr());
    ASSERT_TRUE(fRun("class Walker extends Anim.MotionMap {\n"
                     "  function Idle(p) { ::seen <- Stack(); }\n"
                     "}\n"
                     "walker <- Walker(); seen <- null;"));
    // The event type is pinned as a number, 524288 + 1, because scripts see it as a plain
    // constant.
    EXPECT_EQ(fEval<s32>("ANIM_REACHED_END_ONE_SHOT"), 524289);
    // Unassigned: no logic, and a skeleton instance that cannot be used.
    EXPECT_TRUE(fEval<bool>("walker.Logic() == null"));
    // "Stack" gives an instance even without a skeleton, so the failure comes from the method call
    // and not from a null value.
    EXPECT_FALSE(fRun("walker.Stack().HasTrackWithTag(\"a\");"));

    {
        tAnimatable animatable;
        animatable.fSetOwnerLogic(logic.fGetRawPtr());
        // Assigned before the skeleton exists: the skeleton reaches the map when it is set.
        animatable.fSetMotionMap(fVm().fRootTable().fGetSlot("walker"));
        tMotionMap* native = animatable.fMotionMapNative();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->fStack(), nullptr);
        // The map was assigned earlier, so setting the skeleton must pass it on to the map already
        // held.
        animatable.fSetSkeleton(mSkeleton.fGetRawPtr());
        EXPECT_EQ(native->fStack(), mSkeleton.fGetRawPtr());
        ASSERT_TRUE(fRun("attached <- walker.Logic();"));
        EXPECT_EQ(fScriptInstancePointer<tLogic>(fVm().fRootTable().fGetSlot("attached")),
                  logic.fGetRawPtr());

        // A motion state reaches the native members through "this".
        ASSERT_TRUE(animatable.fExecuteMotionState(tStringPtr("Idle")));
        EXPECT_FALSE(fEval<bool>("seen.HasTrackWithTag(\"none\")")) << "a usable skeleton";

        // Packs are looked up, never loaded; the suffix is added only when missing.
        EXPECT_EQ(fEval<f32>("walker.GetAnimPack(\"units/moves\").Find(\"walk\").Length"), 2.0f);
        EXPECT_TRUE(fEval<bool>("walker.GetAnimPack(\"units/moves.anib\").AnimExists(\"idle\")"));
        // The absent pack still gives an instance; it is the call on it that fails.
        EXPECT_FALSE(fRun("walker.GetAnimPack(\"units/absent\").AnimExists(\"idle\");"));

        // A table is no motion map: the map before is cut off.
        ASSERT_TRUE(fRun("plain <- {};"));
        animatable.fSetMotionMap(fVm().fRootTable().fGetSlot("plain"));
        EXPECT_EQ(animatable.fMotionMapNative(), nullptr);
        EXPECT_TRUE(fEval<bool>("walker.Logic() == null"));
        // The native map can still be read here because the script variable "walker" keeps its
        // instance after the animatable has dropped it.
        EXPECT_EQ(native->fStack(), nullptr);

        // The owner's deletion cuts the current map off too.
        ASSERT_TRUE(fRun("other <- Walker();"));
        animatable.fSetMotionMap(fVm().fRootTable().fGetSlot("other"));
        EXPECT_FALSE(fEval<bool>("other.Logic() == null"));
        animatable.fOnDelete();
        EXPECT_TRUE(fEval<bool>("other.Logic() == null"));
    }
    // The depot belongs to the fixture and ends with this test, so the scene must not keep
    // pointing to it.
    fSetSceneDepot(nullptr);
}
} // namespace
} // namespace Ekr::Anim
