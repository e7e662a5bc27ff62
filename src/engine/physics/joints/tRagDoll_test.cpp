/*
 * Checks tRagDoll on bodies built here, with no real skeleton or scene behind them. tChain makes a
 * line of bones joined by recorders, which write each change of world to the shared list gEvents
 * and each solve's step to a list of their own, so that the tests can compare order and counts.
 * gEvents outlives a single test, so the test that reads it clears it right before each call it
 * watches. tFakeSkeleton supplies the pose where one is needed.
 */
#include "engine/physics/joints/tRagDoll.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::cStep;
using PhysicsTest::fPlacedAt;
using PhysicsTest::tTestSpace;

std::vector<std::string> gEvents;

// Writes down each solve and each change of world, with whether its first body was in a world
// at that moment.
class tRecordingConstraint : public tConstraint
{
public:
    // The second body may be null, which is how the tests make a pin: a constraint on one body of
    // the doll alone.
    tRecordingConstraint(const char* name, tRigidBody* a, tRigidBody* b)
        : tConstraint(a, b, tMat3f::cIdentity), mName(name)
    {
    }
    void fSetWorld(tPhysicsSpace* world) override
    {
        // Written before the base class is told, so the entry shows the state in which the doll
        // passed the change on, not the effect of the call below.
        gEvents.push_back(std::string(mName) + (world != nullptr ? " in" : " out") +
                          (mBodyA->fWorld() != nullptr ? " body in" : " body out"));
        tConstraint::fSetWorld(world);
    }
    // Records the step and moves nothing, so velocities that a test sets are not disturbed by the
    // joints.
    void fSolve(f32 step, f32 weight) override
    {
        mSteps.push_back(step);
        EXPECT_EQ(weight, 1.f);
    }
    const char* mName;
    std::vector<f32> mSteps;
};

// A doll of a chain of bones, each the child of the one before, with recording joints.
struct tChain
{
    // Bone i stands at (0, i, 0) and names skeleton bone 10 + i, so a bone's index in the doll and
    // its index in the skeleton differ.
    explicit tChain(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            tRagDollBone bone;
            bone.mBody = new tRigidBody();
            bone.mBody->fSetTransform(fPlacedAt(tVec3f(0.f, static_cast<f32>(i), 0.f)));
            bone.mSkeletonIndex = static_cast<s32>(10 + i);
            if (i > 0)
            {
                bone.mParent = static_cast<s32>(i - 1);
                // The parent is already in the set, so the child is entered in that stored copy;
                // the local bone of the previous round is gone.
                set.mBones[i - 1].mChildren.fPushBack(static_cast<s32>(i));
                tRefCounterPtr<tRecordingConstraint> joint(new tRecordingConstraint(
                    "joint", set.mBones[i - 1].mBody.fGetRawPtr(), bone.mBody.fGetRawPtr()));
                // Kept a second time under its own type, because the set holds it as a plain
                // tConstraint and the tests need mSteps.
                joints.push_back(joint);
                bone.mJoint = joint.fGetRawPtr();
                set.mJoints.fPushBack(tRefCounterPtr<tConstraint>(joint.fGetRawPtr()));
            }
            // The bone goes in last, once its body, parent and joint are filled in, since the set
            // receives a copy.
            set.mBones.fPushBack(bone);
        }
        doll->fSetBodies(set);
    }
    tRigidBody& fBody(u32 i) { return *doll->fBodySet().mBones[i].mBody; }

    tRagDollBodySet set;
    std::vector<tRefCounterPtr<tRecordingConstraint>> joints;
    // Made by the initialiser, so it exists before the constructor's body hands it the bones.
    tRefCounterPtr<tRagDoll> doll{new tRagDoll()};
};

TEST(RagDoll, SolvesPinsThenJointsInSubSteps)
{
    tChain chain(2);
    tRefCounterPtr<tRecordingConstraint> pin(new tRecordingConstraint("pin", &chain.fBody(0), nullptr));
    chain.doll->fInsertPin(pin.fGetRawPtr());
    chain.doll->fSolve(cStep, 1.f);
    // Four solves of 1/120 s each make up one step: 4 · 1/120 = 1/30 s.
    ASSERT_EQ(pin->mSteps.size(), 4u);
    ASSERT_EQ(chain.joints[0]->mSteps.size(), 4u);
    for (const f32 step : pin->mSteps)
    {
        EXPECT_FLOAT_EQ(step, 1.f / 120.f);
    }
    tScopedDevVar none("Physics_Ragdoll_Steps", "0");
    chain.doll->fSolve(cStep, 1.f);
    // With no sub-steps the count stays at the four of the first solve.
    EXPECT_EQ(pin->mSteps.size(), 4u);
}

