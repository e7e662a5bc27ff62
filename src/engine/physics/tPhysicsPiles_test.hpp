/*
 * Builds a repeatable scene of four piles, steps it with a chosen worker setup and returns the end
 * state as raw bits. `fRunPiles` sets the dev vars, makes the pool, builds `tPiles` on it, steps
 * the world and takes the snapshot. Two runs can be compared only if they use the same hooks,
 * since the snapshot covers the bodies in list order.
 */
#pragma once

// The physics world's determinism scene: piles of mixed bodies stepped for ten seconds, and a
// snapshot of every body's state as bits, so that runs on any number of workers compare exactly.

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"

#include <bit>
#include <functional>
#include <vector>

namespace Ekr::PhysicsTest
{
// 4 piles of 50 make 200 bodies, before any that a scene's hook adds.
inline constexpr u32 cPiles = 4;
inline constexpr u32 cBodiesPerPile = 50;
inline constexpr u32 cSteps = 300;

// The corners of a slanted block, for the hull bodies.
inline const Math::tVec3f cHullCorners[] = {
    Math::tVec3f(-0.4f, -0.3f, -0.35f), Math::tVec3f(0.4f, -0.3f, -0.3f),  Math::tVec3f(0.35f, -0.3f, 0.4f),
    Math::tVec3f(-0.4f, -0.3f, 0.35f),  Math::tVec3f(-0.3f, 0.3f, -0.25f), Math::tVec3f(0.3f, 0.35f, -0.3f),
    Math::tVec3f(0.25f, 0.3f, 0.3f),    Math::tVec3f(-0.3f, 0.3f, 0.25f)};

// Shapes repeat every four indices, so a pile of 50 holds 13 boxes, 13 spheres, 12 capsules and 12
// hulls. Only the capsule draws from `random`, so changing the mix shifts every later draw and
// with it the whole scene.
inline tCollisionShape* fPileShape(u32 index, tRandom& random)
{
    switch (index % 4)
    {
        case 0:
            return new tBoxShape(Math::tObbf(Math::tVec3f(0.f), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                                             Math::tVec3f::cZAxis, Math::tVec3f(0.4f, 0.3f, 0.35f)));
        case 1:
            return new tSphereShape(Math::tVec3f(0.f), 0.4f);
        case 2:
        {
            const Math::tVec3f axis =
                Math::tVec3f(random.fFloat(-1.f, 1.f), 1.f, random.fFloat(-1.f, 1.f)).fNormalizeSafe();
            return new tCapsuleShape(Math::tCapsulef(Math::tVec3f(0.f), axis, 0.3f, 0.3f));
        }
        default:
            return new tConvexHullShape(tHullVertices(cHullCorners, 8), Math::tMat3f::cIdentity);
    }
}

// Four piles of mixed bodies dropped on a ground box. A scene may add objects of its own (and
// list the bodies the snapshot should cover) and act before every step.
struct tPiles
{
    using tAddHook =
        std::function<void(tPhysicsWorld& world, std::vector<tRefCounterPtr<tRigidBody>>& bodies)>;
    using tStepHook = std::function<void(u32 step)>;

    // Declared before the bodies, so the handles in `mBodies` are let go of before this one.
    tRefCounterPtr<tPhysicsWorld> mWorld;
    std::vector<tRefCounterPtr<tRigidBody>> mBodies;

