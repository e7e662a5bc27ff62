/*
 * Tests shape entities from stored definition to spawned entity: which class and collision shape
 * each definition gives, how enabling and moving carry over to the physics world, and what the
 * geometric queries answer. Most tests use a scene fixture and either spawn entities from a list
 * of tDefSpec or add them directly. The image tests instead build the bytes of a scene file,
 * damage them and load them, checking the exact refusal or spawning whatever still loads. The last
 * tests record debug drawing through a substitute tDebugDraw.
 */
#include "engine/scene/shapes/tShapeEntity.hpp"

#include "engine/math/tAxisAngle.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tConvexHullEntity.hpp"
#include "engine/scene/shapes/tShapeTestScene_test.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/resource/lip/tConvexHull.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cmath>
#include <cstring>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using ShapeTest::tDefSpec;

// The amount by which the cylinder's core is expected to be smaller than its definition, on the
// half height as well as on the radius.
constexpr f32 cMargin = 0.05f;

// Builds a matrix from its three axis columns and a translation. The columns may be longer than
// one, in which case their lengths are the scale: {0, 3, 0} as y stretches that axis threefold.
Math::tMat3f fColumns(const tVec3f& x, const tVec3f& y, const tVec3f& z, const tVec3f& at = tVec3f(0.f))
{
    return Math::tMat3f(x, y, z, at);
}

// Takes half the edge length, not the whole: fCube(0.5f, {0, 1.6f, 0}) spans 1.1 to 2.1 in y.
Math::tAabbf fCube(f32 half, const tVec3f& at = tVec3f(0.f))
{
    return Math::tAabbf(at - half, at + half);
}

class ShapeEntities : public ShapeTest::tShapeScene
{
};

TEST_F(ShapeEntities, DefinitionsMakeTheirEntitiesAndCollisionShapes)
{
    // The checks below address the entities by their place in this list, so a new entry belongs at
    // the end. After the shape type come the state mask, the creation flags, the matrix, whether
    // there is a hull, and whether there is a hull without corners.
    const std::vector<tDefSpec> specs = {
        {SHAPE_ENTITY_BOX},
        {SHAPE_ENTITY_SPHERE, 0xFFFF, 2, fColumns({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 5, 0})},
        {SHAPE_ENTITY_CYLINDER, 0xFFFF, 2, fColumns({2, 0, 0}, {0, 3, 0}, {0, 0, 1.5f})},
        {SHAPE_ENTITY_CAPSULE, 0xFFFF, 2, fColumns({2, 0, 0}, {0, 0.5f, 0}, {0, 0, 3})},
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, true},
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2},
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, false, true},
        {9},
        {SHAPE_ENTITY_BOX, 0xFFFF, 6},
        {SHAPE_ENTITY_BOX, 0xFFFF, 0},
    };
    const std::vector<tShapeEntity*> made = fSpawnScene(specs);
    // Fatal on a mismatch, because the indexing below would otherwise run past the end.
    ASSERT_EQ(made.size(), specs.size());
    tStaticBody* worldBody = fWorld().fWorldBody();

    ASSERT_NE(fLogicCast<tBoxEntity>(made[0]), nullptr);
    ASSERT_NE(made[0]->fPhysicsShape(), nullptr);
    EXPECT_EQ(made[0]->fPhysicsShape()->fKind(), tCollisionShape::cShapeBox);
    // The shape belongs to the world's static body, not to a body of its own, and the user object
    // is what leads from the shape back to its entity.
    EXPECT_EQ(made[0]->fPhysicsShape()->fOwner(), static_cast<tBody*>(worldBody));
    EXPECT_EQ(made[0]->fPhysicsShape()->fUserObject(), made[0]);

    const tSphereEntity* sphere = fLogicCast<tSphereEntity>(made[1]);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->fSphere().mRadius, 2.f);
    const auto* sphereShape = static_cast<const tSphereShape*>(made[1]->fPhysicsShape());
    ASSERT_EQ(sphereShape->fKind(), tCollisionShape::cShapeSphere);
    // A sphere shape carries its whole radius as margin, so the columns of length 2 show up here
    // as a margin of 2 without cMargin being taken off.
    EXPECT_EQ(sphereShape->fMargin(), 2.f);
    EXPECT_EQ(sphereShape->fCenter(), tVec3f(0, 5, 0));

    // A cylinder: half height the second column, radius the shorter of the others, less margin.
    ASSERT_NE(fLogicCast<tBoxEntity>(made[2]), nullptr);
    const auto* cylinder = static_cast<const tCylinderShape*>(made[2]->fPhysicsShape());
    ASSERT_EQ(cylinder->fKind(), tCollisionShape::cShapeCylinder);
    // Traced from the columns 2, 3 and 1.5: half height 3 - 0.05 = 2.95, and radius min(2, 1.5) -
    // 0.05 = 1.45.
    EXPECT_FLOAT_EQ(cylinder->fCylinder().mHalfHeight, 3.f - cMargin);
    EXPECT_FLOAT_EQ(cylinder->fCylinder().mRadius, 1.5f - cMargin);
    EXPECT_EQ(cylinder->fCylinder().mAxis, tVec3f(0, 1, 0));

    // A capsule whose second column is the shortest has no core segment.
    const auto* capsule = static_cast<const tCapsuleShape*>(made[3]->fPhysicsShape());
    ASSERT_EQ(capsule->fKind(), tCollisionShape::cShapeCapsule);
    // The columns are 2, 0.5 and 3 long. The radius takes all 0.5 of the second one, so no length
    // is left for a segment and the capsule amounts to a sphere.
    EXPECT_EQ(capsule->fCapsule().mHalfLength, 0.f);
    EXPECT_EQ(capsule->fCapsule().mRadius, 0.5f);

    ASSERT_NE(fLogicCast<tConvexHullEntity>(made[4]), nullptr);
    ASSERT_NE(made[4]->fPhysicsShape(), nullptr);
    EXPECT_EQ(made[4]->fPhysicsShape()->fKind(), tCollisionShape::cShapeConvexHull);

    // A hull definition without a hull, or with one without corners, makes neither shape nor
    // mapping, and its entity answers no query.
    for (tShapeEntity* hollow : {made[5], made[6]})
    {
        ASSERT_NE(fLogicCast<tConvexHullEntity>(hollow), nullptr);
        EXPECT_EQ(hollow->fPhysicsShape(), nullptr);
        EXPECT_EQ(hollow->fSupport(), nullptr);
        EXPECT_FALSE(hollow->fContainsPoint(tVec3f(0.f)));
        EXPECT_FALSE(hollow->fIntersectsSphere(Math::tSpheref(tVec3f(0.f), 5.f)));
        tRayCastHit hit;
        hollow->fRayCast(Math::tRayf(tVec3f(-3, 0, 0), tVec3f(3, 0, 0)), hit);
        // A fraction of 1e10 is how these tests recognise a ray that hit nothing.
        EXPECT_EQ(hit.mFraction, 1e10f);
    }

    // Unknown types are boxes without a shape; create flags 4 (with 2) and no 2 make none.
    ASSERT_NE(fLogicCast<tBoxEntity>(made[7]), nullptr);
    EXPECT_EQ(made[7]->fPhysicsShape(), nullptr);
    EXPECT_EQ(made[8]->fPhysicsShape(), nullptr);
    EXPECT_EQ(made[9]->fPhysicsShape(), nullptr);
}

