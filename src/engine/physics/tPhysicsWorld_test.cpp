/*
 * Builds small physics worlds, steps them and checks the bodies, statistics and ray hits against
 * values worked out from the setup. The helpers put unit boxes and a ground into a world and hand
 * back raw pointers, which stay good for as long as the world keeps the body. Positions are
 * compared by tolerance where the solver has worked on them, and exactly where nothing may have
 * moved them. Debug variables, the drawing instance and the scene graph makers are process-wide,
 * so the tests that set them put them back before they end.
 */
#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using PhysicsTest::fNewBox;
using PhysicsTest::fPlacedAt;
using PhysicsTest::fSquare;
using PhysicsTest::tTriangleList;

// A box of unit mass and the given half size, in the world at the position.
tRigidBody* fDropBox(tPhysicsWorld& world, const tVec3f& position, f32 half = 0.5f)
{
    // The local counter keeps the body alive until the world has taken its own count; after the
    // return that count is what holds it. Callers that need the body beyond the world must take a
    // count themselves. The shape comes before the mass, which is worked out from the shapes.
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    body->fAddShape(fNewBox(tVec3f(half)));
    body->fSetMassFromShapes(1.f, 1.f);
    body->fTeleport(fPlacedAt(position));
    world.fAdd(body.fGetRawPtr());
    return body.fGetRawPtr();
}

// A box of unit mass in the world, without gravity.
tRigidBody* fFloatingBox(tPhysicsWorld& world, const tVec3f& position)
{
    // Gravity is turned off after the body has joined the world, which is early enough because
    // forces are first applied in the next step.
    tRigidBody* body = fDropBox(world, position);
    body->fSetGravity(0.f);
    return body;
}

// Ground: the world body's box, its top at y = 0.
void fAddGround(tPhysicsWorld& world)
{
    // The sizes are halves: a half height of 1 about a centre at y = -1 puts the top at -1 + 1 =
    // 0, so a resting box of half size 0.5 has its centre at 0.5.
    tBoxShape* ground = fNewBox(tVec3f(20.f, 1.f, 20.f));
    ground->fTransform(fPlacedAt(tVec3f(0.f, -1.f, 0.f)));
    world.fWorldBody()->fAddShape(ground);
}

// Stricter than comparing floats: 0 and -0 differ here, and a difference in the last bit fails.
// That suits transforms that must come from the very same arithmetic, or must not have been
// written at all.
bool fSameBits(const tMat3f& a, const tMat3f& b)
{
    return std::memcmp(&a, &b, sizeof(tMat3f)) == 0;
}

// Counts the draw calls of the four kinds together without drawing. The instance set in tDebugDraw
// is a plain pointer to a local, so it has to be cleared before the object goes out of scope.
class tCountingGeometry final : public tDebugDraw
{
public:
    void fAddBox(const Math::tAabbf&, const Math::tVec4f&) override { ++mCalls; }
    void fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f&) override { ++mCalls; }
    void fAddSphere(const Math::tSpheref&, const Math::tVec4f&) override { ++mCalls; }
    void fAddLine(const tVec3f&, const tVec3f&, const Math::tVec4f&) override { ++mCalls; }
    u32 mCalls = 0;
};

