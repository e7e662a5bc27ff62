#include "engine/physics/bodies/tPersistentContactManifold.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using PhysicsTest::fNewContact;

// A manifold of a body against static geometry (points in world space), or against a second
// body; the body sits at the origin unturned, so local and world points agree.
struct tManifoldFixture
{
    tRefCounterPtr<tRigidBody> mBody{new tRigidBody()};
    tRefCounterPtr<tRigidBody> mOther{new tRigidBody()};
    tRefCounterPtr<tPersistentContactManifold> mManifold;

    explicit tManifoldFixture(bool withBody)
        : mManifold(new tPersistentContactManifold(
              mBody.fGetRawPtr(), withBody ? mOther.fGetRawPtr() : nullptr, nullptr, nullptr, false, 0))
    {
    }
    // Runs the pruning on points whose world data say the bodies drifted apart.
    void fSeparate(f32 gap)
    {
        for (u32 i = 0; i < mManifold->fCount(); ++i)
        {
            mManifold->fPoint(i).mDepth = -gap;
        }
        mManifold->fUpdate();
    }
};

TEST(PersistentContactManifold, FifthPointReplacesByTheAreaRule)
{
    tManifoldFixture fixture(false);
    tPersistentContactManifold& manifold = *fixture.mManifold;
    // Four corners of a 2 x 2 square in the ground plane; the one at index 1 is the deepest.
    const tVec3f corners[4] = {tVec3f(-1.f, 0.f, -1.f), tVec3f(1.f, 0.f, -1.f), tVec3f(1.f, 0.f, 1.f),
                               tVec3f(-1.f, 0.f, 1.f)};
    const f32 depths[4] = {0.01f, 0.05f, 0.01f, 0.01f};
    for (u32 i = 0; i < 4; ++i)
    {
        manifold.fAddContact(fNewContact(corners[i], tVec3f::cYAxis, depths[i]));
    }
    ASSERT_EQ(manifold.fCount(), 4u);
    const u32 serial = manifold.fPoint(2).mSerial;

    // A new point near corner 2: the measures |(Q - p) x (R - S)|² are, for p = (0.9, 0, 0.9),
    // i = 0: (c1 - p) x (c2 - c3) -> |(0.1,0,-1.9) x (2,0,0)|² = 3.8² = 14.44;
    // i = 2: (c3 - p) x (c0 - c1) -> |(-1.9,0,0.1) x (-2,0,0)|² = 0.2² = 0.04;
    // i = 3: (c2 - p) x (c0 - c1) -> |(0.1,0,0.1) x (-2,0,0)|² = 0.2² = 0.04;
    // index 1 is the deepest and keeps measure 0. Index 0 is replaced.
    manifold.fAddContact(fNewContact(tVec3f(0.9f, 0.f, 0.9f), tVec3f::cYAxis, 0.02f));
    EXPECT_EQ(manifold.fCount(), 4u);
    EXPECT_EQ(manifold.fPoint(0).mLocalB, tVec3f(0.9f, 0.f, 0.9f));
    EXPECT_EQ(manifold.fPoint(1).mLocalB, corners[1]);
    EXPECT_EQ(manifold.fPoint(2).mSerial, serial);

    // With every measure 0 (all points on one spot) the first index goes, even the deepest.
    tManifoldFixture same(false);
    for (u32 i = 0; i < 4; ++i)
    {
        const tVec3f normal = i % 2 == 0 ? tVec3f::cYAxis : tVec3f::cXAxis;
        same.mManifold->fAddContact(fNewContact(tVec3f(0.f), i < 2 ? normal : -normal, i == 0 ? 0.5f : 0.f));
    }
    ASSERT_EQ(same.mManifold->fCount(), 4u);
    same.mManifold->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cZAxis, 0.f));
    EXPECT_EQ(same.mManifold->fPoint(0).mLocalNormalB, tVec3f::cZAxis);
}

