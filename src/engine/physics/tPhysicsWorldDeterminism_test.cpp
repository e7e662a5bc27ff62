#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/joints/tPinConstraint.hpp"
#include "engine/physics/joints/tRagDollBuilder.hpp"
#include "engine/physics/tPhysicsPiles_test.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::fRunPiles;
using PhysicsTest::tPiles;

// The piles stepped on the calling thread alone: what every other run must match bit for bit.
// Made once per process; each run below is a test of its own, so that the shards share them.
const std::vector<u32>& fSerialPiles()
{
    static const std::vector<u32> serial = fRunPiles(-1, false, false);
    return serial;
}

TEST(PhysicsWorldDeterminism, ThePilesMoveAndTouch)
{
    tPiles fresh(nullptr);
    EXPECT_NE(fresh.fSnapshot(), fSerialPiles());
}

struct tPilesRun
{
    const char* mName;
    s32 mWorkers;
    bool mCollisionMT;
    bool mSequentialMT;
    // Built with the heap in another state, so the bodies and manifolds lie elsewhere.
    bool mHeapMoved;
};

class PilesOnWorkers : public testing::TestWithParam<tPilesRun>
{
};

TEST_P(PilesOnWorkers, StepTheSameAsOnOneThread)
{
    const tPilesRun& run = GetParam();
    const std::vector<u32>& serial = fSerialPiles();
    std::vector<std::unique_ptr<tRigidBody>> padding;
    if (run.mHeapMoved)
    {
        for (u32 i = 0; i < 333; ++i)
        {
            padding.emplace_back(new tRigidBody());
        }
    }
    EXPECT_TRUE(fRunPiles(run.mWorkers, run.mCollisionMT, run.mSequentialMT) == serial);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorldDeterminism, PilesOnWorkers,
                         testing::Values(tPilesRun{"OneWorker", 1, true, true, false},
                                         tPilesRun{"TwoWorkers", 2, true, true, false},
                                         tPilesRun{"FourWorkers", 4, true, true, false},
                                         tPilesRun{"FourWorkersSerialCollision", 4, false, true, false},
                                         tPilesRun{"FourWorkersSerialSolver", 4, true, false, false},
                                         tPilesRun{"TwoWorkersHeapMoved", 2, true, true, true}),
                         [](const testing::TestParamInfo<tPilesRun>& info) { return info.param.mName; });

// A chain of three boxes beside the piles, joined end to end and hung from a world point by its
// top box, swinging down onto the ground.
void fAddRagDoll(tPhysicsWorld& world, std::vector<tRefCounterPtr<tRigidBody>>& bodies)
{
    tRagDollBuilder builder;
    tRigidBody* links[3];
    for (u32 i = 0; i < 3; ++i)
    {
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fAddShape(PhysicsTest::fNewBox(tVec3f(0.5f, 0.2f, 0.2f)));
        body->fSetMassFromShapes(1.f, 1.f);
        body->fTeleport(PhysicsTest::fPlacedAt(tVec3f(28.f + static_cast<f32>(i), 3.f, 0.f)));
        bodies.push_back(body);
        links[i] = body.fGetRawPtr();
    }
    builder.fAddJoint(PhysicsTest::fPlacedAt(tVec3f(28.5f, 3.f, 0.f)), links[0], links[1]);
    builder.fAddJoint(PhysicsTest::fPlacedAt(tVec3f(29.5f, 3.f, 0.f)), links[1], links[2]);
    builder.mPins.fPushBack(tRefCounterPtr<tConstraint>(
        new tPinConstraint(links[0], nullptr, PhysicsTest::fPlacedAt(tVec3f(-0.5f, 0.f, 0.f)))));
    tRefCounterPtr<tRagDoll> doll(new tRagDoll());
    doll->fSetBodies(builder);
    world.fAdd(doll.fGetRawPtr());
}

TEST(PhysicsWorldDeterminism, ARagDollStepsTheSameOnAnyNumberOfWorkers)
{
    const std::vector<u32> serial = fRunPiles(-1, false, false, &fAddRagDoll);
    {
        tPiles fresh(nullptr, &fAddRagDoll);
        const tRigidBody& end = *fresh.mBodies.back();
        EXPECT_EQ(end.fTransform().fTranslation(), tVec3f(30.f, 3.f, 0.f));
        EXPECT_NE(fresh.fSnapshot(), serial);
    }
    EXPECT_TRUE(fRunPiles(4, true, true, &fAddRagDoll) == serial);
    EXPECT_TRUE(fRunPiles(2, true, false, &fAddRagDoll) == serial);
}
} // namespace
} // namespace Ekr
