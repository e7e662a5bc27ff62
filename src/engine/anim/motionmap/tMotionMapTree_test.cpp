/*
 * Builds one small motion map from text sources and checks how inputs, contexts and time move its
 * tracks. The fixture loads the files into a depot and builds a tree on a bare skeleton; the tests
 * then set values, tick by hand and read weights, selections and listener counts back from the
 * slots. A derived fixture goes through an animatable instead, which builds its own tree on that
 * same skeleton and needs the process-wide depot and builder set first. The last tests use
 * random-choice tracks alone, without a tree or a skeleton.
 */
#include "engine/anim/motionmap/tMotionMapTree.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/motionmap/tRandomChoiceTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/tAnimatable.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Ekr::Anim
{
namespace
{
// The file's "Fire" node shows "Shoot" at a full input, "Move" shows "Run" at b and "Walk" at a.
constexpr const char* cMotionMap = "motionmap\n"
                                   "stack\n"
                                   "  blend Fire digital oneshot in 0.5 outstart 0.1 out 0.25 threshold 0.5\n"
                                   "    leaf Shoot\n"
                                   "    leaf Aim\n"
                                   "  end\n"
                                   "  blend Move a 0.2 b 0.8 in 0.3\n"
                                   "    leaf Run\n"
                                   "    leaf Walk\n"
                                   "  end\n"
                                   "end\n";

// "Run" plays "run" while context 63 holds 1, "wave" while it was never set, else "idle".
constexpr const char* cAniMap = "animap\n"
                                "context 63\n"
                                "mapping Shoot\n"
                                "  anim units/prop.anipk shoot\n"
                                "mapping Aim\n"
                                "  anim units/prop.anipk aim weight 3\n"
                                "  anim units/prop.anipk missing\n"
                                "mapping Run\n"
                                "  when 0\n"
                                "    is 1\n"
                                "      anim units/prop.anipk run\n"
                                "    end\n"
                                "    is unset\n"
                                "      anim units/prop.anipk wave\n"
                                "    end\n"
                                "  end\n"
                                "  anim units/prop.anipk idle\n"
                                "mapping Walk\n"
                                "  anim units/prop.anipk walk\n";

// Has no "missing" animation, so the second candidate of "Aim" cannot resolve. The lengths matter
// to the one-shot test: "shoot" lasts half as long as "aim", which keeps their two ends apart.
constexpr const char* cPack = "pack\n"
                              "skeleton units/chain.sklml\n"
                              "anim idle length 1\n"
                              "anim walk length 1\n"
                              "anim run length 1\n"
                              "anim wave length 1\n"
                              "anim aim length 1\n"
                              "anim shoot length 0.5\n";

// Counts end reports, so a test can tell one report from a repeated one.
class tCountingListener : public tMotionStateListener
{
public:
    void fOnOneShotEnd() override { ++mEnds; }
    u32 mEnds = 0;
};

// Every test gets its own depot, skeleton and tree, so values set on an input or context do not
// carry over to the next test.
class MotionMapTree : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    MotionMapTree()
    {
        // The sources have to be in the depot before the loads below, and the tree needs both of
        // its files loaded when it is constructed.
        fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
        fWriteSource("units/prop.anib", cPack);
        fWriteSource("units/prop.momapb", cMotionMap);
        fWriteSource("units/prop.animapb", cAniMap);
        mChain = fLoad("units/chain.sklb");
        mMotionMap = fLoad("units/prop.momapb");
        mAniMap = fLoad("units/prop.animapb");
        // An EXPECT, because gtest's fatal assertions return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(mChain->fIsLoaded() && mMotionMap->fIsLoaded() && mAniMap->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mChain, nullptr);
        mTree = new tMotionMapTree(*fLoadedMotionMapFile(mMotionMap.fGetRawPtr()),
                                   *fLoadedAniMapFile(mAniMap.fGetRawPtr()), *mSkeleton);
    }
    ~MotionMapTree() override
    {
        // The tree goes first, while the skeleton its slots' tracks sit on has not been shut down
        // yet.
        mTree = nullptr;
        mSkeleton->fShutdown();
    }

    // The leaf slots in build order: children are built last to first.
    tAnimSlot& fWalk() { return mTree->fAnimSlot(0); }
    tAnimSlot& fRun() { return mTree->fAnimSlot(1); }
    tAnimSlot& fAim() { return mTree->fAnimSlot(2); }
    tAnimSlot& fShoot() { return mTree->fAnimSlot(3); }

    // Gives the animation's name for a leaf that plays a single key-frame track, and "-" for any
    // other kind, such as the choice track "Aim" gets.
    static std::string fPlaying(const tAnimSlot& slot)
    {
        const tKeyFrameTrack* track = fTrackCast<tKeyFrameTrack>(slot.fTrack());
        return track != nullptr ? std::string(tStringPtr::fShareId(track->fAnimation()->fNameId()).fView())
                                : std::string("-");
    }
    // Ticks the tree before animating, so one-shot ends are checked against the times the previous
    // frame left: an end reached in this frame's animate step is reported by the next frame's
    // tick.
    void fFrame(f32 dt)
    {
        mTree->fTick(dt);
        mSkeleton->fAnimate(dt);
    }

    tResourcePtr mChain;
    tResourcePtr mMotionMap;
    tResourcePtr mAniMap;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<tMotionMapTree> mTree;
};

TEST_F(MotionMapTree, TheBuiltTreeHasTheFilesSlotsAndSelections)
{
    // The stack counts as a blend slot too. Parents come before their children and siblings run
    // last to first, which gives stack 0, "Move" 1 and "Fire" 2. The stack has no input, so the
    // input indices are one lower: "Move" 0, "Fire" 1.
    EXPECT_EQ(mTree->fBlendSlotCount(), 3u);
    EXPECT_EQ(mTree->fAnimSlotCount(), 4u);
    ASSERT_EQ(mTree->fBlendInputCount(), 2u);
    // Built last to first: "Move" comes first.
    EXPECT_EQ(mTree->fBlendInput(1).fName(), tStringPtr("Fire"));
    EXPECT_TRUE(mTree->fBlendInput(1).fDigital());
    EXPECT_TRUE(mTree->fBlendInput(1).fOneShot());
    EXPECT_FALSE(mTree->fBlendInput(0).fDigital());
    EXPECT_EQ(mTree->fFindBlendInput(tStringPtr("Move")), &mTree->fBlendInput(0));
    EXPECT_EQ(mTree->fFindBlendInput(tStringPtr("Jump")), nullptr);
    ASSERT_NE(mTree->fFindContext(63), nullptr);
    // -1 is what a context reads before it is first set; the "is unset" case of "Run" matches it.
    EXPECT_EQ(mTree->fFindContext(63)->fValue(), -1);
    EXPECT_EQ(mTree->fFindContext(64), nullptr);

    // One stack on the skeleton; its first child is the file's last node.
    ASSERT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u);
    const tBlendTrack* stack = fTrackCast<tBlendTrack>(mSkeleton->fRootTrack().fChildren()[0].fGetRawPtr());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->fChildren().fCount(), 2u);
    EXPECT_EQ(stack->fChildren()[0].fGetRawPtr(), &mTree->fBlendSlot(1).fTrack());
    EXPECT_EQ(mTree->fBlendSlot(1).fInput(), &mTree->fBlendInput(0));
    EXPECT_EQ(mTree->fBlendSlot(0).fInput(), nullptr) << "a stack has no input";
    EXPECT_EQ(mTree->fBlendSlot(1).fParent(), &mTree->fBlendSlot(0));

    EXPECT_EQ(fPlaying(fShoot()), "shoot");
    EXPECT_EQ(fPlaying(fWalk()), "walk");
    EXPECT_EQ(fPlaying(fRun()), "wave") << "an unset context matches the 'unset' case";
    EXPECT_TRUE(fShoot().fOneShot());
    EXPECT_FALSE(fWalk().fOneShot());
    // The first selection blends in at once; a one-shot leaf plays clamped, reporting at the
    // parent's lead.
    const tAnimTrackDesc& shoot = fShoot().fTrack()->fDesc();
    // The parent "Fire" has a blend-in of 0.5, but the forced first selection ignores it. The lead
    // of 0.1 is the "outstart" of that same node.
    EXPECT_EQ(shoot.mBlendIn, 0.0f);
    EXPECT_EQ(shoot.mFlags, static_cast<u32>(ANIM_TRACK_CLAMP_TIME));
    EXPECT_FLOAT_EQ(shoot.mBlendOutStart, 0.1f);
    EXPECT_EQ(fWalk().fTrack()->fDesc().mFlags, 0u);

    // Of two candidates one resolves: a choice of one.
    const tRandomChoiceTrack* aim = fTrackCast<tRandomChoiceTrack>(fAim().fTrack());
    ASSERT_NE(aim, nullptr);
    // Two candidates in the file still make a choice track, even though only "aim" resolves and
    // the choice is left with one entry at index 0.
    EXPECT_EQ(aim->fChoiceCount(), 1u);
    EXPECT_EQ(aim->fChosen(), 0);
}

