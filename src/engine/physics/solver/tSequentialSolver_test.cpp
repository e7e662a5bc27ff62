#include "engine/physics/solver/tSequentialSolver.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using PhysicsTest::cStep;
using PhysicsTest::tTestSpace;

// One body of unit mass at the origin in a world, with a manifold against static geometry
// holding one point of the given normal and depth, 0.06 below the origin along the normal.
struct tSolverFixture
{
    tRefCounterPtr<tTestSpace> mSpace{new tTestSpace()};
    tRefCounterPtr<tRigidBody> mBody{new tRigidBody()};
    tRefCounterPtr<tPersistentContactManifold> mManifold;
    tSequentialSolver mSolver;

    tSolverFixture(const tVec3f& normal, f32 depth, const tVec3f& velocity)
    {
        mSpace->fAdd(mBody.fGetRawPtr());
        mBody->fSetMassBox(0.5f, 0.5f, 0.5f, 1.f, 1.f);
        mBody->fSetLinearVelocity(velocity);
        mManifold = new tPersistentContactManifold(mBody.fGetRawPtr(), nullptr, nullptr, nullptr, false, 0);
        mBody->fAddManifold(mManifold.fGetRawPtr());
        tNewContact contact;
        contact.mNormal = normal;
        contact.mDepth = depth;
        contact.mPoint = normal * (depth - 0.06f);
        mManifold->fAddContact(contact);
    }
    ~tSolverFixture() { mBody->fRemoveManifold(mManifold.fGetRawPtr()); }
    tContactPoint& fPoint() { return mManifold->fPoint(0); }
    void fSolve() { mSolver.fSolve(mSpace->fIslands(), nullptr, cStep); }
};

TEST(SequentialSolver, WithoutIterationsOnlyTheWarmStartActs)
{
    tScopedDevVar iterations("Physics_Sequential_Iterations", "0");
    {
        tSolverFixture fixture(tVec3f::cYAxis, 0.03f, tVec3f(0.f));
        fixture.fPoint().mNormalImpulse = 2.f;
        fixture.fPoint().mFrictionImpulse[0] = 1.f;
        fixture.fSolve();
        EXPECT_EQ(fixture.mBody->fLinearVelocity(), tVec3f(0.f, 2.f, 0.f));
        EXPECT_EQ(fixture.mBody->fAngularVelocity(), tVec3f(0.f));
        EXPECT_EQ(fixture.fPoint().mNormalImpulse, 2.f);
        EXPECT_EQ(fixture.fPoint().mFrictionImpulse[0], 0.f);
        EXPECT_EQ(fixture.fPoint().mFrictionVector, tVec3f(0.f));
    }
    {
        // Without speculation, a separated point loses its impulse and applies none.
        tScopedDevVar speculate("Physics_Sequential_Speculate", "false");
        tSolverFixture fixture(tVec3f::cYAxis, -0.03f, tVec3f(0.f));
        fixture.fPoint().mNormalImpulse = 2.f;
        fixture.fSolve();
        EXPECT_EQ(fixture.mBody->fLinearVelocity(), tVec3f(0.f));
        EXPECT_EQ(fixture.fPoint().mNormalImpulse, 0.f);
    }
    {
        // An asleep island gets no warm start either.
        tSolverFixture fixture(tVec3f::cYAxis, 0.03f, tVec3f(0.f));
        fixture.fPoint().mNormalImpulse = 2.f;
        fixture.mBody->fTopIsland()->fBeginStep();
        fixture.mBody->fTopIsland()->fEndStep();
        fixture.fSolve();
        EXPECT_EQ(fixture.mBody->fLinearVelocity(), tVec3f(0.f));
    }
}

TEST(SequentialSolver, FrictionStaysWithinTheBodysShareOfTheNormalImpulse)
{
    tSolverFixture fixture(tVec3f::cYAxis, 0.03f, tVec3f(5.f, -1.f, 0.f));
    fixture.fSolve();
    const tContactPoint& point = fixture.fPoint();
    ASSERT_GT(point.mNormalImpulse, 0.f);
    const f32 limit = fixture.mBody->fFriction() * point.mNormalImpulse;
    // Sliding fast, friction is at its limit, all of it against the motion, whichever way the
    // two friction directions lie across it.
    EXPECT_LE(std::fabs(point.mFrictionImpulse[0]), limit);
    EXPECT_LE(std::fabs(point.mFrictionImpulse[1]), limit);
    EXPECT_NEAR(point.mFrictionVector.x, -limit, 1e-6f);
    EXPECT_NEAR(point.mFrictionVector.z, 0.f, 1e-6f);
    EXPECT_GT(fixture.mBody->fLinearVelocity().x, 0.f);
    EXPECT_LT(fixture.mBody->fLinearVelocity().x, 5.f);
}