TEST_F(ShapeEntities, StateMaskAndEnablingMoveTheShapeInAndOutOfTheWorld)
{
    // Mask 0x0006 has bits 1 and 2 set and bit 0 clear, so the entity starts disabled. Its
    // collision shape is made all the same but has no owner until the entity is enabled.
    const std::vector<tShapeEntity*> made = fSpawnScene({{SHAPE_ENTITY_BOX, 0x0006}});
    tShapeEntity& entity = *made[0];
    tCollisionShape* shape = entity.fPhysicsShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(entity.fEnabled());
    EXPECT_EQ(shape->fOwner(), nullptr);
    EXPECT_FALSE(entity.fContainsPoint(tVec3f(0.f)));

    // The argument is a bit index, not a mask. Bit 1 is set in 0x0006, so this enables; bit 3 is
    // clear, so the later call disables.
    entity.fStateMaskEnable(1);
    EXPECT_TRUE(entity.fEnabled());
    EXPECT_EQ(shape->fOwner(), static_cast<tBody*>(fWorld().fWorldBody()));
    EXPECT_TRUE(entity.fContainsPoint(tVec3f(0.f)));
    entity.fStateMaskEnable(3);
    EXPECT_FALSE(entity.fEnabled());
    EXPECT_EQ(shape->fOwner(), nullptr);
    // Bits above the 16-bit mask are clear; the index wraps at 32.
    EXPECT_FALSE(entity.fIsStateBitSet(17));
    // 33 wraps to 33 - 32 = 1, and bit 1 is set.
    EXPECT_TRUE(entity.fIsStateBitSet(33));

    // Enabling through the tree starts at the root and reaches the entity below it, and it puts
    // the shape back into the world just as the state mask did.
    tShapeEntity::fSetEnabledInTree(fRoot(), true);
    EXPECT_TRUE(entity.fEnabled());
    EXPECT_EQ(shape->fOwner(), static_cast<tBody*>(fWorld().fWorldBody()));
}

