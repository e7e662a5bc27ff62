#include "engine/scene/shapes/tCharacterProxy.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/tPhysicsPiles_test.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using PhysicsTest::cStep;
using PhysicsTest::fNewBox;
using PhysicsTest::fNewContact;
using PhysicsTest::fPlacedAt;
using PhysicsTest::tTestSpace;

void fExpectNear(const tVec3f& actual, const tVec3f& expected, f32 tolerance, const std::string& what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << what << " axis " << axis;
    }
}

// A character proxy in a bare world, with contacts placed by hand: each contact is a manifold
// of the proxy's body (as body A, or as body B of another body's manifold) against a wall shape
// of its own.
class CharacterProxy : public ::testing::Test
{
protected:
    void fMake(bool withRay)
    {
        mProxy = tCharacterProxy::fCreate(2.f, 1.f, 0.5f, nullptr, withRay);
        ASSERT_TRUE(mProxy);
        mSpace->fAdd(mProxy.fGetRawPtr());
    }

    tRigidBody& fBody() { return *mProxy->fBody(); }

    // A contact of the proxy's body with static geometry; the normal points towards the body.
    tPersistentContactManifold& fTouch(const tVec3f& normal, f32 depth, tCollisionShape* shapeA = nullptr,
                                       bool transient = false, const tVec3f& point = tVec3f(0.f))
    {
        tRefCounterPtr<tCollisionShape> wall(fNewBox(tVec3f(0.5f)));
        mWalls.push_back(wall);
        tCollisionShape* own = shapeA != nullptr ? shapeA : fBody().fShapes()[0].fGetRawPtr();
        mManifolds.emplace_back(new tPersistentContactManifold(&fBody(), nullptr, own, wall.fGetRawPtr(),
                                                               false, mManifolds.size()));
        tPersistentContactManifold& manifold = *mManifolds.back();
        manifold.fSetTransient(transient);
        fBody().fAddManifold(&manifold);
        manifold.fAddContact(fNewContact(point, normal, depth));
        return manifold;
    }

    void fForget()
    {
        for (tRefCounterPtr<tPersistentContactManifold>& manifold : mManifolds)
        {
            manifold->fBodyA()->fRemoveManifold(manifold.fGetRawPtr());
        }
        mManifolds.clear();
    }

    void TearDown() override
    {
        fForget();
        mProxy = nullptr;
        mSpace = nullptr;
    }

    tRefCounterPtr<tTestSpace> mSpace{new tTestSpace()};
    tRefCounterPtr<tCharacterProxy> mProxy;
    std::vector<tRefCounterPtr<tCollisionShape>> mWalls;
    std::vector<tRefCounterPtr<tPersistentContactManifold>> mManifolds;
};

TEST_F(CharacterProxy, CreatesItsBodyAndJoinsTheWorldWithIt)
{
    fMake(true);
    const tRigidBody& body = fBody();
    EXPECT_EQ(body.fWorld(), mSpace.fGetRawPtr());
    EXPECT_EQ(mSpace->fConstraints().fCount(), 1u);
    EXPECT_EQ(body.fInverseInertiaLocal(), tVec3f(0.f));
    // The sphere of radius 0.5 floats its radius above the feet; the ray runs from half the
    // height down to the reach below the feet.
    ASSERT_EQ(body.fShapes().fCount(), 2u);
    const auto* sphere = static_cast<const tSphereShape*>(body.fShapes()[0].fGetRawPtr());
    EXPECT_EQ(sphere->fLocalBox().mMin, tVec3f(-0.5f, 0.5f, -0.5f));
    EXPECT_EQ(mProxy->fRay()->fRay().mOrigin, tVec3f(0.f, 1.f, 0.f));
    EXPECT_EQ(mProxy->fRay()->fRay().fEnd(), tVec3f(0.f, -0.5f, 0.f));

    mSpace->fRemove(mProxy.fGetRawPtr());
    EXPECT_EQ(body.fWorld(), nullptr);
    EXPECT_EQ(mSpace->fBodies().fCount(), 0u);

    // Releasing the parts takes the proxy out first; the owner's count stays.
    mSpace->fAdd(mProxy.fGetRawPtr());
    mProxy->fReleaseParts();
    EXPECT_EQ(mProxy->fWorld(), nullptr);
    EXPECT_EQ(mSpace->fBodies().fCount(), 0u);
    EXPECT_EQ(mProxy->fBody(), nullptr);
    EXPECT_EQ(mProxy->fRay(), nullptr);
}

