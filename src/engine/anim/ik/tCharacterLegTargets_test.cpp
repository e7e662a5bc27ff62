#include "engine/anim/ik/tCharacterLegTargets.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr::IK
{
namespace
{
// Flat ground at y = 0: rays from above hit it with the normal +Y.
class tGround : public SceneTest::tTestSpatialEntity
{
public:
    tGround() : tTestSpatialEntity(SceneTest::fBox(-10.0f, -1.0f, -10.0f, 10.0f, 0.0f, 10.0f)) {}
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override
    {
        if (ray.mOrigin.y >= 0.0f && ray.mExtent.y < 0.0f && ray.fEnd().y <= 0.0f)
        {
            hit.mFraction = ray.mOrigin.y / -ray.mExtent.y;
            hit.mNormal = Math::tVec3f(0.0f, 1.0f, 0.0f);
        }
    }
};

// A standing character at the origin; its ankle animates 0.3 above the ground; rays 1 long,
// foot height 0.1, reaching 0.3 below the sole.
class CharacterLegTargets : public SceneTest::tSpatialSceneTest
{
protected:
    CharacterLegTargets()
    {
        tRefCounterPtr<tGround> ground(new tGround);
        ground->fAddGameTags(1);
        ground->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mGround = ground.fGetRawPtr();
        mCharacter = fSpawn(SceneTest::fBox(-0.5f, 0.0f, -0.5f, 0.5f, 2.0f, 0.5f));
        mCharacter->fAddGameTags(1);
        mOwner.fSetSceneGraph(mSceneGraph.fGetRawPtr());
        mOwner.fSetOwnerEntity(mCharacter);
        mLegs = new tCharacterLegTargets(&mOwner, 4, 1, false);
        mLegs->mRayLength = 1.0f;
        mLegs->mFootHeight = 0.1f;
        mLegs->mExtraRay = 0.3f;
    }
    ~CharacterLegTargets() override { mOwner.fSetSceneGraph(nullptr); }

    tIKCallbackArgs fCall(s32 leg, u16 reached, f32 ankleHeight = 0.3f, f32 ankleX = 0.2f)
    {
        tIKCallbackArgs args;
        args.mTarget = Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(ankleX, ankleHeight, 0.0f));
        args.mRoot = Math::tMat3f(Math::tQuatf::cIdentity, Math::tVec3f(0.2f, 1.0f, 0.0f));
        args.mChannel = leg;
        args.mReachedLast = reached;
        mLegs->fComputeTarget(args);
        return args;
    }
    std::string fText(s32 leg) const
    {
        std::ostringstream out;
        mLegs->fDebugText(out, 0, leg);
        return out.str();
    }

    tGround* mGround = nullptr;
    SceneTest::tTestSpatialEntity* mCharacter = nullptr;
    tLogic mOwner;
    tRefCounterPtr<tCharacterLegTargets> mLegs;
};

TEST_F(CharacterLegTargets, PlantsTheFootOnTheGroundOverSteps)
{
    // The ray from 0.9 above the ground hits at 0.9: the ground target is the sole's height
    // above the hit. The target blend closes half the gap to 1 each 1/30 s step.
    const tIKCallbackArgs first = fCall(tCharacterLegTargets::cLeftFoot, 0);
    EXPECT_EQ(first.mHasTarget, 1);
    EXPECT_NEAR(mLegs->fGroundTarget(0).mPosition.y, 0.1f, 1e-5f);
    EXPECT_NEAR(mLegs->fGroundTarget(0).mPosition.x, 0.2f, 1e-5f);
    EXPECT_NEAR(first.mTarget.fTranslation().y, 0.3f + 0.5f * (0.1f - 0.3f), 1e-5f);
    EXPECT_NEAR(fCall(tCharacterLegTargets::cLeftFoot, 0).mTarget.fTranslation().y,
                0.3f + 0.75f * (0.1f - 0.3f), 1e-5f);
    EXPECT_EQ(fText(0), "Detecting");
    EXPECT_EQ(mLegs->fLegLock(0), tCharacterLegTargets::cNoLock);
    EXPECT_EQ(mLegs->fTargetBlend(1), 0.0f) << "the other foot is untouched";
}

TEST_F(CharacterLegTargets, LocksFollowTheLegStates)
{
    const s32 left = tCharacterLegTargets::cLeftFoot;
    // Switching on makes both feet lock; a reached solve takes the primary lock.
    mLegs->fSetEnabled(true);
    EXPECT_EQ(mLegs->fLegState(1), tCharacterLegTargets::cLocking);
    fCall(left, 1);
    EXPECT_EQ(fText(left), "Prim Lock");
    // A solve that did not reach drops the lock; a locking foot stays locking.
    fCall(left, 2);
    EXPECT_EQ(mLegs->fLegLock(left), tCharacterLegTargets::cNoLock);
    EXPECT_EQ(fText(left), "Locking");

    // A free foot makes no ground target from a hit.
    fCall(left, 1);
    mLegs->fSetLegState(left, tCharacterLegTargets::cFree);
    fCall(left, 1, 0.3f, 0.7f);
    EXPECT_NEAR(mLegs->fGroundTarget(left).mPosition.x, 0.2f, 1e-5f);
    EXPECT_EQ(mLegs->fLegState(left), tCharacterLegTargets::cFree);

    // Ground out of reach while on: the second ray misses too and the lock goes; off, the
    // foot goes back to detecting (or free with the switch).
    mLegs->fSetLegState(left, tCharacterLegTargets::cDetecting);
    fCall(left, 1, 5.0f);
    EXPECT_EQ(mLegs->fLegLock(left), tCharacterLegTargets::cNoLock);
    mLegs->fSetEnabled(false);
    EXPECT_TRUE(mLegs->fReleaseTimerOn());
    mLegs->fSetLegState(left, tCharacterLegTargets::cLocking);
    fCall(left, 1, 5.0f);
    EXPECT_EQ(mLegs->fLegState(left), tCharacterLegTargets::cLocking) << "locking survives a miss";
    mLegs->fSetLegState(left, tCharacterLegTargets::cFree);
    fCall(left, 1, 5.0f);
    EXPECT_EQ(mLegs->fLegState(left), tCharacterLegTargets::cDetecting);
    {
        const tScopedDevVar freeAfter("Debug_IK_FreeAfterLostContact", "true");
        fCall(left, 1, 5.0f);
        EXPECT_EQ(mLegs->fLegState(left), tCharacterLegTargets::cFree);
    }

    // The release timer runs out after a second of steps.
    for (int i = 0; i < 30 && mLegs->fReleaseTimerOn(); ++i)
        fCall(left, 0);
    EXPECT_FALSE(mLegs->fReleaseTimerOn());
}

TEST_F(CharacterLegTargets, RaysSkipExcludedEntitiesAndTheCharacter)
{
    // The ground tagged as excluded: no hit, the foot keeps its animated place.
    mGround->fAddGameTags(4);
    const tIKCallbackArgs args = fCall(0, 0);
    EXPECT_NEAR(args.mTarget.fTranslation().y, 0.3f, 1e-5f);
    EXPECT_EQ(mLegs->fTargetBlend(0), 0.0f);
}
} // namespace
} // namespace Ekr::IK