TEST_F(ShapeEntities, MovingAnEnabledEntityMovesItsShapeAndProxy)
{
    tBoxEntity* box = fAdd(new tBoxEntity(fCube(1.f), true));
    tCollisionShape* shape = box->fPhysicsShape();
    ASSERT_NE(shape, nullptr);
    // The proxy is read further down, so a shape that never entered the world has to stop the test
    // here.
    ASSERT_NE(shape->fProxy(), nullptr);
    box->fMoveTo(tVec3f(10.f, 0.f, 0.f));
    EXPECT_EQ(box->fBox().mCenter, tVec3f(10.f, 0.f, 0.f));
    const Math::tAabbf moved = shape->fWorldBox();
    EXPECT_NEAR(moved.fComputeCenter().x, 10.f, 1e-5f);
    // The comparison is exact on purpose: the proxy must hold the very box the shape reports after
    // the move, since a stale proxy would leave the entity findable only at its old place.
    EXPECT_EQ(shape->fProxy()->fBox().mMin, moved.mMin);
    EXPECT_EQ(shape->fProxy()->fBox().mMax, moved.mMax);
    // Deleting lets go of the shape and its link back to the entity.
    const tRefCounterPtr<tCollisionShape> keep(shape);
    box->fDeleteImmediate();
    EXPECT_EQ(shape->fOwner(), nullptr);
    EXPECT_EQ(shape->fUserObject(), nullptr);
}

TEST_F(ShapeEntities, ScaledEntitiesKeepUnitAxesAndTakeTheLongestColumnAsRadius)
{
    tBoxEntity* box = fAdd(new tBoxEntity(fCube(1.f), false));
    // The columns are 3, 2 and 1 long. Those lengths must end up in the extents and the axes must
    // come out at unit length, or the scale would count twice.
    box->fMoveToXForm(fColumns({0, 0, 3}, {0, 2, 0}, {-1, 0, 0}, {1, 2, 3}));
    EXPECT_EQ(box->fBox().mAxes[0], tVec3f(0, 0, 1));
    EXPECT_EQ(box->fBox().mExtents, tVec3f(3, 2, 1));
    tSphereEntity* sphere = fAdd(new tSphereEntity(Math::tSpheref(tVec3f(0.f), 1.f), false));
    // Column lengths 1, 4 and 2: a sphere cannot be stretched along one axis, so the longest, 4,
    // becomes the radius.
    sphere->fMoveToXForm(fColumns({1, 0, 0}, {0, 4, 0}, {0, 0, 2}, {1, 2, 3}));
    EXPECT_EQ(sphere->fSphere().mRadius, 4.f);
    EXPECT_EQ(sphere->fSphere().mCenter, tVec3f(1, 2, 3));
    // The support mapping is the sphere itself, not the sphere scaled again.
    tNewContact contact;
    // The sphere's top lies at y = 2 + 4 = 6. A probe centred at 6.5 with radius 0.4 reaches down
    // to 6.1 and misses, while radius 0.6 reaches 5.9 and sinks in by 0.1. Applying the scale a
    // second time would make both of them hit.
    EXPECT_FALSE(sphere->fContactWithSphere(Math::tSpheref(tVec3f(1, 6.5f, 3), 0.4f), contact));
    EXPECT_TRUE(sphere->fContactWithSphere(Math::tSpheref(tVec3f(1, 6.5f, 3), 0.6f), contact));
    EXPECT_NEAR(contact.mDepth, 0.1f, 1e-4f);
}