// Covers the three outcomes of setting a context: a new selection replaces the track, an equal
// value does nothing, and a new value with the same selection leaves the track running.
TEST_F(MotionMapTree, ContextsReselectOnlyOnChange)
{
    tMotionContext& context = *mTree->fFindContext(63);
    context.fSetValue(1);
    EXPECT_EQ(fPlaying(fRun()), "run");
    // A re-selection blends in over the parent's time.
    EXPECT_FLOAT_EQ(fRun().fTrack()->fDesc().mBlendIn, 0.3f);
    // Tracks are compared by address from here on, since a replaced track could play the same
    // animation and look unchanged by name.
    const tAnimTrack* running = fRun().fTrack();
    const tAnimTrack* walking = fWalk().fTrack();
    context.fSetValue(1);
    EXPECT_EQ(fRun().fTrack(), running);

    // No case for 2: the selector's own candidate.
    context.fSetValue(2);
    EXPECT_EQ(fPlaying(fRun()), "idle");
    const tAnimTrack* idle = fRun().fTrack();
    // Moves the track's time on, so that a restart by the next context change would show up as a
    // different time.
    fFrame(0.25f);
    const f32 time = idle->fTime();
    // 3 differs from 2, so the leaf does select again, but no case matches 3 either and the result
    // is "idle" once more.
    context.fSetValue(3);
    EXPECT_EQ(fRun().fTrack(), idle) << "an unchanged selection keeps its track";
    EXPECT_EQ(idle->fTime(), time);
    EXPECT_EQ(fWalk().fTrack(), walking) << "a leaf that reads no context stays";
}

