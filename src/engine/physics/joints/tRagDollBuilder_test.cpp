#include "engine/physics/joints/tRagDollBuilder.hpp"

#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::fNewBox;
using PhysicsTest::fPlacedAt;

TEST(RagDollBuilder, JointsBetweenBodiesMakeOneBonePerBody)
{
    tRefCounterPtr<tRigidBody> a(new tRigidBody());
    tRefCounterPtr<tRigidBody> b(new tRigidBody());
    tRefCounterPtr<tRigidBody> c(new tRigidBody());
    a->fSetTransform(fPlacedAt(tVec3f(1.f, 0.f, 0.f)));
    b->fSetTransform(fPlacedAt(tVec3f(2.f, 0.f, 0.f)));
    c->fSetTransform(fPlacedAt(tVec3f(3.f, 0.f, 0.f)));
    tRagDollBuilder builder;
    builder.fAddJoint(fPlacedAt(tVec3f(1.5f, 0.f, 0.f)), a.fGetRawPtr(), b.fGetRawPtr());
    builder.fAddJoint(fPlacedAt(tVec3f(2.5f, 0.f, 0.f)), b.fGetRawPtr(), c.fGetRawPtr());
    ASSERT_EQ(builder.mBones.fCount(), 3u);
    EXPECT_EQ(builder.mBones[0].mBody.fGetRawPtr(), a.fGetRawPtr());
    EXPECT_EQ(builder.mBones[1].mBody.fGetRawPtr(), b.fGetRawPtr());
    EXPECT_EQ(builder.mBones[2].mBody.fGetRawPtr(), c.fGetRawPtr());
    EXPECT_EQ(builder.mBones[2].mSkeletonIndex, -1);
    ASSERT_EQ(builder.mJoints.fCount(), 2u);
    // The world frame is kept in A's space and, by the constraint, in B's.
    const tConstraint& second = *builder.mJoints[1];
    EXPECT_EQ(second.fFrameA().fTranslation(), tVec3f(0.5f, 0.f, 0.f));
    EXPECT_EQ(second.fFrameB().fTranslation(), tVec3f(-0.5f, 0.f, 0.f));
    EXPECT_NE(fPhysicsCast<tRagDollJoint>(builder.mJoints[0].fGetRawPtr()), nullptr);
}

// root (0) <- spine (1) <- hand (2) <- finger (3); stray (4) is a root of its own. Each bone's
// bind pose lies its index up the y axis.
class tLadderSkeleton final : public tRagDollSkeleton
{
public:
    u32 fBoneCount() const noexcept override { return 5; }
    s32 fFindBone(const tStringPtr& name) const noexcept override
    {
        const char* names[] = {"root", "spine", "hand", "finger", "stray"};
        for (s32 i = 0; i < 5; ++i)
        {
            if (!name.fNull() && std::strcmp(name.fCStr(), names[i]) == 0)
            {
                return i;
            }
        }
        return -1;
    }
    s32 fParent(s32 bone) const noexcept override { return bone == 4 ? -1 : bone - 1; }
    Math::tMat3f fBindPose(s32 bone) const noexcept override
    {
        return fPlacedAt(tVec3f(0.f, static_cast<f32>(bone), 0.f));
    }
    Math::tMat3f fInverseBindPose(s32 bone) const noexcept override
    {
        return fPlacedAt(tVec3f(0.f, -static_cast<f32>(bone), 0.f));
    }
    Math::tMat3f fPoseMatrix(s32) const noexcept override { return tMat3f::cIdentity; }
};

