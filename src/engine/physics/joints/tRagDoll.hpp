#pragma once

// A rag doll: rigid bodies, one per bone, joined by joints and optionally pinned to world
// points. In a world it is one constraint: the world solves it once per step and it solves its
// pins and joints several times per step in sub-steps; its bodies, pins and joints join the
// world with it (so they form one island and joined bodies never collide), but only the rag doll
// solves them. It rests as a whole: the bones' average motion decides when its island may
// sleep. It also offers what an animation track needs to hand a character over to physics:
// snapping the bodies to the animated pose, measuring their velocities between two poses,
// joint limits, and a push that fades down the bone tree.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/physics/bodies/tConstraint.hpp"

namespace Ekr
{
class tRagDollSkeleton;

struct tRagDollBone
{
    // The skeleton bone's name; empty for a bone made from a body.
    tStringPtr mName;
    s32 mSkeletonIndex = -1;
    // The inverse bind pose times the body's frame in the character: snapping to a pose places
    // the body by it.
    Math::tMat3f mOffset = Math::tMat3f::cIdentity;
    Math::tMat3f mInverseOffset = Math::tMat3f::cIdentity;
    tRefCounterPtr<tRigidBody> mBody;
    // To the parent bone; null for a root.
    tRefCounterPtr<tConstraint> mJoint;
    s32 mParent = -1;
    tGrowableArray<s32> mChildren;
};

struct tRagDollBodySet
{
    tGrowableArray<tRagDollBone> mBones;
    // Bones pinned to world points.
    tGrowableArray<tRefCounterPtr<tConstraint>> mPins;
    tGrowableArray<tRefCounterPtr<tConstraint>> mJoints;
    // Places the character from the first bone's body.
    Math::tMat3f mRootOffset = Math::tMat3f::cIdentity;
};

// One entry of an animation track's joint limits: the skeleton bone and the joint's limit mode
// with its lower and upper angles.
struct tRagDollLimit
{
    u16 mSkeletonIndex = 0;
    u32 mMode = 0;
    f32 mLimits[6] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
};

class tRagDoll : public tConstraint
{
public:
    // Empty, with the rest thresholds of the sleeping dev variables.
    tRagDoll();
    ~tRagDoll() override;

    // Without bones the rag doll never enters a world.
    void fSetWorld(tPhysicsSpace* world) override;
    // Every joint's, then every pin's.
    void fDebugDraw(const tPhysicsSpace& world) const override;
    // The rest check, then the sub-steps; the weight is not used.
    void fSolve(f32 step, f32 weight) override;

    // Copies the set's bones, pins, joints and root offset.
    void fSetBodies(const tRagDollBodySet& set);
    void fSetBoneFriction(f32 friction);
    // Pins go to the front of the list.
    void fInsertPin(tConstraint* pin);
    // The first bone, in bone order, of that name (the same interned entry); -1 for none.
    s32 fFindBone(const tStringPtr& name) const noexcept;

    // Teleports every bone with a skeleton bone to the object matrix times the bone's skinning
    // matrix, its bind pose and the bone offset.
    void fSnapToPose(const Math::tMat3f& objectToWorld, const tRagDollSkeleton& skeleton);
    // Each entry sets the limits of the joint of the first bone with its skeleton bone; roots
    // have none.
    void fSetLimits(const tRagDollLimit* limits, u32 count);
    // Snapshots the bodies' transforms; the end takes a second one and gives each body the
    // velocities that lead from the first to the second in the time.
    void fBeginCapture();
    void fEndCapture(f32 step);
    // A push of the bone lasting the time, fading by the falloff per level down the tree.
    void fSetPush(s32 bone, const Math::tVec3f& velocity, f32 falloff, f32 time) noexcept;
    void fTickPush(f32 step) noexcept;
    // Blends the bone body's velocity towards v by the weight, and its children's by the weight
    // less the falloff, level by level, while that stays above 0.
    void fPushBone(s32 bone, const Math::tVec3f& velocity, f32 weight) noexcept;

    // The first bone's body transform times the root offset.
    Math::tMat3f fRootMatrix() const noexcept;
    const tRagDollBodySet& fBodySet() const noexcept { return mSet; }
    bool fCapturing() const noexcept { return mCapturing != 0; }
    f32 fPushTime() const noexcept { return mPushTime; }
    // Set while an animation track poses the character from the bodies.
    bool fPosedByTrack() const noexcept { return mPosedByTrack; }
    void fSetPosedByTrack(bool on) noexcept { mPosedByTrack = on; }

private:
    void fRestCheck(f32 step);
    void fTakeRestThresholds() noexcept;

    tRagDollBodySet mSet;
    // Time left; below or at 0 there is no push.
    f32 mPushTime = -1.f;
    s32 mPushBone = 0;
    f32 mPushFalloff = 0.f;
    Math::tVec3f mPushVelocity{0.f};
    s32 mCapturing = 0;
    bool mPosedByTrack = false;
    tGrowableArray<Math::tMat3f> mSnapshot;
    // Angular speed squared, linear speed squared, rest time.
    f32 mRest[3];
};
} // namespace Ekr
