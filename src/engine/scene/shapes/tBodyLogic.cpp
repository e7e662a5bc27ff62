/*
 * Gathers collision shapes for a body from an entity's subtree, and lets a body drive an entity.
 * Once spawned, the logic sits in the move list and copies a rigid body's transform to its owner
 * on each pass; on deletion it removes the body from its world. Other code reaches the body
 * through the logic's physical object, which points to the same body the logic holds.
 */
#include "engine/scene/shapes/tBodyLogic.hpp"

#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/scene/shapes/tHeightFieldMesh.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace
{
void fAddEntityShape(tBody& body, tEntity& entity, const Math::tMat3f& toSpace)
{
    tRefCounterPtr<tCollisionShape> shape;
    if (const tShapeEntity* shapeEntity = fLogicCast<tShapeEntity>(&entity))
    {
        shape = tShapeEntity::fMakeCollisionShape(*shapeEntity, toSpace);
    }
    else if (fLogicCast<tHeightFieldMesh>(&entity) != nullptr)
    {
        shape = tHeightFieldMesh::fMakeCollisionShape(entity);
    }
    if (shape)
    {
        body.fAddShape(shape.fGetRawPtr());
    }
}

// A node's children all first, then each child's subtree the same way.
void fAddChildShapes(tBody& body, tEntity& entity, const Math::tMat3f& toSpace)
{
    // With children A and B, and C below A, the shapes are added in the order A, B, C.
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fAddEntityShape(body, *entity.fChild(i), toSpace);
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fAddChildShapes(body, *entity.fChild(i), toSpace);
    }
}
} // namespace

const tLogicClassToken tBodyLogic::cClassToken{"tBodyLogic"};
const tPhysicalClassToken tBodyLogic::tBodyPhysical::cClassToken{"tBodyLogic::tBodyPhysical"};

tBodyLogic::tBodyLogic(tBody* body) : mBody(body)
{
    // A plain pointer is enough here, since mBody holds the reference for as long as this logic
    // lives.
    mPhysical.mBody = body;
}

tBodyLogic::~tBodyLogic() = default;

tLogic* tBodyLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tBodyLogic::fOnSpawn()
{
    fOnPause(0);
}

void tBodyLogic::fOnDelete()
{
    // The body may already be out of its world, and then there is nothing to remove.
    if (mBody && mBody->fWorld() != nullptr)
    {
        mBody->fWorld()->fRemove(mBody.fGetRawPtr());
    }
    tLogic::fOnDelete();
}

void tBodyLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListMoveST, pauseMask != 0);
}

void tBodyLogic::fMoveST(f32)
{
    if (mBody && mBody->fKind() == tPhysicsObject::cKindRigidBody && fOwnerEntity() != nullptr)
    {
        fOwnerEntity()->fMoveToXForm(mBody->fTransform());
    }
}

void tBodyLogic::fAddShapesFromEntity(tBody& body, tEntity& entity)
{
    // Taken once from the top entity, so that shape entities deeper down also give shapes relative
    // to it and not to their own parents.
    const Math::tMat3f toSpace = entity.fWorldToObject();
    fAddEntityShape(body, entity, toSpace);
    fAddChildShapes(body, entity, toSpace);
}

void tBodyLogic::fAttachBodyLogic(tBody* body, tEntity& entity)
{
    entity.fAcquireLogic(new tBodyLogic(body));
}

tBody* tBodyLogic::fBodyOf(tLogic* logic)
{
    // A null logic and a physical object of another class both give null.
    tBodyPhysical* physical = logic != nullptr ? fPhysicalCast<tBodyPhysical>(logic->fPhysical()) : nullptr;
    return physical != nullptr ? physical->fBody() : nullptr;
}
} // namespace Ekr
