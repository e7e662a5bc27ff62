#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/physics/tPileShape_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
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

// Placed touching, stacks keep their places, with sleeping and without: after 20 s each top box
// lies within 2 cm of where it started in every coordinate, and upright. A contact keeps the
// overlap its soft spring needs to carry the boxes above (g / (2 pi 45 Hz)^2, 0.15 mm a box),
// so a column of ten sinks by about a centimetre. Sleeping, the stacks are asleep by then;
// without sleeping a stack of five moves its top by less than 1 mm over the last 10 s.
TEST(PhysicsStacks, PyramidsColumnsAndStacksStandWithAndWithoutSleeping)
{
    for (const bool sleeping : {true, false})
    {
        const tScopedDevVar sleep("Physics_RigidBody_Sleeping_Enable", sleeping ? "true" : "false");
        tBoxWorld world;
        world.fAddPyramid(10, 0.f);
        const tRigidBody& pyramidTop = *world.mBoxes.back();
        for (u32 i = 0; i < 10; ++i)
        {
            world.fAdd(fPlacedAt(tVec3f(20.f, 0.5f + static_cast<f32>(i), 0.f)));
        }
        const tRigidBody& columnTop = *world.mBoxes.back();
        for (u32 i = 0; i < 5; ++i)
        {
            world.fAdd(fPlacedAt(tVec3f(-20.f, 0.5f + static_cast<f32>(i), 0.f)));
        }
        const tRigidBody& stackTop = *world.mBoxes.back();
        const struct
        {
            const tRigidBody* mTop;
            tVec3f mStart;
        } tops[] = {{&pyramidTop, tVec3f(0.f, 9.5f, 0.f)},
                    {&columnTop, tVec3f(20.f, 9.5f, 0.f)},
                    {&stackTop, tVec3f(-20.f, 4.5f, 0.f)}};
        world.fStep(cTwentySeconds / 2);
        const tVec3f stackAtTen = stackTop.fTransform().fTranslation();
        world.fStep(cTwentySeconds / 2);
        for (const auto& top : tops)
        {
            const tVec3f at = top.mTop->fTransform().fTranslation();
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(at[axis], top.mStart[axis], 0.02f) << "sleeping " << sleeping << " axis " << axis;
            }
            EXPECT_GT(top.mTop->fTransform().fYAxis().y, 0.999f);
            EXPECT_EQ(top.mTop->fIsAsleep(), sleeping);
        }
        if (!sleeping)
        {
            EXPECT_LT(stackTop.fTransform().fTranslation().fDistance(stackAtTen), 0.001f);
        }
    }
}

