#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"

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

constexpr u32 cPiles = 4;
constexpr u32 cBodiesPerPile = 50;
constexpr u32 cSteps = 300;

// The corners of a slanted block, for the hull bodies.
const tVec3f cHullCorners[] = {tVec3f(-0.4f, -0.3f, -0.35f), tVec3f(0.4f, -0.3f, -0.3f),
                               tVec3f(0.35f, -0.3f, 0.4f),   tVec3f(-0.4f, -0.3f, 0.35f),
                               tVec3f(-0.3f, 0.3f, -0.25f),  tVec3f(0.3f, 0.35f, -0.3f),
                               tVec3f(0.25f, 0.3f, 0.3f),    tVec3f(-0.3f, 0.3f, 0.25f)};

tCollisionShape* fPileShape(u32 index, tRandom& random)
{
    switch (index % 4)
    {
        case 0:
            return new tBoxShape(Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis,
                                             tVec3f(0.4f, 0.3f, 0.35f)));
        case 1:
            return new tSphereShape(tVec3f(0.f), 0.4f);
        case 2:
        {
            const tVec3f axis =
                tVec3f(random.fFloat(-1.f, 1.f), 1.f, random.fFloat(-1.f, 1.f)).fNormalizeSafe();
            return new tCapsuleShape(Math::tCapsulef(tVec3f(0.f), axis, 0.3f, 0.3f));
        }
        default:
            return new tConvexHullShape(tHullVertices(cHullCorners, 8), tMat3f::cIdentity);
    }
}

struct tPiles
{
    tRefCounterPtr<tPhysicsWorld> mWorld;
    std::vector<tRefCounterPtr<tRigidBody>> mBodies;

    explicit tPiles(tLogicThreadPool* workers) : mWorld(new tPhysicsWorld(workers))
    {
        tBoxShape* ground = new tBoxShape(Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis,
                                                      tVec3f::cZAxis, tVec3f(40.f, 1.f, 10.f)));
        tMat3f below = tMat3f::cIdentity;
        below.fSetTranslation(tVec3f(0.f, -1.f, 0.f));
        ground->fTransform(below);
        mWorld->fWorldBody()->fAddShape(ground);
        tRandom random(56);
        for (u32 pile = 0; pile < cPiles; ++pile)
        {
            for (u32 i = 0; i < cBodiesPerPile; ++i)
            {
                tRefCounterPtr<tRigidBody> body(new tRigidBody());
                body->fAddShape(fPileShape(i, random));
                body->fSetMassFromShapes(1.f, 1.f);
                const f32 x = -18.f + 12.f * static_cast<f32>(pile) + random.fFloat(-0.25f, 0.25f);
                const f32 z = random.fFloat(-0.25f, 0.25f);
                const f32 angle = random.fFloat(0.f, 1.f);
                const tVec3f axis =
                    tVec3f(random.fFloat(-1.f, 1.f), 1.f, random.fFloat(-1.f, 1.f)).fNormalizeSafe();
                body->fTeleport(tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, angle)),
                                       tVec3f(x, 0.6f + 0.9f * static_cast<f32>(i), z)));
                mWorld->fAdd(body.fGetRawPtr());
                mBodies.push_back(body);
            }
        }
    }

    // Every body's transform and velocities, then the impulses of its manifolds' points, as bits.
    std::vector<u32> fSnapshot() const
    {
        std::vector<u32> bits;
        const auto add = [&bits](const f32* values, u32 count)
        {
            for (u32 i = 0; i < count; ++i)
            {
                bits.push_back(std::bit_cast<u32>(values[i]));
            }
        };
        for (const tRefCounterPtr<tRigidBody>& body : mBodies)
        {
            add(&body->fTransform().mRow0.x, 12);
            add(&body->fLinearVelocity().x, 3);
            add(&body->fAngularVelocity().x, 3);
            bits.push_back(body->fManifolds().fCount());
            for (const tRefCounterPtr<tPersistentContactManifold>& manifold : body->fManifolds())
            {
                bits.push_back(manifold->fCount());
                for (u32 p = 0; p < manifold->fCount(); ++p)
                {
                    const tContactPoint& point = manifold->fPoint(p);
                    add(&point.mNormalImpulse, 1);
                    add(point.mFrictionImpulse, 2);
                }
            }
        }
        return bits;
    }
};

std::vector<u32> fRunPiles(s32 workerCount, bool collisionMT, bool sequentialMT)
{
    tScopedDevVar sleeping("Physics_RigidBody_Sleeping_Enable", "false");
    tScopedDevVar collision("Physics_Collision_DoMT", collisionMT ? "true" : "false");
    tScopedDevVar sequential("Physics_Sequential_DoMT", sequentialMT ? "true" : "false");
    tRefCounterPtr<tLogicThreadPool> workers(workerCount < 0 ? nullptr : new tLogicThreadPool(workerCount));
    tPiles piles(workers.fGetRawPtr());
    for (u32 step = 0; step < cSteps; ++step)
    {
        piles.mWorld->fUpdate(tPhysicsWorld::cStep);
    }
    return piles.fSnapshot();
}

TEST(PhysicsWorldDeterminism, PilesStepTheSameOnAnyNumberOfWorkersAndHeap)
{
    const std::vector<u32> serial = fRunPiles(-1, false, false);
    {
        // The piles did move and touch.
        tPiles fresh(nullptr);
        EXPECT_NE(fresh.fSnapshot(), serial);
    }
    struct tRun
    {
        s32 mWorkers;
        bool mCollisionMT;
        bool mSequentialMT;
    };
    const tRun runs[] = {
        {1, true, true}, {2, true, true}, {4, true, true}, {4, false, true}, {4, true, false}};
    for (const tRun& run : runs)
    {
        EXPECT_TRUE(fRunPiles(run.mWorkers, run.mCollisionMT, run.mSequentialMT) == serial)
            << run.mWorkers << " workers, collision " << run.mCollisionMT << ", solver " << run.mSequentialMT;
    }
    // Built again with the heap in another state, so the bodies and manifolds lie elsewhere.
    std::vector<std::unique_ptr<tRigidBody>> padding;
    for (u32 i = 0; i < 333; ++i)
    {
        padding.emplace_back(new tRigidBody());
    }
    EXPECT_TRUE(fRunPiles(2, true, true) == serial);
}
} // namespace
} // namespace Ekr