TEST(RagDoll, JoinsBodiesFirstAndLeavesThemLast)
{
    tRefCounterPtr<tTestSpace> space(new tTestSpace());
    tChain chain(2);
    tRefCounterPtr<tRecordingConstraint> pin(new tRecordingConstraint("pin", &chain.fBody(1), nullptr));
    chain.doll->fInsertPin(pin.fGetRawPtr());
    gEvents.clear();
    space->fAdd(chain.doll.fGetRawPtr());
    // Both entries say "body in", so the bodies entered before the pin and the joint did. Pins
    // come before joints here.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"pin in body in", "joint in body in"}));
    EXPECT_EQ(space->fBodies().fCount(), 2u);
    // Only the doll is in the world's constraint list; its joint still keeps its bodies apart.
    EXPECT_EQ(space->fConstraints().fCount(), 1u);
    EXPECT_TRUE(chain.fBody(0).fIsJointedTo(&chain.fBody(1)));
    EXPECT_EQ(chain.fBody(0).fTopIsland(), chain.fBody(1).fTopIsland());

    gEvents.clear();
    space->fRemove(chain.doll.fGetRawPtr());
    // Leaving runs the other way round: joints, then pins, and the bodies are still in the world
    // for both.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"joint out body in", "pin out body in"}));
    EXPECT_EQ(space->fBodies().fCount(), 0u);
    EXPECT_FALSE(chain.fBody(0).fIsJointedTo(&chain.fBody(1)));

    // A doll without bones never enters, solves and rests.
    tRefCounterPtr<tRagDoll> empty(new tRagDoll());
    space->fAdd(empty.fGetRawPtr());
    EXPECT_EQ(empty->fWorld(), nullptr);
    empty->fSolve(cStep, 1.f);
    // A single solve adds the whole step to the slow time, even with no bone to measure.
    EXPECT_FLOAT_EQ(empty->fLink().mSlowTime, cStep);
    space->fRemove(empty.fGetRawPtr());
}

TEST(RagDoll, RestsOnTheAverageMotionOfItsBones)
{
    tRefCounterPtr<tTestSpace> space(new tTestSpace());
    tChain chain(2);
    space->fAdd(chain.doll.fGetRawPtr());
    // Each bone alone is too fast; on average they stand still.
    chain.fBody(0).fSetLinearVelocity(tVec3f(1.f, 0.f, 0.f));
    chain.fBody(1).fSetLinearVelocity(tVec3f(-1.f, 0.f, 0.f));
    // At 1/30 s a step, 29 steps make about 0.97 s and the bones are not yet at rest. The two
    // further solves below reach about 1.03 s, so the check does not hang on how the sum rounds at
    // exactly one second.
    for (int i = 0; i < 29; ++i)
    {
        chain.doll->fSolve(cStep, 1.f);
    }
    EXPECT_EQ(chain.fBody(0).fRestTime(), 1.f);
    chain.doll->fSolve(cStep, 1.f);
    chain.doll->fSolve(cStep, 1.f);
    EXPECT_EQ(chain.fBody(0).fRestTime(), -1.f);
    EXPECT_EQ(chain.fBody(1).fRestTime(), -1.f);

    // Faster on average: the timer starts again and the island wakes.
    tIsland* island = chain.doll->fTopIsland();
    ASSERT_NE(island, nullptr);
    // One begin and end of the island's step is what puts it to sleep once its bones report rest.
    island->fBeginStep();
    island->fEndStep();
    ASSERT_TRUE(chain.doll->fIsAsleep());
    // The two velocities no longer cancel, so the average leaves zero.
    chain.fBody(1).fSetLinearVelocity(tVec3f(1.f, 0.f, 0.f));
    chain.doll->fSolve(cStep, 1.f);
    EXPECT_EQ(chain.doll->fLink().mSlowTime, 0.f);
    EXPECT_FALSE(chain.doll->fIsAsleep());
    EXPECT_EQ(chain.fBody(0).fRestTime(), 1.f);
    space->fRemove(chain.doll.fGetRawPtr());
}