TEST(SequentialSolver, ANormalAlongTheDiagonalAtRestHasNoFriction)
{
    const tVec3f diagonal = tVec3f(1.f, 1.f, 1.f) / std::sqrt(3.f);
    tContactRow row;
    tSolverFixture fixture(diagonal, 0.03f, tVec3f(0.f));
    tSequentialSolver::fPrepareContact(row, fixture.fPoint(), *fixture.mBody, nullptr);
    EXPECT_EQ(row.mTangent1, tVec3f(0.f));
    EXPECT_EQ(row.mTangent2, tVec3f(0.f));

    fixture.fPoint().mNormalImpulse = 0.f;
    // Without gravity, whose shares over the substeps would move the body off the normal too.
    fixture.mBody->fSetGravity(0.f);
    fixture.fSolve();
    EXPECT_EQ(fixture.fPoint().mFrictionImpulse[0], 0.f);
    EXPECT_EQ(fixture.fPoint().mFrictionImpulse[1], 0.f);
    // Pushed out along the normal only, by the push that moves it in the coming integration.
    const tVec3f push = fixture.mBody->fPushVelocity();
    EXPECT_GT(push.fDot(diagonal), 0.f);
    EXPECT_NEAR(push.fCross(diagonal).fLength(), 0.f, 1e-6f);
}

// The passes' order of rows: each body meets its rows in the given order (which keeps the
// bits of that order), and a row goes ahead of a row of other bodies only where it shares no
// body with the rows it passes. Orders worked by hand, then random rows checked for both.
TEST(SequentialSolver, RowsKeepTheirOrderForEachBodyAndInterleaveOtherwise)
{
    constexpr u32 cNone = tSequentialSolver::cNoSlot;
    using tPair = tSequentialSolver::tRowPair;
    struct tCase
    {
        std::vector<tPair> mPairs;
        std::vector<u32> mOrder;
    };
    const tCase cases[] = {
        // Two manifolds of two points: the second's first point goes between the first's.
        {{{0, 1}, {0, 1}, {2, 3}, {2, 3}}, {0, 2, 1, 3}},
        // Static geometry links nothing.
        {{{4, cNone}, {4, cNone}, {5, cNone}}, {0, 2, 1}},
        // A chain: the third row may not pass the second, with which it shares body 2.
        {{{0, 1}, {1, 2}, {2, 3}}, {0, 1, 2}},
    };
    tGrowableArray<u32> marks;
    for (const tCase& test : cases)
    {
        std::vector<u32> order(test.mPairs.size());
        tSequentialSolver::fScheduleRows(test.mPairs.data(), static_cast<u32>(test.mPairs.size()), 6,
                                         order.data(), marks);
        EXPECT_EQ(order, test.mOrder);
    }

    tRandom random(77);
    constexpr u32 cBodies = 40;
    std::vector<tPair> pairs;
    while (pairs.size() < 3000)
    {
        // Manifolds of one to four points between two bodies, a fifth of them against static
        // geometry.
        const u32 a = static_cast<u32>(random.fInt(0, static_cast<s32>(cBodies) - 1));
        const u32 other = static_cast<u32>(random.fInt(1, static_cast<s32>(cBodies) - 1));
        const u32 b = random.fInt(0, 4) == 0 ? cNone : (a + other) % cBodies;
        for (u32 points = static_cast<u32>(random.fInt(1, 4)); points > 0; --points)
        {
            pairs.push_back({a, b});
        }
    }
    std::vector<u32> order(pairs.size());
    tSequentialSolver::fScheduleRows(pairs.data(), static_cast<u32>(pairs.size()), cBodies, order.data(),
                                     marks);
    std::vector<u32> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (u32 i = 0; i < sorted.size(); ++i)
    {
        ASSERT_EQ(sorted[i], i) << "not every row once";
    }
    std::vector<s64> last(cBodies, -1);
    u32 moved = 0;
    for (u32 place = 0; place < order.size(); ++place)
    {
        const u32 row = order[place];
        moved += row != place ? 1 : 0;
        for (const u32 slot : {pairs[row].mSlotA, pairs[row].mSlotB})
        {
            if (slot != cNone)
            {
                EXPECT_GT(static_cast<s64>(row), last[slot]) << "body " << slot << " at place " << place;
                last[slot] = row;
            }
        }
    }
    EXPECT_GT(moved, 0u);
}
} // namespace
} // namespace Ekr