// "Move" is not digital, so a new value reaches the children inside fSetValue; the loop below
// needs no tick between setting and checking.
TEST_F(MotionMapTree, InputsDriveTheChildrenThroughTheirCurve)
{
    tBlendInput& move = *mTree->fFindBlendInput(tStringPtr("Move"));
    struct tCase
    {
        f32 mValue;
        f32 mRun;
    };
    // x = (v - 0.2) / (0.8 - 0.2), clamped; Run is the file's first child.
    for (const tCase c :
         {tCase{0.2f, 0.0f}, tCase{0.8f, 1.0f}, tCase{0.5f, 0.5f}, tCase{-1.0f, 0.0f}, tCase{2.0f, 1.0f}})
    {
        // For 0.5 the curve gives (0.5 - 0.2) / 0.6 = 0.5, so both leaves show half. -1 and 2 fall
        // outside a to b and clamp to 0 and 1. The two scales add up to 1 in each case.
        move.fSetValue(c.mValue);
        EXPECT_FLOAT_EQ(fRun().fTrack()->fBlendScale(), c.mRun) << c.mValue;
        EXPECT_FLOAT_EQ(fWalk().fTrack()->fBlendScale(), 1.0f - c.mRun) << c.mValue;
    }

    // A value source is read every tick.
    f32 source = 0.8f;
    // The input keeps the address and not the value, so the variable has to outlive every tick
    // that reads it.
    move.mValueSource = &source;
    mTree->fTick(0.1f);
    EXPECT_FLOAT_EQ(fRun().fTrack()->fBlendScale(), 1.0f);
}