TEST_F(ShapeEntities, QueriesAnswerExactly)
{
    tSphereEntity* sphere = fAdd(new tSphereEntity(Math::tSpheref(tVec3f(0.f), 1.f), false));
    tBoxEntity* box = fAdd(new tBoxEntity(fCube(1.f), false));
    // Creation flags 0 leave the hull without a collision shape, and the other two entities are
    // made without physics as well, so the answers below come from the entities' own geometry.
    const std::vector<tShapeEntity*> hulls =
        fSpawnScene({{SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 0, Math::tMat3f::cIdentity, true}});
    tShapeEntity* hull = hulls[0];

    struct tRayCase
    {
        const char* mWhat;
        tShapeEntity* mEntity;
        tVec3f mStart;
        tVec3f mExtent;
        f32 mFraction;
        tVec3f mNormal;
    };
    // Fractions are parts of the extent. From the sphere's centre with extent 2 the surface at 1
    // gives 1 / 2 = 0.5; from x = -2 with extent 4 the box face at -1 gives 1 / 4 = 0.25. In the
    // edge case x = 0.95 is only 0.05 from the side face, inside the 0.1 tolerance, so the normal
    // is that of x although the ray comes down on the top. Misses expect 1e10 with the normal (0,
    // 1, 0).
    const tRayCase rays[] = {
        {"sphere from inside reports the exit", sphere, {0, 0, 0}, {2, 0, 0}, 0.5f, {1, 0, 0}},
        {"sphere from outside", sphere, {0, -3, 0}, {0, 4, 0}, 0.5f, {0, -1, 0}},
        {"box parallel to two face pairs", box, {-2, 0.5f, 0}, {4, 0, 0}, 0.25f, {-1, 0, 0}},
        {"box top hit near an edge takes the first axis within 0.1",
         box,
         {0.95f, 3, 0},
         {0, -4, 0},
         0.5f,
         {1, 0, 0}},
        {"box from inside reports the exit", box, {0, 0, 0}, {0, 2, 0}, 0.5f, {0, 1, 0}},
        {"box hit away from every face edge", box, {0.5f, 0.5f, 3}, {0, 0, -4}, 0.5f, {0, 0, 1}},
        {"sphere missed", sphere, {0, 2, -3}, {0, 0, 6}, 1e10f, {0, 1, 0}},
        {"box missed", box, {-3, 1.5f, 0}, {6, 0, 0}, 1e10f, {0, 1, 0}},
        {"box ends before it", box, {-3, 0, 0}, {1, 0, 0}, 1e10f, {0, 1, 0}},
    };
    for (const tRayCase& c : rays)
    {
        // A new record for each case keeps the result of one ray from showing up as the answer of
        // the next.
        tRayCastHit hit;
        c.mEntity->fRayCast(Math::tRayf(c.mStart, c.mStart + c.mExtent), hit);
        EXPECT_FLOAT_EQ(hit.mFraction, c.mFraction) << c.mWhat;
        EXPECT_EQ(hit.mNormal, c.mNormal) << c.mWhat;
    }
    tRayCastHit hullHit;
    hull->fRayCast(Math::tRayf(tVec3f(-3, 0, 0), tVec3f(3, 0, 0)), hullHit);
    // The ray runs 6 units from x = -3 and meets the hull at x = -1, so the fraction is 2 / 6.
    EXPECT_NEAR(hullHit.mFraction, 2.f / 6.f, 1e-3f);
    EXPECT_NEAR(hullHit.mNormal.x, -1.f, 1e-3f);

    struct tTestCase
    {
        const char* mWhat;
        bool mGot;
        bool mExpected;
    };
    // An eighth of a turn about y points an edge of the box along x, where it reaches sqrt(2),
    // about 1.414, from its centre. At 2.3 that edge lies at 0.886, inside the unit box and the
    // unit sphere; at 2.5 it lies at 1.086, outside both.
    Math::tMat3f turned(Math::tQuatf(Math::tAxisAngle<f32>(tVec3f(0, 1, 0), 0.78539816f)),
                        tVec3f(2.3f, 0, 0));
    const Math::tObbf near(Math::tAabbf(tVec3f(-1.f), tVec3f(1.f)), turned);
    turned.fSetTranslation(tVec3f(2.5f, 0, 0));
    const Math::tObbf far(Math::tAabbf(tVec3f(-1.f), tVec3f(1.f)), turned);
    // The queries run while this table is being filled, so their results are fixed before the loop
    // compares them. Near pairs lie just either side of contact: a cube with its nearest edge at
    // (0.8, 0.8) is 1.131 from the centre and misses the unit sphere, and one at (0.7, 0.7) is
    // 0.990 away and touches it. The sphere at (2, 2, 0) is 1.414 from the box's edge and reaches
    // it with radius 1.5.
    const tTestCase tests[] = {
        {"sphere holding both extreme corners of a box",
         box->fIntersectsSphere(Math::tSpheref(tVec3f(0.f), 2.f)), true},
        {"sphere beside a box", box->fIntersectsSphere(Math::tSpheref(tVec3f(3, 0, 0), 1.5f)), false},
        {"sphere reaching a box corner", box->fIntersectsSphere(Math::tSpheref(tVec3f(2, 2, 0), 1.5f)), true},
        {"turned box overlapping", box->fIntersectsObb(near), true},
        {"turned box separated on an edge axis", box->fIntersectsObb(far), false},
        {"box beside a box", box->fIntersectsBox(fCube(0.5f, tVec3f(0, 1.6f, 0))), false},
        {"box touching a box", box->fIntersectsBox(fCube(0.5f, tVec3f(0, 1.4f, 0))), true},
        {"sphere beside a box", sphere->fIntersectsBox(fCube(0.5f, tVec3f(1.3f, 1.3f, 0))), false},
        {"sphere reaching a box", sphere->fIntersectsBox(fCube(0.5f, tVec3f(1.2f, 1.2f, 0))), true},
        {"sphere reaching a turned box's corner", sphere->fIntersectsObb(near), true},
        {"sphere beside a turned box", sphere->fIntersectsObb(far), false},
        {"two spheres", sphere->fIntersectsSphere(Math::tSpheref(tVec3f(0, 0, 1.9f), 1.f)), true},
        {"box point in 2D ignores height", box->fContainsPoint2D(tVec3f(0.5f, 50, -0.5f)), true},
        {"box point in 3D", box->fContainsPoint(tVec3f(0.5f, 50, -0.5f)), false},
        {"sphere point in 2D", sphere->fContainsPoint2D(tVec3f(0.7f, 9, 0.7f)), true},
        {"hull holds a point", hull->fContainsPoint(tVec3f(0.5f, 0.5f, 0.5f)), true},
        {"hull lacks a point", hull->fContainsPoint(tVec3f(2, 0, 0)), false},
        {"hull meets a sphere", hull->fIntersectsSphere(Math::tSpheref(tVec3f(2, 0, 0), 1.5f)), true},
        {"hull misses a sphere", hull->fIntersectsSphere(Math::tSpheref(tVec3f(2, 0, 0), 0.5f)), false},
        {"hull meets a box entity", hull->fTestEntity(*box), true},
        {"sphere meets the hull", sphere->fTestEntity(*hull), true},
        {"hull never in 2D", hull->fContainsPoint2D(tVec3f(0.f)), false},
    };
    for (const tTestCase& c : tests)
    {
        EXPECT_EQ(c.mGot, c.mExpected) << c.mWhat;
    }
    // Each coordinate is limited to the box by itself: 3 becomes 1, 0.5 stays, -4 becomes -1.
    EXPECT_EQ(box->fClosestPoint(tVec3f(3, 0.5f, -4)), tVec3f(1, 0.5f, -1));
    // A point inside the sphere is its own closest point; only one outside is drawn back to the
    // surface, as the next check shows.
    EXPECT_EQ(sphere->fClosestPoint(tVec3f(0, 0, 0)), tVec3f(0, 0, 0));
    EXPECT_EQ(sphere->fClosestPoint(tVec3f(0, 3, 0)), tVec3f(0, 1, 0));
    tNewContact contact;
    ASSERT_TRUE(box->fContactWithSphere(Math::tSpheref(tVec3f(0, 1.5f, 0), 1.f), contact));
    // The normal points from the sphere into the box.
    EXPECT_NEAR(contact.mNormal.y, -1.f, 1e-4f);
    // The probe reaches down to 1.5 - 1 = 0.5 and the box's top is at 1, hence a depth of 0.5.
    EXPECT_NEAR(contact.mDepth, 0.5f, 1e-4f);

    // Disabled entities answer false and leave the hit record and the contact alone.
    for (tShapeEntity* entity : {static_cast<tShapeEntity*>(sphere), static_cast<tShapeEntity*>(box), hull})
    {
        entity->fSetEnabled(false);
        tRayCastHit hit;
        // The preset fraction 7, and the depth 9 further down, make a write visible that a default
        // record might hide.
        hit.mFraction = 7.f;
        entity->fRayCast(Math::tRayf(tVec3f(-3, 0, 0), tVec3f(3, 0, 0)), hit);
        EXPECT_EQ(hit.mFraction, 7.f);
        EXPECT_FALSE(entity->fContainsPoint(tVec3f(0.f)));
        EXPECT_FALSE(entity->fIntersectsSphere(Math::tSpheref(tVec3f(0.f), 3.f)));
        EXPECT_FALSE(entity->fIntersectsBox(fCube(3.f)));
        tNewContact untouched;
        untouched.mDepth = 9.f;
        EXPECT_FALSE(entity->fContactWithSphere(Math::tSpheref(tVec3f(0.f), 1.f), untouched));
        EXPECT_EQ(untouched.mDepth, 9.f);
        tGrowableArray<Math::tTrianglef> triangles;
        entity->fCollectTriangles(triangles);
        EXPECT_EQ(triangles.fCount(), 0u);
    }
}