// The 20-row pyramid of the benchmark, on 1, 2 and 4 workers: its top box, 19.5 m up, stands
// within 2 cm of its start in every coordinate, and every worker count gives the same bits as
// stepping on the calling thread.
TEST(PhysicsStacks, ATwentyRowPyramidStandsAlikeOnAnyNumberOfWorkers)
{
    tScopedDevVar collision("Physics_Collision_DoMT", "true");
    tScopedDevVar sequential("Physics_Sequential_DoMT", "true");
    const auto run = [](tLogicThreadPool* workers)
    {
        tBoxWorld world(workers);
        world.fAddPyramid(20, 0.f);
        world.fStep(cTwentySeconds);
        const tVec3f top = world.mBoxes.back()->fTransform().fTranslation();
        EXPECT_NEAR(top.x, 0.f, 0.02f);
        EXPECT_NEAR(top.y, 19.5f, 0.02f);
        EXPECT_NEAR(top.z, 0.f, 0.02f);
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
// what it was at the step before by more than one box's weight lifted through the overlap a
// contact's spring keeps under it (g / (2 pi 45 Hz)^2, 0.15 mm: 1.7 mJ), as a box settling onto
// its points may be pushed back up by that much in a step; the heap comes to rest, asleep,
// within 20 s, and no box rests in the ground deeper than 2.5 mm (what its contacts' springs
// need to carry the boxes above, 0.15 mm a box, in a heap of nine layers).
TEST(PhysicsStacks, AHeapComesToRestAndNeverGainsEnergy)
{
    tBoxWorld world;
    tRandom random(27);
    for (u32 i = 0; i < 27; ++i)
    {
        const tVec3f axis =
            tVec3f(random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f), random.fFloat(-1.f, 1.f))
                .fNormalizeSafe();
        // Centres 1.74 m apart or more, so that no two boxes start inside each other whatever
        // their turns (a unit box reaches 0.866 from its centre).
        const tVec3f at(1.9f * static_cast<f32>(i % 3) + random.fFloat(-0.08f, 0.08f),
                        1.f + 1.8f * static_cast<f32>(i / 3),
                        1.9f * static_cast<f32>((i / 9) % 3) + random.fFloat(-0.08f, 0.08f));
        world.fAdd(tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, random.fFloat(0.f, 3.f))), at));
    }
    const f64 gravity = 11.8;
    const f64 springOverlap = gravity / ((2.0 * 3.14159265358979 * 45.0) * (2.0 * 3.14159265358979 * 45.0));
    const f64 settling = gravity * springOverlap;
    f64 energy = world.fEnergy();
    for (u32 step = 0; step < cTwentySeconds; ++step)
    {
        world.fStep(1);
        const f64 now = world.fEnergy();
        ASSERT_LE(now, energy + settling) << "step " << step;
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

// One unit box of unit mass, friction 0.5 (a friction angle of atan 0.5 = 26.57 degrees) and no
// linear damping, resting on a ground box turned about z by the slope's angle; after 2 s its
// travel down the slope is that of a block on an incline, a = g (sin a - mu cos a), s = a t^2 / 2:
// at 35 degrees 11.8 (0.5736 - 0.5 * 0.8192) = 1.935 m/s^2, 3.87 m in 2 s (the step's
// semi-implicit integration adds one step's share, 1/60, to the distance); at 18 degrees friction
// holds it where it was placed.
TEST(PhysicsFriction, ABoxSlidesDownASlopePastItsFrictionAngleAndStaysBelowIt)
{
    const tScopedDevVar damping("Physics_RigidBody_LinDamp", "1");
    constexpr f32 cGravity = 11.8f;
    constexpr f32 cFriction = 0.5f;
    constexpr u32 cSteps = 60;
    const f32 seconds = static_cast<f32>(cSteps) * tPhysicsWorld::cStep;
    for (const f32 degrees : {35.f, 18.f})
    {
        const f32 angle = degrees * 3.14159265f / 180.f;
        const tVec3f normal(-std::sin(angle), std::cos(angle), 0.f);
        const tVec3f downSlope(-std::cos(angle), -std::sin(angle), 0.f);
        const Math::tQuatf turn(Math::tAxisAnglef(tVec3f::cZAxis, angle));
        tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld(nullptr));
        tBoxShape* ground = fNewBox(tVec3f(60.f, 1.f, 60.f));
        ground->fTransform(tMat3f(turn, -normal));
        world->fWorldBody()->fAddShape(ground);
        tRefCounterPtr<tRigidBody> box(new tRigidBody());
        box->fAddShape(fNewBox(tVec3f(0.5f)));
        box->fSetMassFromShapes(1.f, 1.f);
        box->fSetFriction(cFriction);
        const tVec3f start = normal * 0.5f;
        box->fTeleport(tMat3f(turn, start));
        world->fAdd(box.fGetRawPtr());
        for (u32 i = 0; i < cSteps; ++i)
        {
            world->fUpdate(tPhysicsWorld::cStep);
        }
        const tVec3f moved = box->fTransform().fTranslation() - start;
        const f32 along = moved.fDot(downSlope);
        const f32 acceleration = cGravity * (std::sin(angle) - cFriction * std::cos(angle));
        if (acceleration > 0.f)
        {
            const f32 expected = 0.5f * acceleration * seconds * seconds * (1.f + 1.f / cSteps);
            EXPECT_NEAR(along, expected, 0.1f * expected) << degrees << " degrees";
        }
        else
        {
            EXPECT_LT(moved.fLength(), 0.01f) << degrees << " degrees";
        }
        // Sliding or held, it neither lifts off nor tips over.
        EXPECT_NEAR(moved.fDot(normal), 0.f, 0.01f) << degrees << " degrees";
        EXPECT_GT(box->fTransform().fYAxis().fDot(normal), 0.999f) << degrees << " degrees";
    }
}