TEST(RagDoll, CapturesVelocitiesBetweenTwoPoses)
{
    tChain chain(2);
    // A speed set beforehand shows that the capture overwrites the velocity of a bone that did not
    // move, instead of leaving it.
    chain.fBody(0).fSetLinearVelocity(tVec3f(5.f));
    chain.doll->fBeginCapture();
    EXPECT_TRUE(chain.doll->fCapturing());
    // The bone goes from (0, 1, 0) to (0.5, 1, 0) and turns by 0.01 rad. Over 0.5 s that is 0.5 /
    // 0.5 = 1 along x and 0.01 / 0.5 = 0.02 rad/s about y.
    chain.fBody(1).fSetTransform(
        tMat3f(Math::tQuatf(Math::tAxisAnglef(tVec3f::cYAxis, 0.01f)), tVec3f(0.5f, 1.f, 0.f)));
    chain.doll->fEndCapture(0.5f);
    EXPECT_FALSE(chain.doll->fCapturing());
    // The still bone gets zero velocities.
    EXPECT_EQ(chain.fBody(0).fLinearVelocity(), tVec3f(0.f));
    EXPECT_EQ(chain.fBody(0).fAngularVelocity(), tVec3f(0.f));
    EXPECT_NEAR(chain.fBody(1).fLinearVelocity().x, 1.f, 1e-6f);
    EXPECT_NEAR(chain.fBody(1).fAngularVelocity().y, 0.02f, 1e-4f);
}

TEST(RagDoll, PushesFadeDownTheBoneTree)
{
    // A push of 4 with falloff 0.25 from the top of a chain of five.
    tChain chain(5);
    chain.doll->fSetPush(0, tVec3f(4.f, 0.f, 0.f), 0.25f, 1.f);
    chain.doll->fTickPush(0.1f);
    // Each bone down loses a quarter of the first push, not of its parent's: 4 · (1 - 0.25 · i). A
    // quarter off the parent's value would give 2.25 for the third bone, not 2.
    const f32 expected[] = {4.f, 3.f, 2.f, 1.f, 0.f};
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(chain.fBody(i).fLinearVelocity(), tVec3f(expected[i], 0.f, 0.f)) << i;
    }

    // Lasting 0.25 s and ticked by 0.1 s, a push acts on three ticks.
    chain.doll->fSetPush(1, tVec3f(0.f, 2.f, 0.f), 1.f, 0.25f);
    int pushes = 0;
    for (int tick = 0; tick < 5; ++tick)
    {
        // Cleared before each tick so that one tick's push can be told from the sum of several.
        chain.fBody(1).fSetLinearVelocity(tVec3f(0.f));
        chain.doll->fTickPush(0.1f);
        pushes += chain.fBody(1).fLinearVelocity().y == 2.f ? 1 : 0;
    }
    EXPECT_EQ(pushes, 3);
    // A falloff of 1 leaves nothing for the child.
    EXPECT_EQ(chain.fBody(2).fLinearVelocity().y, 0.f);

    // A doll never pushed, and a push of a bone it does not have, change nothing.
    tChain other(2);
    other.doll->fTickPush(0.1f);
    // Index 2 is one past the last bone of a chain of two; -1 below tries the other end.
    other.doll->fSetPush(2, tVec3f(1.f), 0.f, 1.f);
    other.doll->fTickPush(0.1f);
    other.doll->fSetPush(-1, tVec3f(1.f), 0.f, 1.f);
    other.doll->fTickPush(0.1f);
    EXPECT_EQ(other.fBody(0).fLinearVelocity(), tVec3f(0.f));
    EXPECT_EQ(other.fBody(1).fLinearVelocity(), tVec3f(0.f));
}

