/*
 * Tests mesh and height-field entities from three sides: the triangles they return, the collision
 * shapes made over them, and boxes that fall onto those shapes in a running physics world.
 */
#include "engine/scene/shapes/tMeshEntity.hpp"

#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/bodies/tTestSpace_test.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tHeightFieldMesh.hpp"
#include "engine/scene/shapes/tShapeTestScene_test.hpp"

namespace Ekr
{
namespace
{
using Math::tTrianglef;
using Math::tVec3f;

class MeshEntities : public ShapeTest::tShapeScene
{
protected:
    tRigidBody* fDropBox(const tVec3f& at)
    {
        tRefCounterPtr<tRigidBody> body(new tRigidBody());
        body->fAddShape(PhysicsTest::fNewBox(tVec3f(0.5f)));
        body->fSetMassFromShapes(1.f, 1.f);
        body->fTeleport(PhysicsTest::fPlacedAt(at));
        fWorld().fAdd(body.fGetRawPtr());
        // The local reference ends here, so the raw pointer handed back relies on the world
        // keeping the body.
        return body.fGetRawPtr();
    }
};

TEST_F(MeshEntities, TrianglesComeBackInWorldSpaceForTheBoxAsked)
{
    tGrowableArray<tTrianglef> triangles;
    triangles.fPushBack(tTrianglef(tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 0, 0)));
    triangles.fPushBack(tTrianglef(tVec3f(5, 0, 5), tVec3f(5, 0, 6), tVec3f(6, 0, 5)));
    auto* mesh = fAdd(new tMeshEntity(std::move(triangles)));
    mesh->fMoveTo(tVec3f(10, 2, 0));
    tGrowableArray<tTrianglef> found;
    // After the move the first triangle spans x from 10 to 11 at y = 2 and the second starts at x
    // = 15, so the box reaches only the first.
    mesh->fTrianglesInBox(Math::tAabbf(tVec3f(9.5f, 1.5f, -0.5f), tVec3f(10.5f, 2.5f, 0.5f)), found);
    ASSERT_EQ(found.fCount(), 1u);
    // (1, 0, 0) moved by (10, 2, 0). This corner lies outside the box asked for, which shows that
    // triangles come back whole and not clipped.
    EXPECT_EQ(found[0].mC, tVec3f(11, 2, 0));
    // The source box covers both triangles: the largest x and z, 6 and 6, come from the second
    // one, then the move is added.
    EXPECT_EQ(mesh->fTriangleSourceBox().mMax, tVec3f(16, 2, 6));
}

TEST_F(MeshEntities, ShapesAreMadeOnlyOverTheirOwnClass)
{
    tGrowableArray<tTrianglef> triangles;
    triangles.fPushBack(tTrianglef(tVec3f(0, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 0, 0)));
    tRefCounterPtr<tMeshEntity> mesh(new tMeshEntity(std::move(triangles)));
    // With no heights given, all four corners of the single cell count as 0, which still yields
    // two triangles.
    tRefCounterPtr<tHeightFieldMesh> field(new tHeightFieldMesh(1, 1, 1.f, {}));
    tRefCounterPtr<tBoxEntity> box(new tBoxEntity(Math::tAabbf(tVec3f(-1.f), tVec3f(1.f)), false));
    EXPECT_EQ(tMeshEntity::fMakeCollisionShape(*mesh)->fKind(), tCollisionShape::cShapeMesh);
    EXPECT_EQ(tHeightFieldMesh::fMakeCollisionShape(*field)->fKind(), tCollisionShape::cShapeHeightField);
    // Both classes derive from tTriangleListEntity, but the cast looks for the exact class asked,
    // so a sibling gives null.
    EXPECT_FALSE(tMeshEntity::fMakeCollisionShape(*field));
    EXPECT_FALSE(tMeshEntity::fMakeCollisionShape(*box));
    EXPECT_FALSE(tHeightFieldMesh::fMakeCollisionShape(*mesh));
    // The shape keeps its entity alive.
    const s32 before = mesh->fRefCount();
    {
        const tRefCounterPtr<tCollisionShape> shape = tMeshEntity::fMakeCollisionShape(*mesh);
        EXPECT_EQ(mesh->fRefCount(), before + 1);
    }
    EXPECT_EQ(mesh->fRefCount(), before);
}

TEST_F(MeshEntities, BoxesDroppedOnAMeshAndAHeightFieldComeToRest)
{
    tGrowableArray<tTrianglef> square;
    square.fPushBack(tTrianglef(tVec3f(-10, 0, -10), tVec3f(-10, 0, 10), tVec3f(10, 0, 10)));
    square.fPushBack(tTrianglef(tVec3f(-10, 0, -10), tVec3f(10, 0, 10), tVec3f(10, 0, -10)));
    auto* mesh = fAdd(new tMeshEntity(std::move(square)));
    // A field of 8 x 8 cells of 2.5, level at height 0, placed 30 to the side and 1 up.
    auto* field = fAdd(new tHeightFieldMesh(8, 8, 2.5f, std::vector<f32>(81, 0.f)));
    // The field starts at its own corner and is 8 * 2.5 = 20 wide, so it now covers x from 20 to
    // 40 and z from -10 to 10, with its middle at x = 30, right under the second box.
    field->fMoveTo(tVec3f(20, 1, -10));
    fWorld().fWorldBody()->fAddShape(tMeshEntity::fMakeCollisionShape(*mesh).fGetRawPtr());
    fWorld().fWorldBody()->fAddShape(tHeightFieldMesh::fMakeCollisionShape(*field).fGetRawPtr());
    tRigidBody* onMesh = fDropBox(tVec3f(0, 2, 0));
    tRigidBody* onField = fDropBox(tVec3f(30, 3, 0));
    for (u32 i = 0; i < 120; ++i)
    {
        fWorld().fUpdate(tPhysicsWorld::cStep);
    }
    // A box at rest has its centre half its height, 0.5, above the ground: 0.5 on the mesh at
    // height 0 and 1.5 on the field at height 1. Both boxes fall 1.5 to get there.
    EXPECT_NEAR(onMesh->fTransform().fTranslation().y, 0.5f, 0.1f);
    EXPECT_NEAR(onField->fTransform().fTranslation().y, 1.5f, 0.1f);
    EXPECT_NEAR(onMesh->fLinearVelocity().y, 0.f, 0.05f);
    EXPECT_NEAR(onField->fLinearVelocity().y, 0.f, 0.05f);
}
} // namespace
} // namespace Ekr