TEST_F(ShapeEntities, ObstaclesFollowTheEnumValueAndTheEnabledFlag)
{
    // Names the enum id to watch, 78, and its two values that place an obstacle, 1 and 2. The
    // setting is static and so outlives this test's entities.
    tShapeEntity::fSetObstacleEnum(78, 1, 2);
    tNavObstacleManager& manager = tNavObstacleManager::fInstance();
    struct tCase
    {
        s32 mValue;
        u32 mAdds;
        u32 mRemoves;
    };
    // Enabled, disabled, enabled again: a blocking or marking value adds twice and removes once;
    // another value removes only while disabled; no value does nothing.
    const tCase cases[] = {{1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {-1, 0, 0}};
    for (const tCase& c : cases)
    {
        tBoxEntity* box = fAdd(new tBoxEntity(fCube(1.f), true));
        // A value of -1 here stands for leaving the enum unset. Otherwise it is set on the root
        // rather than on the box, and the box has to respond to it from there.
        if (c.mValue != -1)
        {
            fRoot().fSetEnumValue(78, c.mValue);
        }
        // The manager is a single shared instance whose counts go on growing from case to case, so
        // only the differences are compared.
        const u32 adds = manager.fAddCount();
        const u32 removes = manager.fRemoveCount();
        box->fSetEnabled(true);
        box->fSetEnabled(false);
        box->fSetEnabled(true);
        EXPECT_EQ(manager.fAddCount() - adds, c.mAdds) << c.mValue;
        EXPECT_EQ(manager.fRemoveCount() - removes, c.mRemoves) << c.mValue;
        // No navigation mesh: nothing took the obstacle.
        EXPECT_EQ(box->fObstacle()[0], 0u);
        // The last case needs a root without the value, so each round takes its own away again.
        fRoot().fRemoveEnumValue(78);
    }
    // Puts -1 in place of the enum id so that later tests do not run with 78 still being watched.
    tShapeEntity::fSetObstacleEnum(-1, 1, 2);
}

TEST(ShapeEntityDefImage, CorruptImagesAreRefused)
{
    struct tCase
    {
        const char* mWhat;
        // A plain function pointer, so only lambdas without captures fit. Offsets into the image
        // therefore arrive as arguments.
        void (*mCorrupt)(std::vector<u8>& bytes, const ShapeTest::tSceneImage& image);
        lip::tLoadResult mExpected;
    };
    // memcpy writes the word at a byte offset without needing the address to be aligned for a u32.
    const auto fWord = [](std::vector<u8>& bytes, u32 offset, u32 value)
    { std::memcpy(bytes.data() + offset, &value, 4); };
    // A static local can be used inside the lambdas below without being captured, which keeps them
    // convertible to function pointers.
    static decltype(fWord) sWord = fWord;
    const u32 hullField = offsetof(lip::tShapeEntityDef, mHull);
    const u32 setsField = offsetof(lip::tShapeEntityDef, mPotentialVisibility);
    (void)hullField;
    (void)setsField;
    // Each case breaks one rule and expects the result that names it. The pointers written here
    // are the top bit plus the target's image offset plus 4, so a target at 0x100 is stored as
    // 0x80000104.
    const tCase cases[] = {
        {"hull past the block",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         { sWord(bytes, image.mDefs[0] + offsetof(lip::tShapeEntityDef, mHull), 0x80000000u | 0x00FFFFF0u); },
         lip::tLoadResult::cOutOfBounds},
        {"misaligned hull",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         {
             // The extra 2 keeps the target inside the image but takes it off the 4-byte boundary,
             // so the alignment check is the one that answers, not the bounds check.
             sWord(bytes, image.mDefs[0] + offsetof(lip::tShapeEntityDef, mHull),
                   0x80000000u | (image.mHulls[0] + 4 + 2));
         },
         lip::tLoadResult::cMisaligned},
        {"corner count past the block",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         { sWord(bytes, image.mHulls[0] + offsetof(lip::tConvexHull, mVerts) + 4, 0x10000000u); },
         lip::tLoadResult::cOutOfBounds},
        {"definition of an unknown class",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         { sWord(bytes, image.mDefs[0], 0x12345678u); },
         lip::tLoadResult::cBadClassId},
        {"hull pointer at its own field",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         {
             // The pointer leads to the field that holds it, an address that is in bounds and
             // aligned, so it takes a separate check to refuse it.
             const u32 field = image.mDefs[0] + offsetof(lip::tShapeEntityDef, mHull);
             sWord(bytes, field, 0x80000000u | (field + 4));
         },
         lip::tLoadResult::cSelfPointer},
        {"one hull owned twice",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         {
             // Copies the first definition's stored pointer into the second. Each is valid alone;
             // the refusal comes from reaching the same hull by two paths.
             u32 first = 0;
             std::memcpy(&first, bytes.data() + image.mDefs[0] + offsetof(lip::tShapeEntityDef, mHull), 4);
             sWord(bytes, image.mDefs[1] + offsetof(lip::tShapeEntityDef, mHull), first);
         },
         lip::tLoadResult::cWalkedTwice},
        {"visibility list without storage",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         { sWord(bytes, image.mDefs[0] + offsetof(lip::tShapeEntityDef, mPotentialVisibility), 0u); },
         lip::tLoadResult::cNullRun},
        {"a run-time slot holding a value",
         [](std::vector<u8>& bytes, const ShapeTest::tSceneImage& image)
         {
             // The offsets add up through the nested structures to a slot that is filled at run
             // time and must be zero in the stored image.
             sWord(bytes,
                   image.mDefs[0] + offsetof(lip::tEntityDef, mProperties) +
                       offsetof(lip::tEntityDefProperties, mCreationFlags) +
                       offsetof(lip::tEntityCreationFlags, mVisibilitySet) +
                       offsetof(lip::tEntityCreationVisibilitySets, mVisibilitySet),
                   5u);
         },
         lip::tLoadResult::cNonZeroSlot},
    };
    // Two hull definitions are needed for the case of a hull with two owners. The two set names
    // give the visibility list a count above zero, so clearing its pointer leaves entries without
    // storage.
    const std::vector<tDefSpec> specs = {
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, true, false, {"a", "b"}},
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, true}};
    const ShapeTest::tSceneImage image = ShapeTest::fShapeSceneImage(specs);
    {
        // The undamaged image has to load first; otherwise the refusals below could have a cause
        // other than the damage.
        lip::OwnedImage owned(image.mBytes);
        tPinList pins;
        ASSERT_EQ(fLoadInPlaceFile(owned.fData(), owned.fSize(), lip::cSceneGraphFileType, pins),
                  lip::tLoadResult::cOk);
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(owned.fData());
        const lip::tShapeEntityDef* def = fAsShapeEntityDef(*scene.mObjects[0].get());
        ASSERT_NE(def, nullptr);
        ASSERT_EQ(def->mPotentialVisibility.fCount(), 2u);
        EXPECT_EQ(def->mPotentialVisibility[0].mSetName.get()->fStringId(), tStringPtr("a").fId());
        EXPECT_EQ(def->mPotentialVisibility[1].mInvert, 1u);
        EXPECT_EQ(def->mHull.get()->mVerts.fCount(), 8u);
        // The pins gathered by the load are handed back here, while the image's bytes still exist.
        fUnloadInPlaceFile(const_cast<lip::tSceneGraphFile&>(scene).base, pins);
    }
    for (const tCase& c : cases)
    {
        // Every case damages its own copy, so no damage carries over and the expected result
        // belongs to one change.
        std::vector<u8> bytes = image.mBytes;
        c.mCorrupt(bytes, image);
        lip::OwnedImage owned(bytes);
        tPinList pins;
        EXPECT_EQ(fLoadInPlaceFile(owned.fData(), owned.fSize(), lip::cSceneGraphFileType, pins), c.mExpected)
            << c.mWhat;
        // A refused load must give up what it pinned on the way, as no unload follows it.
        EXPECT_EQ(pins.fCount(), 0u) << c.mWhat;
    }
}