// A digital input only sets a target; the weight moves towards it in ticks, at a rate set by the
// blend-in time going up and the blend-out time going down.
TEST_F(MotionMapTree, DigitalInputsRiseOverTheBlendInTime)
{
    tBlendInput& fire = *mTree->fFindBlendInput(tStringPtr("Fire"));
    tBlendSlot& slot = mTree->fBlendSlot(2);
    ASSERT_EQ(slot.fInput(), &fire);
    fire.fSetValue(0.5f);
    EXPECT_FALSE(slot.fDigitalOn()) << "the threshold itself is off";
    // A slot starts out marked as transitioning. This tick finds it off with weight 0, already at
    // its target, and clears the mark.
    mTree->fTick(0.1f);
    EXPECT_EQ(slot.fWeight(), 0.0f);
    EXPECT_FALSE(slot.fTransitioning());

    fire.fSetValue(0.51f);
    EXPECT_TRUE(slot.fDigitalOn());
    mTree->fTick(0.25f);
    EXPECT_FLOAT_EQ(slot.fWeight(), 0.5f) << "0.25 s of a 0.5 s blend-in";
    EXPECT_FLOAT_EQ(fShoot().fTrack()->fBlendScale(), 0.5f);
    mTree->fTick(0.25f);
    EXPECT_EQ(slot.fWeight(), 1.0f);
    EXPECT_FALSE(slot.fTransitioning());

    // Off again: down over the 0.25 s blend-out; a listener holds it up.
    fire.fSetValue(0.0f);
    // 0.125 s of the 0.25 s blend-out takes the weight from 1 down to 0.5.
    mTree->fTick(0.125f);
    EXPECT_FLOAT_EQ(slot.fWeight(), 0.5f);
    tCountingListener goal;
    fire.fAddListener(&goal);
    fire.fAddListener(&goal);
    EXPECT_EQ(slot.fReferenced(), 2u) << "a listener added twice counts twice";
    // The input is still 0, yet the references turn the slot upwards: 0.25 s of the 0.5 s blend-in
    // adds 0.5 to the 0.5 it had.
    mTree->fTick(0.25f);
    EXPECT_EQ(slot.fWeight(), 1.0f);
    // Removing takes off one registration at a time, so the slot stays referenced until the second
    // call. After that the 0.25 s blend-out runs in full within one tick.
    fire.fRemoveListener(&goal);
    EXPECT_EQ(slot.fReferenced(), 1u);
    fire.fRemoveListener(&goal);
    mTree->fTick(0.25f);
    EXPECT_EQ(slot.fWeight(), 0.0f);
}

TEST_F(MotionMapTree, AOneShotEndIsReportedOncePerEnd)
{
    tBlendInput& fire = *mTree->fFindBlendInput(tStringPtr("Fire"));
    tCountingListener goal;
    fire.fAddListener(&goal);
    fire.fSetValue(1.0f);
    // Both leaves below "Fire" are one-shot: "shoot" lasts 0.5 s, "aim" (a choice of one) 1 s;
    // each reports 0.1 s before its end.
    const auto run = [this](u32 frames)
    {
        for (u32 i = 0; i < frames; ++i)
        {
            fFrame(0.1f);
        }
    };
    // With a lead of 0.1 s, "shoot" reports at 0.4 s and "aim" at 0.9 s. Three frames reach 0.3 s,
    // before both; eight reach 0.8 s, between them; thirteen reach 1.3 s, past both.
    run(3);
    EXPECT_EQ(goal.mEnds, 0u);
    run(5);
    EXPECT_EQ(goal.mEnds, 1u) << "once, though the track stays at its end";
    run(5);
    EXPECT_EQ(goal.mEnds, 2u) << "the choice track reports its candidate's end";
    run(5);
    EXPECT_EQ(goal.mEnds, 2u);

    // Off and on restarts the branch: both ends again.
    fire.fSetValue(0.0f);
    fFrame(0.1f);
    fire.fSetValue(1.0f);
    run(13);
    EXPECT_EQ(goal.mEnds, 4u);
    // The listener is a local that is destroyed before the fixture's tree, and the input holds its
    // address, so it has to be taken off here.
    fire.fRemoveListener(&goal);
}