struct tWallCase
{
    const char* mName;
    std::vector<std::pair<tVec3f, f32>> mWalls;
    tVec3f mWanted;
    std::vector<std::pair<const char*, const char*>> mVars;
    tVec3f mResult;
    bool mBlocked;
};

TEST_F(CharacterProxy, ProjectsAndClampsTheMoveAgainstWalls)
{
    const tVec3f slant1(0.5f, 0.f, 0.866f);
    const tVec3f slant2(0.5f, 0.f, -0.866f);
    const std::vector<tWallCase> cases = {
        // Blocked: the change is longer than √0.8 of the wanted move (sliding at 45° is not).
        {"slides along a wall",
         {{tVec3f(1.f, 0.f, 0.f), 0.f}},
         tVec3f(-1.f, 0.f, 0.5f),
         {},
         tVec3f(0.f, 0.f, 0.5f),
         false},
        {"walks up to a wall 0.05 away",
         {{tVec3f(1.f, 0.f, 0.f), -0.05f}},
         tVec3f(-1.f, 0.f, 0.f),
         {},
         tVec3f(-0.05f, 0.f, 0.f),
         true},
        {"stops in a right-angled corner",
         {{tVec3f(1.f, 0.f, 0.f), 0.f}, {tVec3f(0.f, 0.f, 1.f), 0.f}},
         tVec3f(-1.f, 0.f, -1.f),
         {},
         tVec3f(0.f),
         true},
        {"the narrow corner is clamped",
         {{slant1, 0.f}, {slant2, 0.f}},
         tVec3f(-1.f, 0.f, 0.f),
         {},
         tVec3f(0.f),
         true},
        {"three projections leave the narrow corner short",
         {{slant1, 0.f}, {slant2, 0.f}},
         tVec3f(-1.f, 0.f, 0.f),
         {{"Physics_Character_ProjectAndClamp_ClampPasses", "0"}},
         tVec3f(-0.0234375f, 0.f, -0.01353f),
         true},
        {"without resolving, contacts cut one by one",
         {{slant1, 0.f}, {slant2, 0.f}},
         tVec3f(-1.f, 0.f, 0.f),
         {{"Physics_Character_ProjectAndClamp_Resolve", "false"}},
         tVec3f(-0.375f, 0.f, -0.2165f),
         false},
        {"a ceiling stops a downward move",
         {{tVec3f(0.f, -1.f, 0.f), 0.f}},
         tVec3f(0.3f, -0.5f, 0.f),
         {},
         tVec3f(0.3f, 0.f, 0.f),
         false},
        {"a ceiling leaves an upward move",
         {{tVec3f(0.f, -1.f, 0.f), 0.f}},
         tVec3f(0.f, 0.5f, 0.f),
         {},
         tVec3f(0.f, 0.5f, 0.f),
         false},
        {"cut to 0.1 is blocked",
         {{tVec3f(-1.f, 0.f, 0.f), -0.1f}},
         tVec3f(1.f, 0.f, 0.f),
         {},
         tVec3f(0.1f, 0.f, 0.f),
         true},
        {"cut to 0.2 is not",
         {{tVec3f(-1.f, 0.f, 0.f), -0.2f}},
         tVec3f(1.f, 0.f, 0.f),
         {},
         tVec3f(0.2f, 0.f, 0.f),
         false},
    };
    fMake(false);
    for (const tWallCase& c : cases)
    {
        std::vector<std::unique_ptr<tScopedDevVar>> vars;
        for (const auto& [name, value] : c.mVars)
        {
            vars.push_back(std::make_unique<tScopedDevVar>(name, value));
        }
        for (const auto& [normal, depth] : c.mWalls)
        {
            fTouch(normal, depth);
        }
        mProxy->fSetDisplacement(c.mWanted);
        mProxy->fSolve(cStep, 1.f);
        fExpectNear(mProxy->fDisplacement(), c.mResult, 2e-4f, c.mName);
        EXPECT_EQ(mProxy->fBlocked(), c.mBlocked) << c.mName;
        fForget();
    }
}