TEST_F(ShapeEntities, MutatedImagesAreRefusedOrSpawnSafely)
{
    const std::vector<tDefSpec> specs = {
        {SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, true, false, {"a"}},
        {SHAPE_ENTITY_CAPSULE, 0x0001, 2, fColumns({1, 0, 0}, {0, 2, 0}, {0, 0, 1})},
        {SHAPE_ENTITY_SPHERE}};
    const ShapeTest::tSceneImage image = ShapeTest::fShapeSceneImage(specs);
    // The fixed seed repeats the same 300 mutations on every run, so a failing round can be
    // reproduced.
    tRandom random(0x5714AB93u);
    u32 loaded = 0;
    for (u32 round = 0; round < 300; ++round)
    {
        std::vector<u8> bytes = image.mBytes;
        // Rewrites one to four bytes. A byte may be picked twice or get the value it already had,
        // so a round can also leave the image as it was.
        const u32 flips = 1 + random.fNext() % 4;
        for (u32 i = 0; i < flips; ++i)
        {
            bytes[random.fNext() % bytes.size()] = static_cast<u8>(random.fNext());
        }
        lip::OwnedImage owned(bytes);
        tPinList pins;
        if (fLoadInPlaceFile(owned.fData(), owned.fSize(), lip::cSceneGraphFileType, pins) !=
            lip::tLoadResult::cOk)
        {
            // Refusal is an accepted outcome here, and there is nothing to spawn or unload after
            // it.
            continue;
        }
        ++loaded;
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(owned.fData());
        const tSpawnContext context;
        for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
        {
            fSpawn(*scene.mObjects[i].get(), tSpawnRequest{&fRoot(), &context, nullptr});
        }
        // One frame runs with the new entities in the scene before they are queried.
        mSceneGraph->fTick(1.f / 30.f);
        fRoot().fForEachChild(
            [](tEntity& child)
            {
                // The root's children are visited as plain entities, and those that are not shapes
                // are passed over.
                if (tShapeEntity* shape = fLogicCast<tShapeEntity>(&child))
                {
                    tRayCastHit hit;
                    shape->fRayCast(Math::tRayf(tVec3f(-5, 0.1f, 0.2f), tVec3f(5, 0.1f, 0.2f)), hit);
                    // The answers are not checked, since damaged values make them unpredictable;
                    // what counts is that the calls return.
                    shape->fContainsPoint(tVec3f(0.f));
                }
            });
        // The order matters: the entities were made from definitions inside this image, so the
        // scene is cleared and ticked once before the image is unloaded and its bytes go at the
        // end of the round.
        mSceneGraph->fClear();
        mSceneGraph->fTick(1.f / 30.f);
        fUnloadInPlaceFile(const_cast<lip::tSceneGraphFile&>(scene).base, pins);
    }
    // If every round were refused, the spawning half of the loop would never have run and the test
    // would pass without proving it.
    EXPECT_GT(loaded, 0u);
}

