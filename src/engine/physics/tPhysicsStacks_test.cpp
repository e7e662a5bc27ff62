#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::fNewBox;
using PhysicsTest::fPlacedAt;

constexpr u32 cTwentySeconds = 600;

// Unit boxes of unit mass on a ground box whose top lies at y = 0.
struct tBoxWorld
{
    tRefCounterPtr<tPhysicsWorld> mWorld;
    std::vector<tRefCounterPtr<tRigidBody>> mBoxes;

    explicit tBoxWorld(tLogicThreadPool* workers = nullptr) : mWorld(new tPhysicsWorld(workers))
    {
        tBoxShape* ground = fNewBox(tVec3f(60.f, 1.f, 60.f));
        ground->fTransform(fPlacedAt(tVec3f(0.f, -1.f, 0.f)));
        mWorld->fWorldBody()->fAddShape(ground);
    }
    tRigidBody& fAdd(const tMat3f& placement)
    {
        tRefCounterPtr<tRigidBody> box(new tRigidBody());
        box->fAddShape(fNewBox(tVec3f(0.5f)));
        box->fSetMassFromShapes(1.f, 1.f);
        box->fTeleport(placement);
        mWorld->fAdd(box.fGetRawPtr());
        mBoxes.push_back(box);
        return *box;
    }
    // A pyramid of `rows` rows, 2 cm between the boxes of a row, each row resting on the one
    // below; its top box is the last one added.
    void fAddPyramid(u32 rows, f32 x)
    {
        for (u32 row = 0; row < rows; ++row)
        {
            const u32 count = rows - row;
            for (u32 i = 0; i < count; ++i)
            {
                const f32 offset = (static_cast<f32>(i) - 0.5f * static_cast<f32>(count - 1)) * 1.02f;
                fAdd(fPlacedAt(tVec3f(x + offset, 0.5f + static_cast<f32>(row), 0.f)));
            }
        }
    }
    void fStep(u32 steps)
    {
        for (u32 i = 0; i < steps; ++i)
        {
            mWorld->fUpdate(tPhysicsWorld::cStep);
        }
    }
    // Kinetic energy (with the bodies' own inertia) plus height energy under the bodies' gravity.
    f64 fEnergy() const
    {
        f64 energy = 0.0;
        for (const tRefCounterPtr<tRigidBody>& box : mBoxes)
        {
            const tVec3f spin = box->fTransform().fInverseXformVector(box->fAngularVelocity());
            const tVec3f inverse = box->fInverseInertiaLocal();
            energy += 0.5 * box->fLinearVelocity().fLengthSquared() / box->fInverseMass();
            energy += 0.5 * (spin.x * spin.x / inverse.x + spin.y * spin.y / inverse.y +
                             spin.z * spin.z / inverse.z);
            energy -= box->fGravity() * box->fTransform().fTranslation().y / box->fInverseMass();
        }
        return energy;
    }
    std::vector<u32> fBits() const
    {
        std::vector<u32> bits;
        for (const tRefCounterPtr<tRigidBody>& box : mBoxes)
        {
            for (const f32* row :
                 {&box->fTransform().mRow0.x, &box->fTransform().mRow1.x, &box->fTransform().mRow2.x})
            {
                for (u32 i = 0; i < 4; ++i)
                {
                    bits.push_back(std::bit_cast<u32>(row[i]));
                }
            }
            for (const tVec3f* v : {&box->fLinearVelocity(), &box->fAngularVelocity()})
            {
                bits.push_back(std::bit_cast<u32>(v->x));
                bits.push_back(std::bit_cast<u32>(v->y));
                bits.push_back(std::bit_cast<u32>(v->z));
            }
        }
        return bits;
    }
};

// Placed touching, a stack's boxes keep their heights: each contact may keep at most the 2 mm
// the solver lets a resting contact overlap, so a box n boxes up sinks by at most n · 2 mm, and
// the 2 cm allowed holds a top ten boxes up. The tops stay upright.
TEST(PhysicsStacks, APyramidAndAColumnStand)
{
    tBoxWorld world;
    world.fAddPyramid(10, 0.f);
    const tRigidBody& pyramidTop = *world.mBoxes.back();
    for (u32 i = 0; i < 10; ++i)
    {
        world.fAdd(fPlacedAt(tVec3f(20.f, 0.5f + static_cast<f32>(i), 0.f)));
    }
    const tRigidBody& columnTop = *world.mBoxes.back();
    world.fStep(cTwentySeconds);
    for (const tRigidBody* top : {&pyramidTop, &columnTop})
    {
        EXPECT_NEAR(top->fTransform().fTranslation().y, 9.5f, 0.02f);
        EXPECT_GT(top->fTransform().fYAxis().y, 0.999f);
        EXPECT_TRUE(top->fIsAsleep());
    }
}

// The 20-row pyramid of the benchmark, on 1, 2 and 4 workers: its top box, 19.5 m up, stands,
// and every worker count gives the same bits as stepping on the calling thread.
TEST(PhysicsStacks, ATwentyRowPyramidStandsAlikeOnAnyNumberOfWorkers)
{
    tScopedDevVar collision("Physics_Collision_DoMT", "true");
    tScopedDevVar sequential("Physics_Sequential_DoMT", "true");
    const auto run = [](tLogicThreadPool* workers)
    {
        tBoxWorld world(workers);
        world.fAddPyramid(20, 0.f);
        world.fStep(cTwentySeconds);
        EXPECT_NEAR(world.mBoxes.back()->fTransform().fTranslation().y, 19.5f, 0.02f);
        return world.fBits();
    };
    const std::vector<u32> serial = run(nullptr);
    for (const s32 count : {1, 2, 4})
    {
        tRefCounterPtr<tLogicThreadPool> workers(new tLogicThreadPool(count));
        EXPECT_TRUE(run(workers.fGetRawPtr()) == serial) << count << " workers";
    }
}

// Boxes dropped in a heap, turned at random: the energy (motion and height) never rises above
// what it was at the step before by more than rounding, the heap comes to rest, asleep, within
// 20 s, and no box rests in the ground deeper than the 2 mm slop (its lowest corner no lower than
// -0.002, with half a millimetre for rounding).
TEST(PhysicsStacks, AHeapComesToRestAndNeverGainsEnergy)
{
    tBoxWorld world;
    tRandom random(27);
    for (u32 i = 0; i < 27; ++i)
    {
        const tVec3f axis =
            tVec3f(random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f))
                .fNormalizeSafe();
        const tVec3f at(1.2f * static_cast<f32>(i % 3) + random.fFloat(-0.2f, 0.2f),
                        1.f + 1.3f * static_cast<f32>(i / 3),
                        1.2f * static_cast<f32>((i / 9) % 3) + random.fFloat(-0.2f, 0.2f));
        world.fAdd(tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, random.fFloat(0.f, 3.f))), at));
    }
    f64 energy = world.fEnergy();
    for (u32 step = 0; step < cTwentySeconds; ++step)
    {
        world.fStep(1);
        const f64 now = world.fEnergy();
        ASSERT_LE(now, energy + 1e-3) << "step " << step;
        energy = now;
    }
    for (const tRefCounterPtr<tRigidBody>& box : world.mBoxes)
    {
        EXPECT_TRUE(box->fIsAsleep());
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const tVec3f local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                               (corner & 4) ? 0.5f : -0.5f);
            EXPECT_GT(box->fTransform().fXformPoint(local).y, -0.0025f);
        }
    }
}
} // namespace
} // namespace Ekr