// A unit box on the edge of a ledge (a ground box whose top ends at x = 0): with more than half
// its width beyond the edge its centre of mass is past the edge and it tips off and falls; with
// less, its weight stays over the ledge and it stands where it was placed.
TEST(PhysicsFriction, ABoxTipsOffAnEdgeOnlyWithMoreThanHalfItsWidthOver)
{
    for (const f32 overhang : {0.6f, 0.4f})
    {
        tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld(nullptr));
        tBoxShape* ledge = fNewBox(tVec3f(5.f, 1.f, 5.f));
        ledge->fTransform(fPlacedAt(tVec3f(-5.f, -1.f, 0.f)));
        world->fWorldBody()->fAddShape(ledge);
        tRefCounterPtr<tRigidBody> box(new tRigidBody());
        box->fAddShape(fNewBox(tVec3f(0.5f)));
        box->fSetMassFromShapes(1.f, 1.f);
        const tVec3f start(overhang - 0.5f, 0.5f, 0.f);
        box->fTeleport(fPlacedAt(start));
        world->fAdd(box.fGetRawPtr());
        for (u32 i = 0; i < 90; ++i)
        {
            world->fUpdate(tPhysicsWorld::cStep);
        }
        const tVec3f at = box->fTransform().fTranslation();
        if (overhang > 0.5f)
        {
            EXPECT_LT(at.y, -2.f) << "overhang " << overhang;
        }
        else
        {
            EXPECT_LT(at.fDistance(start), 0.01f) << "overhang " << overhang;
            EXPECT_GT(box->fTransform().fYAxis().y, 0.999f) << "overhang " << overhang;
        }
    }
}
// Boxes of friction 0.5 poured from a point (five pours) pile into a cone whose flank stands at
// the angle of repose, measured by `fPileFlankDegrees`. Its least is worked out by hand: a box
// on a bed tilted by less than the friction angle, atan 0.5 = 26.57 degrees, cannot slide, so
// boxes arriving on a flank shallower than that stay and steepen it. Boxes stand steeper than
// that: a box on the flank lies on a face of the box below rather than on the flank's slope, and
// the flank is a staircase of such faces. Bullet, poured alike (the physics bench), stands its
// piles at a median of 44 degrees; the most allowed, 50, adds the spread of a median of five
// piles of four or five layers, whose outline moves by a box a layer from pour to pour.
TEST(PhysicsFriction, BoxesPouredFromAPointStandAtLeastAtTheirFrictionAngle)
{
    constexpr f32 cFriction = 0.5f;
    std::vector<f32> flanks;
    for (u32 seed = 91; seed < 96; ++seed)
    {
        tBoxWorld world;
        PhysicsTest::tPour pour(seed);
        f32 highest = 0.f;
        for (u32 step = 0; step < PhysicsTest::tPour::cSteps; ++step)
        {
            if (PhysicsTest::tPour::fPoursAt(step))
            {
                world.fAdd(pour.fNextPose(highest)).fSetFriction(cFriction);
            }
            world.fStep(1);
            highest = 0.f;
            for (const tRefCounterPtr<tRigidBody>& box : world.mBoxes)
            {
                highest = std::max(highest, box->fTransform().fTranslation().y);
            }
        }
        std::vector<tMat3f> poses;
        for (const tRefCounterPtr<tRigidBody>& box : world.mBoxes)
        {
            poses.push_back(box->fTransform());
        }
        flanks.push_back(PhysicsTest::fPileFlankDegrees(poses));
    }
    std::sort(flanks.begin(), flanks.end());
    const f32 median = flanks[flanks.size() / 2];
    EXPECT_GE(median, std::atan(cFriction) * 180.f / 3.14159265f)
        << "flanks " << flanks[0] << " to " << flanks.back();
    EXPECT_LE(median, 50.f) << "flanks " << flanks[0] << " to " << flanks.back();
}
} // namespace
} // namespace Ekr