TEST_F(CharacterProxy, StandsOnASlopeThenFallsAfterTwoSolvesWithoutGround)
{
    fMake(false);
    fBody().fSetLinearVelocity(tVec3f(0.f, 20.f, 0.f));
    fTouch(tVec3f(-0.6f, 0.8f, 0.f), 0.f);
    mProxy->fSetDisplacement(tVec3f(1.f, 0.f, 0.f));
    mProxy->fSolve(cStep, 1.f);
    EXPECT_FALSE(mProxy->fFalling());
    // Lifted onto the plane by 0.75 and shortened back to length 1: (0.8, 0.6, 0). Without a
    // ray the vertical speed goes 60 % of the way from 20 to 0.6 / dt = 18.
    EXPECT_NEAR(fBody().fLinearVelocity().x, 0.8f * 30.f, 1e-3f);
    EXPECT_NEAR(fBody().fLinearVelocity().y, 20.f - 0.6f * 2.f, 1e-3f);
    EXPECT_EQ(fBody().fFriction(), 0.f);
    fForget();

    // One solve without ground still stands on the last ground normal.
    fBody().fSetLinearVelocity(tVec3f(0.f));
    mProxy->fSetDisplacement(tVec3f(0.f));
    mProxy->fSolve(cStep, 1.f);
    EXPECT_FALSE(mProxy->fFalling());
    EXPECT_EQ(fBody().fFriction(), 1.f);
    // The second falls: no sideways speed, so it slides 1.0 along the body's forward axis.
    mProxy->fSolve(cStep, 1.f);
    EXPECT_TRUE(mProxy->fFalling());
    EXPECT_FALSE(mProxy->fWasFalling());
    EXPECT_FLOAT_EQ(fBody().fFriction(), 0.25f);
    fExpectNear(fBody().fLinearVelocity(), tVec3f(0.f, 0.f, 1.f), 1e-6f, "slide forward");
    fBody().fSetLinearVelocity(tVec3f(0.4f, -3.f, 0.f));
    mProxy->fSolve(cStep, 1.f);
    fExpectNear(fBody().fLinearVelocity(), tVec3f(1.f, -3.f, 0.f), 1e-6f, "slide raised");
}

TEST_F(CharacterProxy, TheGroundRayCarriesTheCharacter)
{
    fMake(true);
    tPersistentContactManifold& ground =
        fTouch(tVec3f(0.f, 1.f, 0.f), 0.5f, mProxy->fRay(), true, tVec3f(0.f, -0.2f, 0.f));
    // The sphere's own contact with the floor neither stands nor cuts the move.
    fTouch(tVec3f(0.f, 1.f, 0.f), 0.f);
    mProxy->fSetDisplacement(tVec3f(0.f, -1.f, 0.f));
    mProxy->fSolve(cStep, 1.f);
    EXPECT_FALSE(mProxy->fFalling());
    EXPECT_FLOAT_EQ(mProxy->fGroundOffset(), -0.2f);
    EXPECT_EQ(mProxy->fGroundShape(), ground.fShapeB());
    EXPECT_EQ(mProxy->fDisplacement(), tVec3f(0.f, -1.f, 0.f));
    EXPECT_NEAR(fBody().fPushVelocity().y, -0.2f / cStep, 1e-4f);
    fForget();

    // Without the ray's contact the sphere's floor contact is no ground: two solves and it falls.
    fTouch(tVec3f(0.f, 1.f, 0.f), 0.f);
    mProxy->fSolve(cStep, 1.f);
    mProxy->fSolve(cStep, 1.f);
    EXPECT_TRUE(mProxy->fFalling());
}

