#pragma once

// Builds the bones, joints and root offset that a rag doll takes (tRagDoll::fSetBodies), in one
// of two ways: from bone definitions (a shape and a frame per named bone, matched with an
// animated skeleton's bones, one new body per bone and a joint at each non-root bone's skeleton
// frame, to its nearest ancestor that is a bone), or from existing bodies joined at given world
// frames, each body that takes part becoming a bone.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/physics/joints/tRagDoll.hpp"

namespace Ekr
{
class tCollisionShape;

struct tRagDollBoneDef
{
    // Held until the bone's body takes it; in the bone's own frame.
    tRefCounterPtr<tCollisionShape> mShape;
    // The bone's frame relative to the character, with unit axes.
    Math::tMat3f mFrame = Math::tMat3f::cIdentity;
    // The skeleton bone's inverse bind pose times the frame.
    Math::tMat3f mBoneFrame = Math::tMat3f::cIdentity;
    tStringPtr mName;
    s32 mSkeletonIndex = -1;
};

class tRagDollBuilder : public tRagDollBodySet
{
public:
    // The shape is given in the character's space and the frame relative to the character; the
    // frame's axes are normalised and the shape taken into the frame.
    void fAddBoneDef(tCollisionShape* shape, const Math::tMat3f& frame, const tStringPtr& name);
    // One bone per definition whose name the skeleton knows (others are dropped with a
    // warning), in skeleton order: the lowest index is the root; each other bone is jointed, at
    // its bind pose, to its nearest skeleton ancestor that is a bone, or is a root of its own
    // when it has none.
    void fBuildFromSkeleton(const Math::tMat3f& objectToWorld, const tRagDollSkeleton& skeleton);
    // A joint between the bodies at the world frame; each body becomes a bone unless it is one.
    void fAddJoint(const Math::tMat3f& worldFrame, tRigidBody* bodyA, tRigidBody* bodyB);

    const tGrowableArray<tRagDollBoneDef>& fDefs() const noexcept { return mDefs; }

private:
    tGrowableArray<tRagDollBoneDef> mDefs;
};
} // namespace Ekr