class tFakeSkeleton final : public tRagDollSkeleton
{
public:
    u32 fBoneCount() const noexcept override { return 12; }
    s32 fFindBone(const tStringPtr&) const noexcept override { return -1; }
    s32 fParent(s32) const noexcept override { return -1; }
    Math::tMat3f fBindPose(s32) const noexcept override
    {
        // The same quarter turn for each bone, so that a snap which left out the bind pose would
        // put the offset on the wrong axis.
        return tMat3f(Math::tQuatf(Math::tAxisAnglef(tVec3f::cYAxis, Math::cPiOver2)), tVec3f(0.f));
    }
    Math::tMat3f fInverseBindPose(s32 bone) const noexcept override { return fBindPose(bone).fInverse(); }
    Math::tMat3f fPoseMatrix(s32 bone) const noexcept override
    {
        // The height equals the bone's index, so a body's y tells which skeleton bone placed it.
        return fPlacedAt(tVec3f(0.f, static_cast<f32>(bone), 0.f));
    }
};

TEST(RagDoll, SnapsToThePoseAndTakesLimitsForJointedBones)
{
    tRagDollBodySet set;
    tRagDollBone root;
    root.mBody = new tRigidBody();
    root.mSkeletonIndex = 2;
    root.mOffset = fPlacedAt(tVec3f(0.f, 0.f, 1.f));
    tRagDollBone child;
    child.mBody = new tRigidBody();
    child.mSkeletonIndex = 5;
    child.mParent = 0;
    // The joint hangs on the bone only and is not put into set.mJoints, so the limits further down
    // have to reach it through its bone.
    child.mJoint = new tRagDollJoint(root.mBody.fGetRawPtr(), child.mBody.fGetRawPtr(), tMat3f::cIdentity);
    tRagDollBone loose;
    loose.mBody = new tRigidBody();
    loose.mBody->fSetTransform(fPlacedAt(tVec3f(9.f)));
    // The set gets copies of the bones, but these share their bodies with root, child and loose,
    // through which the results are read below.
    set.mBones.fPushBack(root);
    set.mBones.fPushBack(child);
    set.mBones.fPushBack(loose);
    tRefCounterPtr<tRagDoll> doll(new tRagDoll());
    doll->fSetBodies(set);

    // E (1, 0, 0) · P (0, 2, 0) · a quarter turn about y · the offset (0, 0, 1): the offset turns
    // onto +x, so the root lands at (2, 2, 0). A bone with no skeleton bone stays.
    root.mBody->fSetLinearVelocity(tVec3f(3.f));
    doll->fSnapToPose(fPlacedAt(tVec3f(1.f, 0.f, 0.f)), tFakeSkeleton());
    const tVec3f placed = root.mBody->fTransform().fTranslation();
    EXPECT_NEAR(placed.x, 2.f, 1e-6f);
    EXPECT_NEAR(placed.y, 2.f, 1e-6f);
    EXPECT_NEAR(placed.z, 0.f, 1e-6f);
    EXPECT_EQ(root.mBody->fLinearVelocity(), tVec3f(0.f));
    // Skeleton bone 5 has its pose at height 5.
    EXPECT_NEAR(child.mBody->fTransform().fTranslation().y, 5.f, 1e-6f);
    EXPECT_EQ(loose.mBody->fTransform().fTranslation(), tVec3f(9.f));
    EXPECT_EQ(doll->fRootMatrix().fTranslation(), placed);

    // The root's entry is skipped (it has no joint); the child's joint takes its entry.
    tRagDollLimit limits[2];
    limits[0].mSkeletonIndex = 2;
    limits[0].mMode = 1;
    limits[1].mSkeletonIndex = 5;
    limits[1].mMode = 3;
    for (int i = 0; i < 6; ++i)
    {
        // The six numbers are 0 to 5: the first three become the lower limits and the last three
        // the upper ones.
        limits[1].mLimits[i] = static_cast<f32>(i);
    }
    doll->fSetLimits(limits, 2);
    const auto* joint = static_cast<const tRagDollJoint*>(child.mJoint.fGetRawPtr());
    EXPECT_EQ(joint->fEulerOrder(), 3);
    EXPECT_EQ(joint->fLimitMin(), tVec3f(0.f, 1.f, 2.f));
    EXPECT_EQ(joint->fLimitMax(), tVec3f(3.f, 4.f, 5.f));
}
} // namespace
} // namespace Ekr