// The two graphs differ in both frame time and number of workers, yet five ticks must leave their
// boxes bit for bit alike: each tick is worth one step of 1/30 s, whether 1/60 s or 1/15 s is
// passed in.
TEST(PhysicsWorld, TheSceneGraphStepsItsWorldByOneFixedStepPerUnpausedTick)
{
    // A graph makes its world while it is being built, so the registration must come first. The
    // empty makers set afterwards keep graphs built by later tests from getting a physics world.
    tPhysicsWorld::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> fast(new tSceneGraph(new tLogicThreadPool(1)));
    tRefCounterPtr<tSceneGraph> slow(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    auto* fastWorld = static_cast<tPhysicsWorld*>(fast->fPhysicsWorld());
    auto* slowWorld = static_cast<tPhysicsWorld*>(slow->fPhysicsWorld());
    ASSERT_NE(fastWorld, nullptr);
    EXPECT_EQ(fastWorld->fWorkers(), &fast->fWorkers());
    tRigidBody* fastBox = fDropBox(*fastWorld, tVec3f(0.f, 10.f, 0.f));
    tRigidBody* slowBox = fDropBox(*slowWorld, tVec3f(0.f, 10.f, 0.f));
    for (u32 tick = 0; tick < 5; ++tick)
    {
        fast->fTick(1.f / 60.f);
        slow->fTick(1.f / 15.f);
    }
    EXPECT_TRUE(fSameBits(fastBox->fTransform(), slowBox->fTransform()));
    // Shows that the boxes did fall; two worlds that stood still would also have matched.
    EXPECT_LT(fastBox->fTransform().fTranslation().y, 10.f);
    // A paused tick must not reach the world: the count stays at the five earlier updates and the
    // boxes stay equal.
    fast->fSetPauseMask(1);
    fast->fTick(1.f / 60.f);
    EXPECT_EQ(fastWorld->fUpdateCount(), 5u);
    EXPECT_TRUE(fSameBits(fastBox->fTransform(), slowBox->fTransform()));
}

// The one body is the world's own, which counts although nothing was added, and it brings no
// island. The second number of a pair counts live objects in the whole process, so a body or
// island leaked by an earlier test in the same process would change this text.
TEST(PhysicsWorld, StatisticsOfAnEmptyWorld)
{
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    world->fUpdate(0.1f);
    std::string stats;
    world->fAppendStats(stats);
    EXPECT_EQ(stats, "");
    tScopedDevVar render("Debug_Stats_RenderPhysicsWorld", "true");
    world->fAppendStats(stats);
    EXPECT_EQ(stats, "Physics:\n Bodies: 1 / 1\n SOT: 0\n Constraints: 0 / 0\n Islands: 0 / 0\n");
}

// Turning `Physics_Step` off stops fStep but not fUpdate, which still draws. The inner scope ends
// the debug variables, so the last update steps again and the box starts to fall.
TEST(PhysicsWorld, WithoutStepsNothingMovesButTheWorldStillDraws)
{
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    tRigidBody* box = fDropBox(*world, tVec3f(0.f, 3.f, 0.f));
    tCountingGeometry geometry;
    tDebugDraw::fSetInstance(&geometry);
    {
        tScopedDevVar step("Physics_Step", "false");
        tScopedDevVar draw("Physics_Debug_RenderBodies", "true");
        for (u32 i = 0; i < 3; ++i)
        {
            world->fUpdate(1.f / 30.f);
        }
        EXPECT_EQ(box->fTransform().fTranslation(), tVec3f(0.f, 3.f, 0.f));
        EXPECT_EQ(box->fLinearVelocity(), tVec3f(0.f));
        // Three updates, each the three axes and the box.
        EXPECT_EQ(geometry.mCalls, 12u);
    }
    // Cleared before the last update, which therefore runs with no instance to draw to.
    tDebugDraw::fSetInstance(nullptr);
    world->fUpdate(1.f / 30.f);
    EXPECT_LT(box->fTransform().fTranslation().y, 3.f);
}

// The box starts with its underside 1 above the ground and has 300 steps, 10 s, to land and fall
// asleep. A step number of 0 means it has not slept yet, which is why the steps count from 1.
TEST(PhysicsWorld, ABoxDroppedOnTheGroundRestsThenSleeps)
{
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    fAddGround(*world);
    tRigidBody* box = fDropBox(*world, tVec3f(0.f, 1.5f, 0.f));
    u32 asleepAt = 0;
    for (u32 step = 1; step <= 300 && asleepAt == 0; ++step)
    {
        world->fUpdate(1.f / 30.f);
        if (box->fIsAsleep())
        {
            asleepAt = step;
        }
    }
    ASSERT_NE(asleepAt, 0u);
    // Resting on its face on top of the ground (within the solver's slop).
    const tVec3f resting = box->fTransform().fTranslation();
    EXPECT_NEAR(resting.y, 0.5f, 0.03f);
    EXPECT_NEAR(box->fTransform().fYAxis().y, 1.f, 1e-3f);
    // A sleeping body keeps its manifolds: the contact with the ground is still listed.
    EXPECT_GE(box->fManifolds().fCount(), 1u);
    // Thirty more steps must not change a single bit of a sleeper's transform, so neither gravity
    // nor the solver may touch it.
    const tMat3f asleep = box->fTransform();
    for (u32 step = 0; step < 30; ++step)
    {
        world->fUpdate(1.f / 30.f);
    }
    EXPECT_TRUE(box->fIsAsleep());
    EXPECT_TRUE(fSameBits(box->fTransform(), asleep));

    // A box dropped on the sleeper merges into its island, which wakes.
    tRigidBody* falling = fDropBox(*world, tVec3f(0.f, 2.5f, 0.f));
    bool merged = false;
    for (u32 step = 0; step < 60 && !merged; ++step)
    {
        world->fUpdate(1.f / 30.f);
        // Islands are compared by their top one, since merged islands share it. Contact between
        // the two boxes is what joins them here.
        merged = falling->fTopIsland() == box->fTopIsland();
    }
    ASSERT_TRUE(merged);
    EXPECT_FALSE(box->fIsAsleep());
    // Watching the lower box is enough, as both now sleep with their shared island. The upper one
    // rests at 0.5 + 1 = 1.5, with twice the tolerance because two contacts lie beneath it.
    for (u32 step = 0; step < 300 && !box->fIsAsleep(); ++step)
    {
        world->fUpdate(1.f / 30.f);
    }
    EXPECT_TRUE(box->fIsAsleep());
    EXPECT_NEAR(falling->fTransform().fTranslation().y, 1.5f, 0.06f);
}

// The bodies are 5 apart and do not touch; the joint alone puts them in one island. The still body
// is slow from the first step, but must stay awake until the drifting one has been slow for long
// enough too.
TEST(PhysicsWorld, AnIslandSleepsAfterTheFirstStepAllItsBodiesWereSlowForTheTime)
{
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    // Two floating bodies joined into one island; the second starts a little too fast.
    tRigidBody* still = fFloatingBox(*world, tVec3f(0.f, 0.f, 0.f));
    tRigidBody* drifting = fFloatingBox(*world, tVec3f(5.f, 0.f, 0.f));
    drifting->fSetLinearVelocity(tVec3f(0.7f, 0.f, 0.f));
    tRefCounterPtr<tConstraint> joint(new tConstraint(still, drifting, tMat3f::cIdentity));
    world->fAdd(joint.fGetRawPtr());
    ASSERT_EQ(still->fTopIsland(), drifting->fTopIsland());

    // The drifting body is slow (below 0.6) from the first step its damped speed is; the island
    // sleeps at the end of the first step after which it has been slow for 1 s, timed in steps of
    // 1/30 s added in single precision.
    const f32 dt = tPhysicsWorld::cStep;
    // Replays the drifting body's speed with the damping factor of 0.99 per step, which must match
    // what the bodies apply. 0.7 * 0.99^15 is about 0.602 and 0.7 * 0.99^16 about 0.596, so step
    // 16 is the first slow one, and the 30 or so steps that make up 1 s end near step 45.
    f32 speed = 0.7f;
    f32 slowTime = 0.f;
    u32 expected = 0;
    for (u32 step = 1; step < 200; ++step)
    {
        speed *= 0.99f;
        // A fast step sets the time back to zero, so the second has to be unbroken. The sum is
        // built up by repeated addition, as multiplying could round differently and be one step
        // out.
        slowTime = speed * speed < 0.6f * 0.6f ? slowTime + dt : 0.f;
        if (slowTime >= 1.f)
        {
            expected = step;
            break;
        }
    }
    // Fails if the loop found no step, or if the early fast steps did not delay the sleep beyond
    // the 30 steps of a body that was slow from the start.
    ASSERT_GT(expected, 30u);
    u32 asleepAt = 0;
    for (u32 step = 1; step < 200 && asleepAt == 0; ++step)
    {
        world->fUpdate(dt);
        if (still->fIsAsleep())
        {
            asleepAt = step;
        }
    }
    EXPECT_EQ(asleepAt, expected);
}

// Boxes of half size 0.5 with centres 0.5 apart overlap by half their width, so they would be
// pushed apart at once if the joint did not put them in one group.
TEST(PhysicsWorld, JoinedBodiesNeverTouchAndCollideAgainOnceApart)
{
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    // Two overlapping boxes, floating.
    tRigidBody* a = fFloatingBox(*world, tVec3f(0.f, 0.f, 0.f));
    tRigidBody* b = fFloatingBox(*world, tVec3f(0.5f, 0.f, 0.f));
    tRefCounterPtr<tConstraint> joint(new tConstraint(a, b, tMat3f::cIdentity));
    world->fAdd(joint.fGetRawPtr());
    EXPECT_EQ(a->fLink().mGroup, b->fLink().mGroup);
    for (u32 step = 0; step < 5; ++step)
    {
        world->fUpdate(tPhysicsWorld::cStep);
    }
    EXPECT_EQ(a->fManifolds().fCount() + b->fManifolds().fCount(), 0u);
    EXPECT_EQ(a->fTransform().fTranslation(), tVec3f(0.f));

    // Apart, they push each other out of the overlap (moved apart, not thrown apart).
    world->fRemove(joint.fGetRawPtr());
    world->fUpdate(tPhysicsWorld::cStep);
    world->fUpdate(tPhysicsWorld::cStep);
    // A pair's manifold is listed with one of its two bodies; adding both counts spares the test
    // from knowing which.
    EXPECT_EQ(a->fManifolds().fCount() + b->fManifolds().fCount(), 1u);
    EXPECT_LT(a->fTransform().fTranslation().x, 0.f);
    EXPECT_GT(b->fTransform().fTranslation().x, 0.5f);

    // Joined again (in another world too), they touch no more from the next step on.
    a->fTeleport(tMat3f::cIdentity);
    // Puts the overlap back, so that the missing manifold is owed to the joint and not to
    // distance.
    b->fTeleport(fPlacedAt(tVec3f(0.5f, 0.f, 0.f)));
    world->fAdd(joint.fGetRawPtr());
    world->fUpdate(tPhysicsWorld::cStep);
    EXPECT_EQ(a->fManifolds().fCount() + b->fManifolds().fCount(), 0u);
    EXPECT_EQ(a->fLinearVelocity(), tVec3f(0.f));

    // The joint leaves the first world before its bodies do, and enters the second after them.
    tRefCounterPtr<tPhysicsWorld> other(new tPhysicsWorld());
    world->fRemove(joint.fGetRawPtr());
    for (tRigidBody* body : {a, b})
    {
        // Removing the body gives up the world's count, which may be the last; this one carries
        // the body over to the other world.
        const tRefCounterPtr<tRigidBody> keep(body);
        world->fRemove(body);
        other->fAdd(body);
    }
    other->fAdd(joint.fGetRawPtr());
    other->fUpdate(tPhysicsWorld::cStep);
    EXPECT_EQ(a->fManifolds().fCount() + b->fManifolds().fCount(), 0u);
    EXPECT_EQ(a->fTransform().fTranslation(), tVec3f(0.f));
    EXPECT_TRUE(a->fIsJointedTo(b));
}

// The counter outside the inner scope keeps the box when its world goes. The world must then have
// cleared what the body held of it: the world pointer, the manifolds and the shape's broad-phase
// proxy. A second world takes the same body and it finds contacts anew.
TEST(PhysicsWorld, ABodyOutlivesItsWorld)
{
    tRefCounterPtr<tRigidBody> box;
    {
        tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
        fAddGround(*world);
        box = fDropBox(*world, tVec3f(0.f, 0.6f, 0.f));
        for (u32 step = 0; step < 10; ++step)
        {
            world->fUpdate(tPhysicsWorld::cStep);
        }
        // Makes the later check for zero manifolds mean something: there was a contact to lose.
        ASSERT_GE(box->fManifolds().fCount(), 1u);
    }
    EXPECT_EQ(box->fWorld(), nullptr);
    EXPECT_EQ(box->fManifolds().fCount(), 0u);
    EXPECT_EQ(box->fShapes()[0]->fProxy(), nullptr);
    tRefCounterPtr<tPhysicsWorld> next(new tPhysicsWorld());
    fAddGround(*next);
    next->fAdd(box.fGetRawPtr());
    for (u32 step = 0; step < 10; ++step)
    {
        next->fUpdate(tPhysicsWorld::cStep);
    }
    EXPECT_GE(box->fManifolds().fCount(), 1u);
}
// The world's ray cast meets each kind of shape on its surface, margin included: a box as the
// box itself, with sharp corners (a turned box's corner, 0.5 times the square root of two out
// from its centre, is met there), a sphere shape at its radius, a mesh on its triangles; the
// nearest of several; not a shape the segment starts inside, a ray shape or the ignored body's.
TEST(PhysicsWorld, ARayCastMeetsTheNearestSurface)
{
    // No step is taken in this test, so the casts must find the shapes from adding them alone.
    tRefCounterPtr<tPhysicsWorld> world(new tPhysicsWorld());
    fAddGround(*world);
    tCollisionShape* ground = world->fWorldBody()->fShapes()[0].fGetRawPtr();
    tBoxShape* box = fNewBox(tVec3f(0.5f));
    box->fTransform(fPlacedAt(tVec3f(0.f, 3.f, 0.f)));
    world->fWorldBody()->fAddShape(box);
    tBoxShape* turned = fNewBox(tVec3f(0.5f));
    turned->fTransform(
        tMat3f(Math::tQuatf(Math::tAxisAnglef(tVec3f::cYAxis, Math::cPi / 4.f)), tVec3f(-4.f, 0.5f, 0.f)));
    world->fWorldBody()->fAddShape(turned);
    // The square lies at y = 5, and its edge is nearer to the axis than 0.4: a cast down at x = 0
    // meets it, one at x = 0.4 passes by and reaches the box, whose top is at 3.5.
    tRefCounterPtr<tTriangleList> triangles(new tTriangleList(fSquare(5.f, 0.25f)));
    tCollisionShape* mesh = new tMeshShape(*triangles);
    world->fWorldBody()->fAddShape(mesh);
    tRigidBody* ball = fFloatingBox(*world, tVec3f(4.f, 1.f, 0.f));
    ball->fRemoveAllShapes();
    tCollisionShape* sphere = new tSphereShape(tVec3f(0.f), 0.5f);
    ball->fAddShape(sphere);
    tRigidBody* crate = fFloatingBox(*world, tVec3f(8.f, 2.f, 0.f));
    tCollisionShape* crateShape = crate->fShapes()[0].fGetRawPtr();
    tRigidBody* probe = fFloatingBox(*world, tVec3f(0.f, 8.f, 0.f));
    probe->fRemoveAllShapes();
    // This ray shape runs along x at y = 8, across the way of the casts that come straight down
    // from y = 10 at z = 0. Were it not passed by, it would be their nearest hit.
    probe->fAddShape(new tRayShape(Math::tRayf(tVec3f(-20.f, 0.f, 0.f), tVec3f(20.f, 0.f, 0.f)), 0.f));

    const tVec3f up = tVec3f::cYAxis;
    const tVec3f down(0.f, -20.f, 0.f);
    struct tCase
    {
        const char* mName;
        tVec3f mStart;
        tVec3f mDisplacement;
        const tBody* mIgnore;
        tCollisionShape* mShape;
        f32 mFraction;
        tVec3f mNormal;
    };
    // The turned box's corner is about 0.707 from its centre. Its sides slope at 45 degrees, so at
    // z = 0.1 the surface is 0.1 nearer, about 0.607. From x = -8 to the centre at -4 that leaves
    // 3.393 of the 8, a fraction of about 0.424.
    const f32 side = 0.5f * std::sqrt(2.f) - 0.1f;
    const tCase cases[] = {
        {"the mesh above the box", tVec3f(0.f, 10.f, 0.f), down, nullptr, mesh, 0.25f, up},
        {"the box's top beside the mesh", tVec3f(0.4f, 10.f, 0.f), down, nullptr, box, 6.5f / 20.f, up},
        {"out of the box it starts in, onto the ground", tVec3f(0.f, 3.f, 0.f), down, nullptr, ground,
         3.f / 20.f, up},
        {"the sphere's top", tVec3f(4.f, 10.f, 0.f), down, nullptr, sphere, 8.5f / 20.f, up},
        {"the crate", tVec3f(8.f, 10.f, 0.f), down, nullptr, crateShape, 7.5f / 20.f, up},
        {"past the ignored crate", tVec3f(8.f, 10.f, 0.f), down, crate, ground, 0.5f, up},
        {"the turned box's side, next to its corner", tVec3f(-8.f, 0.6f, 0.1f), tVec3f(8.f, 0.f, 0.f),
         nullptr, turned, (4.f - side) / 8.f, tVec3f(-1.f, 0.f, 1.f) / std::sqrt(2.f)},
    };
    for (const tCase& c : cases)
    {
        tPhysicsRayHit hit;
        ASSERT_TRUE(world->fCastRay(Math::tRayf(c.mStart, c.mStart + c.mDisplacement), hit, c.mIgnore))
            << c.mName;
        EXPECT_EQ(hit.mShape, c.mShape) << c.mName;
        EXPECT_NEAR(hit.mFraction, c.mFraction, 1e-3f) << c.mName;
        EXPECT_TRUE(hit.mNormal.fEqual(c.mNormal, 1e-3f)) << c.mName;
        // The tighter check on the long casts: 1e-3 of a segment of 20 would allow 0.02, while the
        // point may be off by 2e-3.
        EXPECT_TRUE(hit.mPoint.fEqual(c.mStart + c.mDisplacement * c.mFraction, 2e-3f)) << c.mName;
    }
    tPhysicsRayHit hit;
    EXPECT_FALSE(world->fCastRay(Math::tRayf(tVec3f(0.f, 10.f, 10.f), tVec3f(0.f, 10.f, -10.f)), hit))
        << "only the ray shape lies on the way";
    // The segment stops at y = 4, short of the box's top at 3.5, so a hit past the end must not
    // count. It also crosses the ray shape at y = 8.
    EXPECT_FALSE(world->fCastRay(Math::tRayf(tVec3f(0.4f, 10.f, 0.f), tVec3f(0.4f, 4.f, 0.f)), hit))
        << "the box lies beyond the end";

    // The tree of the static shapes is built again once one of them goes.
    world->fWorldBody()->fRemoveShape(box);
    // The same column as the cast that met the box's top; with the box gone it goes on to the
    // ground.
    EXPECT_TRUE(world->fCastRay(Math::tRayf(tVec3f(0.4f, 10.f, 0.f), tVec3f(0.4f, -10.f, 0.f)), hit));
    EXPECT_EQ(hit.mShape, ground);
}
} // namespace
} // namespace Ekr