TEST_F(CharacterProxy, RecordsTheNewestObstaclesAndJudgesBodyBContactsFlipped)
{
    fMake(false);
    mProxy->fSetObstacleCapacity(2);
    std::vector<tRefCounterPtr<tRigidBody>> others;
    for (int i = 0; i < 3; ++i)
    {
        // Another body's manifold with the proxy as its body B: its normal points towards the
        // other body, so the wall lies at -x of the proxy.
        tRefCounterPtr<tRigidBody> other(new tRigidBody());
        other->fAddShape(fNewBox(tVec3f(0.5f)));
        mSpace->fAdd(other.fGetRawPtr());
        others.push_back(other);
        mManifolds.emplace_back(
            new tPersistentContactManifold(other.fGetRawPtr(), &fBody(), other->fShapes()[0].fGetRawPtr(),
                                           fBody().fShapes()[0].fGetRawPtr(), false, 100 + i));
        other->fAddManifold(mManifolds.back().fGetRawPtr());
        mManifolds.back()->fAddContact(fNewContact(tVec3f(0.f), tVec3f(-1.f, 0.f, 0.f), 0.f));
        mProxy->fSetDisplacement(tVec3f(-1.f, 0.f, 0.5f));
        mProxy->fSolve(cStep, 1.f);
        fExpectNear(mProxy->fDisplacement(), tVec3f(0.f, 0.f, 0.5f), 1e-6f, "flipped wall");
        fForget();
    }
    const tRingBuffer<tCharacterObstacle>& ring = mProxy->fObstacles();
    ASSERT_EQ(ring.fCount(), 2u);
    EXPECT_EQ(ring.fAt(0).fBody(), others[1].fGetRawPtr());
    EXPECT_EQ(ring.fAt(1).fBody(), others[2].fGetRawPtr());
    // Growing keeps both, oldest first; shrinking keeps the newest.
    mProxy->fSetObstacleCapacity(4);
    ASSERT_EQ(ring.fCount(), 2u);
    EXPECT_EQ(ring.fCapacity(), 4u);
    EXPECT_EQ(ring.fAt(0).fBody(), others[1].fGetRawPtr());
    mProxy->fSetObstacleCapacity(1);
    ASSERT_EQ(ring.fCount(), 1u);
    EXPECT_EQ(ring.fAt(0).fBody(), others[2].fGetRawPtr());
    mProxy->fClearObstacles();
    EXPECT_EQ(ring.fCapacity(), 0u);
    fTouch(tVec3f(1.f, 0.f, 0.f), 0.f);
    mProxy->fSetDisplacement(tVec3f(-1.f, 0.f, 0.f));
    mProxy->fSolve(cStep, 1.f);
    EXPECT_EQ(ring.fCount(), 0u);
}

TEST_F(CharacterProxy, WakesOnSidewaysMovesAndComesBackFromSuspensionFalling)
{
    fMake(false);
    tIsland* island = mProxy->fTopIsland();
    ASSERT_NE(island, nullptr);
    island->fBeginStep();
    island->fEndStep();
    ASSERT_TRUE(mProxy->fIsAsleep());
    mProxy->fSetDisplacement(tVec3f(0.f, 1.f, 0.f));
    EXPECT_TRUE(mProxy->fIsAsleep());
    mProxy->fSetDisplacement(tVec3f(0.01f, 0.f, 0.f));
    EXPECT_FALSE(mProxy->fIsAsleep());

    fTouch(tVec3f(0.f, 1.f, 0.f), 0.f);
    mProxy->fSolve(cStep, 1.f);
    fForget();
    EXPECT_FALSE(mProxy->fFalling());
    mProxy->fSetSuspended(true);
    EXPECT_TRUE(mProxy->fIsSuspended());
    EXPECT_EQ(mProxy->fWorld(), nullptr);
    EXPECT_EQ(fBody().fWorld(), nullptr);
    EXPECT_EQ(mSpace->fConstraints().fCount(), 0u);
    mProxy->fSetSuspended(false);
    EXPECT_EQ(mProxy->fWorld(), mSpace.fGetRawPtr());
    EXPECT_EQ(fBody().fWorld(), mSpace.fGetRawPtr());
    mProxy->fSolve(cStep, 1.f);
    EXPECT_TRUE(mProxy->fFalling());
}