// Adds an animatable that builds through the registered builder. The base fixture's own tree still
// exists, so fRun() and the other leaf helpers refer to that one and not to the animatable's.
class AnimatableMotionMap : public MotionMapTree
{
protected:
    AnimatableMotionMap()
    {
        fSetSceneDepot(&mDepot);
        tAnimatable::fSetMotionMapBuilder(&fBuildMotionMapAt);
    }
    ~AnimatableMotionMap() override
    {
        // Runs before the base destructor shuts the skeleton down. The depot and builder are
        // shared by the whole process, so both are reset for the tests that follow.
        mAnimatable.fOnDelete();
        tAnimatable::fSetMotionMapBuilder(nullptr);
        fSetSceneDepot(nullptr);
    }

    tAnimatable mAnimatable;
};

TEST_F(AnimatableMotionMap, LoadMotionMapBuildsOnTheSkeletonOrKeepsWhatItHad)
{
    EXPECT_FALSE(mAnimatable.fLoadMotionMap("units/prop.momap", "units/prop.animap")) << "no skeleton yet";
    EXPECT_EQ(mAnimatable.fMotionMapInstance(), nullptr);

    mAnimatable.fSetSkeleton(mSkeleton.fGetRawPtr());
    // Joins the fixture tree's stack on the skeleton, so the single child counted after the load
    // shows that building cleared what was there.
    mSkeleton->fPushTrack(new AnimTest::tConstantTrack(AnimTest::fMoved(1), AnimTest::fInstantDesc()));
    // Source and compiled paths name the same files.
    ASSERT_TRUE(mAnimatable.fLoadMotionMap("units/prop.momap", "units/prop.animapb"));
    // Used after the second load only as an address to compare with, since the instance may be
    // gone once it is replaced.
    tMotionMapInstance* first = mAnimatable.fMotionMapInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->fFindBlendInput(tStringPtr("Fire")), nullptr);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u) << "the stack replaces what was pushed";

    // Again: the new tree replaces the old one's tracks.
    ASSERT_TRUE(mAnimatable.fLoadMotionMap("units/prop.momapb", "units/prop.animap"));
    EXPECT_NE(mAnimatable.fMotionMapInstance(), first);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u);

    // A file that is not loaded builds nothing and keeps the instance.
    tMotionMapInstance* second = mAnimatable.fMotionMapInstance();
    // Writing the source is not enough: unlike the fixture's files, this one is not loaded before
    // the builder asks for it.
    fWriteSource("units/other.momapb", cMotionMap);
    EXPECT_FALSE(mAnimatable.fLoadMotionMap("units/other.momap", "units/prop.animap"));
    EXPECT_EQ(mAnimatable.fMotionMapInstance(), second);
}

TEST_F(AnimatableMotionMap, TheAnimateStepTicksTheInstanceBeforeTheSkeleton)
{
    mAnimatable.fSetSkeleton(mSkeleton.fGetRawPtr());
    ASSERT_TRUE(mAnimatable.fLoadMotionMap("units/prop.momap", "units/prop.animap"));
    tMotionMapInstance& instance = *mAnimatable.fMotionMapInstance();
    f32 move = 0.8f;
    instance.fFindBlendInput(tStringPtr("Move"))->mValueSource = &move;
    // One call is enough to see the order's first half: the value source is read in the instance's
    // tick, so "Run" can only reach full scale if that tick ran.
    mAnimatable.fAnimate(0.1f);
    tMotionMapTree& tree = static_cast<tMotionMapTree&>(instance);
    EXPECT_FLOAT_EQ(tree.fAnimSlot(1).fTrack()->fBlendScale(), 1.0f) << "Run shows at Move's b";

    // A motion state the (absent) motion-map object lacks is still recorded.
    mAnimatable.fExecuteMotionState(tStringPtr("Jump"), tScriptObject());
    std::ostringstream text;
    mAnimatable.fDebugText(text);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(text.str().rfind("MoState: Jump\n", 0), 0u) << text.str();
}