TEST(RagDollBuilder, BuildsBonesInSkeletonOrderJointedToTheNearestBoneAncestor)
{
    tRagDollBuilder builder;
    const auto fAdd = [&](const char* name, const tVec3f& at, f32 scaleX)
    {
        // The box sits at the bone's place in the character's space; the frame's x axis is
        // scaled, which the definition takes out.
        tMat3f frame = fPlacedAt(at);
        frame.fSetXAxis(tVec3f(scaleX, 0.f, 0.f));
        tCollisionShape* box = fNewBox(tVec3f(0.25f));
        box->fTransform(fPlacedAt(at));
        builder.fAddBoneDef(box, frame, tStringPtr(name));
    };
    fAdd("finger", tVec3f(0.f, 3.f, 0.f), 1.f);
    fAdd("ghost", tVec3f(0.f), 1.f);
    fAdd("spine", tVec3f(0.f, 1.f, 0.f), 2.f);
    fAdd("stray", tVec3f(0.f, 4.f, 0.f), 1.f);
    builder.fBuildFromSkeleton(fPlacedAt(tVec3f(10.f, 0.f, 0.f)), tLadderSkeleton());

    // "ghost" is no bone of the skeleton; the rest sort by skeleton index.
    ASSERT_EQ(builder.mBones.fCount(), 3u);
    const tRagDollBone& spine = builder.mBones[0];
    const tRagDollBone& finger = builder.mBones[1];
    const tRagDollBone& stray = builder.mBones[2];
    EXPECT_EQ(spine.mSkeletonIndex, 1);
    EXPECT_EQ(finger.mSkeletonIndex, 3);
    EXPECT_EQ(stray.mSkeletonIndex, 4);

    // The root: no joint, no parent, the root offset undoes its unit-axis frame.
    EXPECT_EQ(spine.mJoint.fGetRawPtr(), nullptr);
    EXPECT_EQ(spine.mParent, -1);
    EXPECT_EQ(builder.mRootOffset.fTranslation(), tVec3f(0.f, -1.f, 0.f));
    EXPECT_EQ(builder.mRootOffset.fXAxis(), tVec3f::cXAxis);
    EXPECT_EQ(spine.mBody->fTransform().fTranslation(), tVec3f(10.f, 1.f, 0.f));
    EXPECT_EQ(spine.mBody->fTransform().fXAxis(), tVec3f::cXAxis);
    // Bone offset = inverse bind pose × frame: the spine's frame is 1 up, its bind pose 1 up.
    EXPECT_EQ(spine.mOffset.fTranslation(), tVec3f(0.f));
    EXPECT_EQ(finger.mOffset.fTranslation(), tVec3f(0.f));
    EXPECT_EQ(builder.mBones[2].mOffset.fTranslation(), tVec3f(0.f));

    // The finger skips the hand, which is no bone, and joins the spine at its own bind pose
    // (0, 3, 0) placed by the character: (10, 3, 0), which is (0, 2, 0) from the spine.
    EXPECT_EQ(finger.mParent, 0);
    ASSERT_EQ(spine.mChildren.fCount(), 1u);
    EXPECT_EQ(spine.mChildren[0], 1);
    ASSERT_NE(finger.mJoint.fGetRawPtr(), nullptr);
    EXPECT_EQ(finger.mJoint->fBodyA(), spine.mBody.fGetRawPtr());
    EXPECT_EQ(finger.mJoint->fBodyB(), finger.mBody.fGetRawPtr());
    EXPECT_EQ(finger.mJoint->fFrameA().fTranslation(), tVec3f(0.f, 2.f, 0.f));
    // The shape lies about the finger body's own origin.
    const Math::tAabbf box = finger.mBody->fLocalBounds();
    EXPECT_NEAR((box.mMin + box.mMax).y, 0.f, 1e-6f);

    // No ancestor of the stray bone is a bone: it stands alone.
    EXPECT_EQ(stray.mParent, -1);
    EXPECT_EQ(stray.mJoint.fGetRawPtr(), nullptr);
    EXPECT_EQ(builder.mJoints.fCount(), 1u);

    // In the bind pose (identity skinning matrices) snapping puts every body where it was built.
    tRefCounterPtr<tRagDoll> doll(new tRagDoll());
    doll->fSetBodies(builder);
    const tVec3f built[] = {spine.mBody->fTransform().fTranslation(),
                            finger.mBody->fTransform().fTranslation(),
                            stray.mBody->fTransform().fTranslation()};
    doll->fSnapToPose(fPlacedAt(tVec3f(10.f, 0.f, 0.f)), tLadderSkeleton());
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(doll->fBodySet().mBones[i].mBody->fTransform().fTranslation(), built[i]) << i;
    }
    EXPECT_EQ(built[1], tVec3f(10.f, 3.f, 0.f));
}
} // namespace
} // namespace Ekr
