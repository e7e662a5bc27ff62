/*
 * Runs a set of bone bodies, pins and joints as a single constraint. Entering a world adds the
 * bodies and hands the world to the pins and joints; each solve then judges whether the whole doll
 * rests and steps pins and joints through equal slices of the step. The remaining methods act on
 * the same bone list: posing the bodies, turning two poses into velocities, setting limits and
 * pushing a branch of the tree. Snapshots are paired with bones by index, so the bone order must
 * hold between the start and end of a capture.
 */
#include "engine/physics/joints/tRagDoll.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/BodyDevVars.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tRigidState.hpp"
#include "engine/physics/joints/JointDevVars.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"

#include <algorithm>

namespace Ekr
{
tRagDoll::tRagDoll()
{
    fTakeRestThresholds();
}

tRagDoll::~tRagDoll() = default;

void tRagDoll::fTakeRestThresholds() noexcept
{
    const f32 angular = BodyDevVars::gSleepingWThresh.fValue();
    const f32 linear = BodyDevVars::gSleepingVThresh.fValue();
    // The speeds are stored squared so the rest check can compare squared lengths without a square
    // root.
    mRest[0] = angular * angular;
    mRest[1] = linear * linear;
    mRest[2] = BodyDevVars::gSleepingTimeThresh.fValue();
}

void tRagDoll::fSetWorld(tPhysicsSpace* world)
{
    // A change of world leaves the old one fully first. The local pointer keeps that world at hand
    // for removing the bodies, whatever the base call does to mWorld.
    if (tPhysicsSpace* old = mWorld)
    {
        tConstraint::fSetWorld(nullptr);
        for (const tRefCounterPtr<tConstraint>& joint : mSet.mJoints)
        {
            joint->fSetWorld(nullptr);
        }
        for (const tRefCounterPtr<tConstraint>& pin : mSet.mPins)
        {
            pin->fSetWorld(nullptr);
        }
        for (const tRagDollBone& bone : mSet.mBones)
        {
            old->fRemove(bone.mBody.fGetRawPtr());
        }
    }
    // A doll without bones has no body to stand for it in the island graph.
    if (world == nullptr || mSet.mBones.fCount() == 0)
    {
        return;
    }
    // Entering runs the other way round from leaving: bodies go in before the pins and joints that
    // refer to them, and the doll itself goes last, with its body A already set.
    mBodyA = mSet.mBones[0].mBody;
    for (const tRagDollBone& bone : mSet.mBones)
    {
        world->fAdd(bone.mBody.fGetRawPtr());
    }
    for (const tRefCounterPtr<tConstraint>& pin : mSet.mPins)
    {
        pin->fSetWorld(world);
    }
    for (const tRefCounterPtr<tConstraint>& joint : mSet.mJoints)
    {
        joint->fSetWorld(world);
    }
    tConstraint::fSetWorld(world);
}

void tRagDoll::fDebugDraw(const tPhysicsSpace& world) const
{
    for (const tRefCounterPtr<tConstraint>& joint : mSet.mJoints)
    {
        joint->fDebugDraw(world);
    }
    for (const tRefCounterPtr<tConstraint>& pin : mSet.mPins)
    {
        pin->fDebugDraw(world);
    }
}

void tRagDoll::fSolve(f32 step, f32)
{
    // This comes before the early return, so a doll with 0 sub-steps still tracks its rest.
    fRestCheck(step);
    const u32 steps = JointDevVars::gRagdollSteps.fValue();
    if (steps == 0)
    {
        return;
    }
    // With 4 sub-steps, a step of 0.02 is solved in slices of 0.005.
    const f32 subStep = (1.f / static_cast<f32>(steps)) * step;
    for (u32 i = 0; i < steps; ++i)
    {
        // Pins go first in each slice, so the joints have the last word on the bones.
        for (const tRefCounterPtr<tConstraint>& pin : mSet.mPins)
        {
            pin->fSolve(subStep, 1.f);
        }
        for (const tRefCounterPtr<tConstraint>& joint : mSet.mJoints)
        {
            joint->fSolve(subStep, 1.f);
        }
    }
}

void tRagDoll::fRestCheck(f32 step)
{
    // Without the override the thresholds stay as they were at construction; with it they are read
    // afresh on each check.
    if (BodyDevVars::gSleepingOverride)
    {
        fTakeRestThresholds();
    }
    const u32 count = mSet.mBones.fCount();
    // A doll without bones has nothing that moves: it counts as resting.
    bool slow = true;
    if (count != 0)
    {
        Math::tVec3f linear(0.f);
        Math::tVec3f angular(0.f);
        for (const tRagDollBone& bone : mSet.mBones)
        {
            // Vectors are summed, not speeds, so opposite motions cancel: two bones at 3 and -3
            // along one axis average 0.
            linear += bone.mBody->fLinearVelocity();
            angular += bone.mBody->fAngularVelocity();
        }
        const f32 scale = 1.f / static_cast<f32>(count);
        slow =
            (angular * scale).fLengthSquared() <= mRest[0] && (linear * scale).fLengthSquared() <= mRest[1];
    }
    // One step above either threshold restarts the count, so rest needs an unbroken run of slow
    // steps.
    mLink.mSlowTime = slow ? mLink.mSlowTime + step : 0.f;
    const bool resting = mLink.mSlowTime >= mRest[2];
    if (!resting)
    {
        fWake();
    }
    for (const tRagDollBone& bone : mSet.mBones)
    {
        // Each body gets the doll's verdict, not one drawn from its own motion.
        bone.mBody->fSetRestTime(resting ? -1.f : mRest[2]);
    }
}

// Just the lists change here. fSetWorld adds and removes what the set holds when called, so the
// set must be in place before the doll enters a world.
void tRagDoll::fSetBodies(const tRagDollBodySet& set)
{
    mSet.mBones = set.mBones;
    mSet.mPins = set.mPins;
    mSet.mJoints = set.mJoints;
    mSet.mRootOffset = set.mRootOffset;
}

void tRagDoll::fSetBoneFriction(f32 friction)
{
    for (const tRagDollBone& bone : mSet.mBones)
    {
        bone.mBody->fSetFriction(friction);
    }
}

void tRagDoll::fInsertPin(tConstraint* pin)
{
    // The newest pin is therefore solved first in each sub-step: inserting P and then Q gives the
    // order Q, P.
    mSet.mPins.fInsert(0, tRefCounterPtr<tConstraint>(pin));
}

s32 tRagDoll::fFindBone(const tStringPtr& name) const noexcept
{
    for (u32 i = 0; i < mSet.mBones.fCount(); ++i)
    {
        if (mSet.mBones[i].mName == name)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void tRagDoll::fSnapToPose(const Math::tMat3f& objectToWorld, const tRagDollSkeleton& skeleton)
{
    for (const tRagDollBone& bone : mSet.mBones)
    {
        const s32 index = bone.mSkeletonIndex;
        // The sign is tested first because -1, the index of a bone made from a body, would turn
        // into a huge unsigned value.
        if (index < 0 || static_cast<u32>(index) >= skeleton.fBoneCount())
        {
            continue;
        }
        // The bind pose cancels the inverse bind pose inside the offset, which leaves the body's
        // frame in the character carried by the skinning matrix.
        bone.mBody->fTeleport(objectToWorld * skeleton.fPoseMatrix(index) * skeleton.fBindPose(index) *
                              bone.mOffset);
    }
}

void tRagDoll::fSetLimits(const tRagDollLimit* limits, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        const tRagDollLimit& limit = limits[i];
        for (const tRagDollBone& bone : mSet.mBones)
        {
            if (bone.mSkeletonIndex != static_cast<s32>(limit.mSkeletonIndex))
            {
                continue;
            }
            if (tRagDollJoint* joint = fPhysicsCast<tRagDollJoint>(bone.mJoint.fGetRawPtr()))
            {
                joint->fSetLimits(static_cast<s32>(limit.mMode),
                                  Math::tVec3f(limit.mLimits[0], limit.mLimits[1], limit.mLimits[2]),
                                  Math::tVec3f(limit.mLimits[3], limit.mLimits[4], limit.mLimits[5]));
            }
            // The search ends at the first match even if that bone has no joint that takes limits.
            break;
        }
    }
}

void tRagDoll::fBeginCapture()
{
    mCapturing = 1;
    mSnapshot.fSetCount(0);
    for (const tRagDollBone& bone : mSet.mBones)
    {
        mSnapshot.fPushBack(bone.mBody->fTransform());
    }
}

void tRagDoll::fEndCapture(f32 step)
{
    mCapturing = 0;
    // Without a snapshot the count is 0 and no velocity changes; the smaller count also guards
    // against a bone list resized since the capture began.
    const u32 count = std::min(mSnapshot.fCount(), mSet.mBones.fCount());
    for (u32 i = 0; i < count; ++i)
    {
        tRigidBody& body = *mSet.mBones[i].mBody;
        const Math::tMat3f& before = mSnapshot[i];
        const Math::tMat3f& after = body.fTransform();
        // The step must not be 0. A body that moved 0.3 in a step of 0.1 gets a speed of 3.
        body.fSetLinearVelocity((after.fTranslation() - before.fTranslation()) / step);
        body.fSetAngularVelocity(fAngularVelocityBetween(Math::tQuatf(before), Math::tQuatf(after), step));
    }
}

void tRagDoll::fSetPush(s32 bone, const Math::tVec3f& velocity, f32 falloff, f32 time) noexcept
{
    mPushBone = bone;
    mPushVelocity = velocity;
    mPushFalloff = falloff;
    mPushTime = time;
}

void tRagDoll::fTickPush(f32 step) noexcept
{
    // Written as a negation so that a NaN time also counts as no push.
    if (!(mPushTime > 0.f))
    {
        return;
    }
    // The time is reduced before pushing, so a last partial step still gets a full push: 0.05 at
    // steps of 0.02 pushes three times.
    mPushTime -= step;
    fPushBone(mPushBone, mPushVelocity, 1.f);
}

void tRagDoll::fPushBone(s32 bone, const Math::tVec3f& velocity, f32 weight) noexcept
{
    if (bone < 0 || static_cast<u32>(bone) >= mSet.mBones.fCount())
    {
        return;
    }
    const tRagDollBone& pushed = mSet.mBones[static_cast<u32>(bone)];
    const Math::tVec3f current = pushed.mBody->fLinearVelocity();
    pushed.mBody->fSetLinearVelocity(current + (velocity - current) * weight);
    // A falloff of 0.4 gives weights of 1, 0.6 and 0.2 down the levels and then stops. With a
    // falloff of 0 the recursion ends only at the leaves, so the child lists must not form a loop.
    const f32 next = weight - mPushFalloff;
    if (next > 0.f)
    {
        for (const s32 child : pushed.mChildren)
        {
            fPushBone(child, velocity, next);
        }
    }
}

Math::tMat3f tRagDoll::fRootMatrix() const noexcept
{
    if (mSet.mBones.fCount() == 0)
    {
        return mSet.mRootOffset;
    }
    return mSet.mBones[0].mBody->fTransform() * mSet.mRootOffset;
}
} // namespace Ekr