TEST(CharacterProxyDeterminism, AWalkingProxyStepsTheSameOnAnyNumberOfWorkers)
{
    // A proxy with a ground ray walks from beside the first pile into it.
    tRefCounterPtr<tCharacterProxy> walker;
    const auto add = [&walker](tPhysicsWorld& world, std::vector<tRefCounterPtr<tRigidBody>>& bodies)
    {
        tRefCounterPtr<tCharacterProxy> proxy(tCharacterProxy::fCreate(1.8f, 0.8f, 0.5f, nullptr, true));
        proxy->fTeleport(fPlacedAt(tVec3f(-23.f, 0.f, 0.f)));
        proxy->fSetObstacleCapacity(4);
        world.fAdd(proxy.fGetRawPtr());
        bodies.push_back(tRefCounterPtr<tRigidBody>(proxy->fBody()));
        walker = proxy;
    };
    const auto walk = [&walker](u32) { walker->fSetDisplacement(tVec3f(0.1f, 0.f, 0.f)); };
    const std::vector<u32> serial = PhysicsTest::fRunPiles(-1, false, false, add, walk);
    const f32 reached = walker->fTransform().fTranslation().x;
    EXPECT_GT(reached, -22.f);
    EXPECT_TRUE(PhysicsTest::fRunPiles(4, true, true, add, walk) == serial);
    EXPECT_TRUE(PhysicsTest::fRunPiles(2, false, true, add, walk) == serial);
}

TEST(CharacterObstacle, TestsAShrunkBoxCarriedAlongTheDirection)
{
    tRefCounterPtr<tTestSpace> space(new tTestSpace());
    tRefCounterPtr<tRigidBody> mover(new tRigidBody());
    mover->fAddShape(fNewBox(tVec3f(0.5f)));
    mover->fSetTransform(fPlacedAt(tVec3f(0.5f)));
    space->fAdd(mover.fGetRawPtr());
    // The unit cube against the box beside it, face to face: shrunk by 0.25 it no longer
    // touches; carried 0.25 · √2 along +x it reaches x ≈ 1.104.
    const tCharacterObstacle box(Math::tAabbf(tVec3f(1.f, 0.f, 0.f), tVec3f(2.f, 1.f, 1.f)));
    EXPECT_FALSE(box.fBlocks(*mover, tVec3f(0.f)));
    EXPECT_TRUE(box.fBlocks(*mover, tVec3f(1.f, 0.f, 0.f)));

    // A body obstacle is tested where the body is now.
    tRefCounterPtr<tRigidBody> other(new tRigidBody());
    other->fAddShape(fNewBox(tVec3f(0.5f)));
    other->fSetTransform(fPlacedAt(tVec3f(5.f, 0.5f, 0.5f)));
    const tCharacterObstacle body(other.fGetRawPtr());
    EXPECT_FALSE(body.fBlocks(*mover, tVec3f(1.f, 0.f, 0.f)));
    other->fSetTransform(fPlacedAt(tVec3f(1.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(body.fBlocks(*mover, tVec3f(1.f, 0.f, 0.f)));
    // Shapes outside a world are skipped.
    space->fRemove(mover.fGetRawPtr());
    EXPECT_FALSE(body.fBlocks(*mover, tVec3f(1.f, 0.f, 0.f)));
}
} // namespace
} // namespace Ekr
