/*
 * Fills the bone and joint lists it inherits from tRagDollBodySet, either from stored definitions
 * or directly from bodies. On the first route the definitions must all be added before the build,
 * which narrows and sorts them, makes the bodies, then links them with joints. After that a
 * position in the definitions is also the position in the bones, and parent and child links are
 * such positions, not skeleton indices. The second route needs no definitions and leaves those
 * links unset.
 */
#include "engine/physics/joints/tRagDollBuilder.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

#include <algorithm>
#include <vector>

namespace Ekr
{
// The shape object itself is moved, so one passed in twice would be shifted twice. The axes are
// normalised before the inverse is taken, so a scale in the frame never reaches the shape.
void tRagDollBuilder::fAddBoneDef(tCollisionShape* shape, const Math::tMat3f& frame, const tStringPtr& name)
{
    tRagDollBoneDef def;
    def.mShape = shape;
    def.mName = name;
    def.mFrame = frame;
    def.mFrame.fNormalizeBasis();
    shape->fTransform(def.mFrame.fInverse());
    mDefs.fPushBack(def);
}

void tRagDollBuilder::fBuildFromSkeleton(const Math::tMat3f& objectToWorld, const tRagDollSkeleton& skeleton)
{
    std::vector<tRagDollBoneDef> defs;
    for (const tRagDollBoneDef& def : mDefs)
    {
        const s32 index = skeleton.fFindBone(def.mName);
        if (index < 0)
        {
            fLogRaw(LOG_GROUP_PHYSICS, "Warning: rag doll bone '%s' is not a bone of the skeleton\n",
                    def.mName.fNull() ? "" : def.mName.fCStr());
            continue;
        }
        defs.push_back(def);
        defs.back().mSkeletonIndex = index;
        defs.back().mBoneFrame = skeleton.fInverseBindPose(index) * def.mFrame;
    }
    // Bones added as finger (3), spine (1), stray (4) become 1, 3, 4. Definitions of the same bone
    // keep the order they were added in.
    std::stable_sort(defs.begin(), defs.end(),
                     [](const tRagDollBoneDef& a, const tRagDollBoneDef& b)
                     { return a.mSkeletonIndex < b.mSkeletonIndex; });
    mDefs.fSetCount(0);
    for (const tRagDollBoneDef& def : defs)
    {
        mDefs.fPushBack(def);
    }

    // Every body first, so that a bone can be jointed to any other whatever their order.
    mBones.fSetCount(0);
    for (const tRagDollBoneDef& def : mDefs)
    {
        tRagDollBone bone;
        bone.mName = def.mName;
        bone.mSkeletonIndex = def.mSkeletonIndex;
        bone.mOffset = def.mBoneFrame;
        bone.mInverseOffset = def.mBoneFrame.fInverse();
        bone.mBody = new tRigidBody();
        bone.mBody->fAddShape(def.mShape.fGetRawPtr());
        bone.mBody->fSetTransform(objectToWorld * def.mFrame);
        bone.mBody->fSetMassFromShapes(1.f, 3.f);
        mBones.fPushBack(bone);
    }
    if (mDefs.fCount() != 0)
    {
        mRootOffset = mDefs[0].mFrame.fInverse();
    }
    // Turns a skeleton index into a position in the bones, or -1; of several definitions for one
    // bone the first wins.
    const auto fBoneOf = [this](s32 skeletonIndex) -> s32
    {
        for (u32 p = 0; p < mDefs.fCount(); ++p)
        {
            if (mDefs[p].mSkeletonIndex == skeletonIndex)
            {
                return static_cast<s32>(p);
            }
        }
        return -1;
    };
    for (u32 i = 1; i < mDefs.fCount(); ++i)
    {
        // The nearest ancestor that is a bone; the walk is bounded so that a broken parent
        // chain cannot loop.
        s32 parent = -1;
        s32 ancestor = skeleton.fParent(mDefs[i].mSkeletonIndex);
        // With bones for spine (1) and finger (3) only, the finger's walk tries hand (2), gets -1,
        // then finds the spine at position 0.
        for (u32 steps = 0; ancestor >= 0 && parent < 0 && steps <= skeleton.fBoneCount(); ++steps)
        {
            parent = fBoneOf(ancestor);
            ancestor = skeleton.fParent(ancestor);
        }
        if (parent < 0)
        {
            continue;
        }
        // These references stay valid because the bone list does not grow in this loop.
        tRagDollBone& bone = mBones[i];
        tRagDollBone& parentBone = mBones[static_cast<u32>(parent)];
        parentBone.mChildren.fPushBack(static_cast<s32>(i));
        // At the child's bind pose, in the parent body's space.
        const Math::tMat3f frame =
            mDefs[static_cast<u32>(parent)].mFrame.fInverse() * skeleton.fBindPose(mDefs[i].mSkeletonIndex);
        // Both factors of the frame are relative to the character, so objectToWorld plays no part:
        // a parent at height 1 and a child at height 3 give (0, 2, 0).
        tRefCounterPtr<tConstraint> joint(
            new tRagDollJoint(parentBone.mBody.fGetRawPtr(), bone.mBody.fGetRawPtr(), frame));
        mJoints.fPushBack(joint);
        bone.mJoint = joint;
        bone.mParent = parent;
    }
}

void tRagDollBuilder::fAddJoint(const Math::tMat3f& worldFrame, tRigidBody* bodyA, tRigidBody* bodyB)
{
    // Uses A's transform as it is now, so the bodies must be placed first: A at x = 1 and a joint
    // at x = 1.5 give 0.5.
    const Math::tMat3f frame = bodyA->fInverseTransform() * worldFrame;
    mJoints.fPushBack(tRefCounterPtr<tConstraint>(new tRagDollJoint(bodyA, bodyB, frame)));
    for (tRigidBody* body : {bodyA, bodyB})
    {
        // Joining a to b and then b to c therefore gives three bones, not four.
        const bool known =
            std::any_of(mBones.begin(), mBones.end(),
                        [body](const tRagDollBone& bone) { return bone.mBody.fGetRawPtr() == body; });
        if (!known)
        {
            tRagDollBone bone;
            bone.mBody = body;
            mBones.fPushBack(bone);
        }
    }
}
} // namespace Ekr