// Candidates that write nothing: only the choice is looked at.
std::vector<tRandomChoiceTrack::tChoice> fChoices(const std::vector<f32>& weights)
{
    std::vector<tRandomChoiceTrack::tChoice> choices;
    for (const f32 weight : weights)
    {
        choices.push_back({weight, tAnimTrackPtr(new tAnimTrack(tAnimTrackDesc()))});
    }
    return choices;
}

// The first pick is the one made at construction, so `count` picks take count - 1 resets.
std::vector<s32> fPicks(tRandomChoiceTrack& track, u32 count)
{
    std::vector<s32> picks{track.fChosen()};
    for (u32 i = 1; i < count; ++i)
    {
        track.fReset();
        picks.push_back(track.fChosen());
    }
    return picks;
}

TEST(RandomChoiceTrack, SeedsRepeatPicksAndReChoicesMoveOn)
{
    tRandomChoiceTrack a(fChoices({1, 2, 3, 0}), tAnimTrackDesc(), nullptr, 12345);
    tRandomChoiceTrack b(fChoices({1, 2, 3, 0}), tAnimTrackDesc(), nullptr, 12345);
    EXPECT_FLOAT_EQ(a.fTotalWeight(), 6.0f);
    const std::vector<s32> picks = fPicks(a, 60);
    EXPECT_EQ(fPicks(b, 60), picks);
    u32 seen[4] = {};
    for (std::size_t i = 0; i < picks.size(); ++i)
    {
        // These bounds are fatal because the pick is used as an index into `seen` just below.
        ASSERT_GE(picks[i], 0);
        ASSERT_LT(picks[i], 3) << "a weight of 0 is never drawn";
        ++seen[picks[i]];
        if (i > 0)
        {
            EXPECT_NE(picks[i], picks[i - 1]) << "a re-choice excludes the current one";
        }
    }
    EXPECT_GT(seen[0], 0u);
    EXPECT_GT(seen[1], 0u);
    EXPECT_GT(seen[2], 0u);

    // One candidate is re-chosen; none leaves nothing chosen.
    tRandomChoiceTrack one(fChoices({1}), tAnimTrackDesc(), nullptr, 1);
    // Excluding the current pick would leave a lone candidate with nothing to draw, so it is
    // chosen again each time.
    EXPECT_EQ(fPicks(one, 3), (std::vector<s32>{0, 0, 0}));
    tRandomChoiceTrack none(fChoices({}), tAnimTrackDesc(), nullptr, 1);
    EXPECT_EQ(none.fChosen(), -1);
    EXPECT_EQ(none.fChildren().fCount(), 0u);
}

// The start track writes its pick into the shared counter and the others read theirs from it, so a
// follower's own seed does not matter.
TEST(RandomChoiceTrack, GroupsFollowTheirStartTrack)
{
    u32 counter = 0;
    tRandomChoiceTrack start(fChoices({1, 1, 1}), tAnimTrackDesc(), nullptr, 99, &counter, true);
    EXPECT_EQ(counter, static_cast<u32>(start.fChosen()));
    tRandomChoiceTrack follower(fChoices({1, 1, 1}), tAnimTrackDesc(), nullptr, 5, &counter, false);
    EXPECT_EQ(follower.fChosen(), start.fChosen());
    // The start track has to be reset first: it puts the new pick in the counter that the
    // follower's reset then reads.
    start.fReset();
    follower.fReset();
    EXPECT_EQ(follower.fChosen(), start.fChosen());
    // A pick beyond the follower's candidates plays its last.
    counter = 7;
    // Index 7 with two candidates is held to the last one, index 1.
    tRandomChoiceTrack shorter(fChoices({1, 1}), tAnimTrackDesc(), nullptr, 5, &counter, false);
    EXPECT_EQ(shorter.fChosen(), 1);
}
} // namespace
} // namespace Ekr::Anim