TEST(PersistentContactManifold, MatchingRefreshesAPointAndKeepsItsImpulse)
{
    tManifoldFixture fixture(false);
    tPersistentContactManifold& manifold = *fixture.mManifold;
    manifold.fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, 0.01f));
    manifold.fPoint(0).mNormalImpulse = 2.f;
    const u32 serial = tPersistentContactManifold::fNextSerial();

    // Within 0.1 and a normal 30 degrees off (dot 0.866): the same point, refreshed.
    const f32 c30 = std::cos(0.5236f);
    manifold.fAddContact(fNewContact(tVec3f(0.05f, 0.f, 0.f), tVec3f(std::sin(0.5236f), c30, 0.f), 0.02f));
    EXPECT_EQ(manifold.fCount(), 1u);
    EXPECT_EQ(manifold.fPoint(0).mNormalImpulse, 2.f);
    EXPECT_EQ(manifold.fPoint(0).mDepth, 0.02f);
    // Every contact takes a serial, matched or not.
    EXPECT_EQ(tPersistentContactManifold::fNextSerial(), serial + 1);

    // At the same place with a normal whose dot with the stored one is 0.74: a new point.
    const f32 turned = 0.5236f + std::acos(0.74f);
    manifold.fAddContact(
        fNewContact(tVec3f(0.05f, 0.f, 0.f), tVec3f(std::sin(turned), std::cos(turned), 0.f), 0.02f));
    EXPECT_EQ(manifold.fCount(), 2u);
    // Farther than 0.1: a new point.
    manifold.fAddContact(fNewContact(tVec3f(0.2f, 0.f, 0.f), tVec3f(std::sin(0.5236f), c30, 0.f), 0.02f));
    EXPECT_EQ(manifold.fCount(), 3u);

    // A flipped manifold turns the contact round: the point moves through the depth and the
    // normal points the other way.
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    tRefCounterPtr<tPersistentContactManifold> flipped(
        new tPersistentContactManifold(body.fGetRawPtr(), nullptr, nullptr, nullptr, true, 0));
    flipped->fAddContact(fNewContact(tVec3f(0.f, 1.f, 0.f), tVec3f::cYAxis, 0.25f));
    EXPECT_EQ(flipped->fPoint(0).mLocalB, tVec3f(0.f, 0.75f, 0.f));
    EXPECT_EQ(flipped->fPoint(0).mNormal, -tVec3f::cYAxis);
    EXPECT_EQ(flipped->fPoint(0).mLocalA, tVec3f(0.f, 1.f, 0.f));
}

TEST(PersistentContactManifold, SpeculationAndPruning)
{
    {
        tManifoldFixture fixture(false);
        fixture.mManifold->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, -0.01f));
        EXPECT_EQ(fixture.mManifold->fCount(), 1u);
        tScopedDevVar speculate("Physics_RigidBody_Contact_Speculate", "false");
        fixture.mManifold->fAddContact(fNewContact(tVec3f(1.f, 0.f, 0.f), tVec3f::cYAxis, -0.01f));
        EXPECT_EQ(fixture.mManifold->fCount(), 1u);
    }
    {
        // Against static geometry a point apart by 0.2 survives three updates (its life) and goes
        // at the fourth.
        tManifoldFixture fixture(false);
        fixture.mManifold->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, 0.01f));
        for (u32 update = 0; update < 3; ++update)
        {
            fixture.fSeparate(0.2f);
            EXPECT_EQ(fixture.mManifold->fCount(), 1u) << update;
        }
        fixture.fSeparate(0.2f);
        EXPECT_EQ(fixture.mManifold->fCount(), 0u);
    }
    {
        // Against a body it goes at once; a point within the keep distances stays.
        tManifoldFixture fixture(true);
        fixture.mManifold->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, 0.01f));
        fixture.mManifold->fAddContact(fNewContact(tVec3f(1.f, 0.f, 0.f), tVec3f::cYAxis, 0.01f));
        fixture.mManifold->fPoint(1).mDepth = -0.2f;
        fixture.mManifold->fUpdate();
        EXPECT_EQ(fixture.mManifold->fCount(), 1u);
        EXPECT_EQ(fixture.mManifold->fPoint(0).mLocalB, tVec3f(0.f));
    }
    {
        // A transient manifold keeps nothing from one update to the next.
        tManifoldFixture fixture(false);
        fixture.mManifold->fSetTransient(true);
        fixture.mManifold->fAddContact(fNewContact(tVec3f(0.f), tVec3f::cYAxis, 0.01f));
        fixture.mManifold->fUpdate();
        EXPECT_EQ(fixture.mManifold->fCount(), 0u);
    }
}
} // namespace
} // namespace Ekr