// Records what it is told to draw: triangles and colours in parallel vectors, so index i belongs
// to the same call in both, and boxes merely as a count.
class tRecordedTriangles final : public tDebugDraw
{
public:
    void fAddTriangle(const Math::tTrianglef& triangle, const Math::tVec4f& colour) override
    {
        mTriangles.push_back(triangle);
        mColours.push_back(colour);
    }
    void fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f&) override { ++mBoxes; }
    std::vector<Math::tTrianglef> mTriangles;
    std::vector<Math::tVec4f> mColours;
    u32 mBoxes = 0;
};

// A tetrahedron's four faces, each through a matrix that doubles every axis and moves by
// (10, 0, 0).
TEST(ConvexHullDebugDrawing, FacesAreDrawnThroughTheMatrix)
{
    const tVec3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each face is three indices into corners; the expected triangles below are looked up through
    // the same table.
    const u16 faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    lip::ImageWriter writer;
    const u32 record = writer.fRoot<lip::tConvexHull>();
    const u32 verts = writer.fArray<tVec3f>(record + offsetof(lip::tConvexHull, mVerts), 4);
    for (u32 i = 0; i < 4; ++i)
    {
        // A corner takes 12 bytes, three floats of 4.
        writer.fWrite(verts + i * 12, corners[i]);
    }
    const u32 faceRun =
        writer.fArray<lip::tConvexHull::tFace>(record + offsetof(lip::tConvexHull, mFaces), 4);
    for (u32 f = 0; f < 4; ++f)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            // A face takes 6 bytes, three u16 indices, so corner 1 of face 2 lies at 2 * 6 + 1 * 2
            // = 14 from the start of the run.
            writer.fWrite<u16>(faceRun + f * 6 + k * 2, faces[f][k]);
        }
    }
    lip::OwnedImage image = writer.fFinishImage();
    tPinList pins;
    // The fix-up must succeed before the bytes are read as a tConvexHull, because until then its
    // arrays hold stored offsets and not usable pointers.
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(),
                                         Rtti::fDescriptorOf<lip::tConvexHull>(), pins),
              lip::tLoadResult::cOk);
    const auto& hull = *reinterpret_cast<const lip::tConvexHull*>(image.fData());

    const Math::tMat3f matrix = fColumns({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {10, 0, 0});
    // The corners worked out by hand: (1, 0, 0) doubles to (2, 0, 0) and moves to (12, 0, 0).
    const tVec3f placed[4] = {{10, 0, 0}, {12, 0, 0}, {10, 2, 0}, {10, 0, 2}};
    const Math::tVec4f colour(0.5f, 1, 0, 1);
    tRecordedTriangles drawn;
    drawn.fAddConvexHull(hull, matrix, colour);
    ASSERT_EQ(drawn.mTriangles.size(), 4u);
    for (u32 f = 0; f < 4; ++f)
    {
        // The three corners are compared in order, so a face drawn with its winding reversed fails
        // too.
        EXPECT_EQ(drawn.mTriangles[f].mA, placed[faces[f][0]]) << f;
        EXPECT_EQ(drawn.mTriangles[f].mB, placed[faces[f][1]]) << f;
        EXPECT_EQ(drawn.mTriangles[f].mC, placed[faces[f][2]]) << f;
        EXPECT_EQ(drawn.mColours[f], colour);
    }
    EXPECT_EQ(drawn.mBoxes, 0u);
}

// The hull entity draws its hull's faces, not its box: the test hull has corners and no faces,
// so nothing is drawn.
TEST_F(ShapeEntities, AHullWithoutFacesDrawsNothing)
{
    const std::vector<tShapeEntity*> made =
        fSpawnScene({{SHAPE_ENTITY_CONVEX_HULL, 0xFFFF, 2, Math::tMat3f::cIdentity, true}});
    ASSERT_EQ(made.size(), 1u);
    tRecordedTriangles drawn;
    // The instance points to a local object. It is set back to null before any check, so it cannot
    // be left pointing at the recorder once the test returns.
    tDebugDraw::fSetInstance(&drawn);
    made[0]->fDebugDraw(Math::tVec4f(1, 0, 0, 1), false);
    tDebugDraw::fSetInstance(nullptr);
    EXPECT_TRUE(drawn.mTriangles.empty());
    // Counting boxes as well rules out that the entity drew its box in place of the missing faces.
    EXPECT_EQ(drawn.mBoxes, 0u);
}
} // namespace
} // namespace Ekr