    // With null workers the world steps on the calling thread.
    explicit tPiles(tLogicThreadPool* workers, const tAddHook& add = nullptr)
        : mWorld(new tPhysicsWorld(workers))
    {
        tBoxShape* ground =
            new tBoxShape(Math::tObbf(Math::tVec3f(0.f), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                                      Math::tVec3f::cZAxis, Math::tVec3f(40.f, 1.f, 10.f)));
        // The ground reaches 1 m up and down from its centre, so moving it down by 1 puts its top
        // at y = 0.
        Math::tMat3f below = Math::tMat3f::cIdentity;
        below.fSetTranslation(Math::tVec3f(0.f, -1.f, 0.f));
        ground->fTransform(below);
        mWorld->fWorldBody()->fAddShape(ground);
        // The fixed seed gives every run the same scene; the draws below must keep their order for
        // that scene to stay the same.
        tRandom random(56);
        for (u32 pile = 0; pile < cPiles; ++pile)
        {
            for (u32 i = 0; i < cBodiesPerPile; ++i)
            {
                tRefCounterPtr<tRigidBody> body(new tRigidBody());
                body->fAddShape(fPileShape(i, random));
                body->fSetMassFromShapes(1.f, 1.f);
                // Pile centres lie at x = -18, -6, 6 and 18, well inside the ground's 40 m reach,
                // each body shifted by up to 0.25 m so that the piles topple rather than balance.
                const f32 x = -18.f + 12.f * static_cast<f32>(pile) + random.fFloat(-0.25f, 0.25f);
                const f32 z = random.fFloat(-0.25f, 0.25f);
                const f32 angle = random.fFloat(0.f, 1.f);
                const Math::tVec3f axis =
                    Math::tVec3f(random.fFloat(-1.f, 1.f), 1.f, random.fFloat(-1.f, 1.f)).fNormalizeSafe();
                body->fTeleport(Math::tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, angle)),
                                             Math::tVec3f(x, 0.6f + 0.9f * static_cast<f32>(i), z)));
                mWorld->fAdd(body.fGetRawPtr());
                mBodies.push_back(body);
            }
        }
        // The hook runs after the piles are built, so bodies it appends come last in the snapshot.
        // A body it adds to the world but not to the list is simulated without being compared
        // itself.
        if (add)
        {
            add(*mWorld, mBodies);
        }
    }

    // Every body's transform and velocities, then the impulses of its manifolds' points, as bits.
    std::vector<u32> fSnapshot() const
    {
        std::vector<u32> bits;
        // Comparing bits is stricter than comparing floats: 0 and -0 differ, while a NaN equals
        // another with the same bits.
        const auto add = [&bits](const f32* values, u32 count)
        {
            for (u32 i = 0; i < count; ++i)
            {
                bits.push_back(std::bit_cast<u32>(values[i]));
            }
        };
        for (const tRefCounterPtr<tRigidBody>& body : mBodies)
        {
            // Reads the matrix as 12 floats in a row, which relies on its three rows of four lying
            // next to each other in memory.
            add(&body->fTransform().mRow0.x, 12);
            add(&body->fLinearVelocity().x, 3);
            add(&body->fAngularVelocity().x, 3);
            // The counts go in as well, so that a missing manifold or point shows up as such and
            // not just as shifted values.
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

// A negative `workerCount` means no pool at all, which differs from a pool made with a count of 0.
inline std::vector<u32> fRunPiles(s32 workerCount, bool collisionMT, bool sequentialMT,
                                  const tPiles::tAddHook& add = nullptr,
                                  const tPiles::tStepHook& step = nullptr)
{
    // With sleeping off, bodies stay in the simulation for the whole run. The three settings are
    // declared first, so they outlast the world and the pool.
    tScopedDevVar sleeping("Physics_RigidBody_Sleeping_Enable", "false");
    tScopedDevVar collision("Physics_Collision_DoMT", collisionMT ? "true" : "false");
    tScopedDevVar sequential("Physics_Sequential_DoMT", sequentialMT ? "true" : "false");
    tRefCounterPtr<tLogicThreadPool> workers(workerCount < 0 ? nullptr : new tLogicThreadPool(workerCount));
    tPiles piles(workers.fGetRawPtr(), add);
    for (u32 i = 0; i < cSteps; ++i)
    {
        if (step)
        {
            // The hook sees steps 0 to 299, each before the world takes it.
            step(i);
        }
        piles.mWorld->fUpdate(tPhysicsWorld::cStep);
    }
    return piles.fSnapshot();
}
} // namespace Ekr::PhysicsTest
