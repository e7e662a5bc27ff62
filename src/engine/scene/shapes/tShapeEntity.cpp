#include "engine/scene/shapes/tShapeEntity.hpp"

#include "engine/physics/bodies/BodyDevVars.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/hull/tHullVertices.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"
#include "engine/physics/support/tStackSupportMapping.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
const Math::tAabbf cUnitCube(Math::tVec3f(-1.f, -1.f, -1.f), Math::tVec3f(1.f, 1.f, 1.f));

std::atomic<s32> gObstacleEnumType{-1};
std::atomic<s32> gObstacleBlockValue{1};
std::atomic<s32> gObstacleMarkValue{2};

tStaticBody* fWorldBodyOf(const tSceneGraph* sceneGraph)
{
    auto* space = sceneGraph != nullptr ? dynamic_cast<tPhysicsSpace*>(sceneGraph->fPhysicsWorld()) : nullptr;
    return space != nullptr ? space->fWorldBody() : nullptr;
}

f32 fColumnLength(const Math::tMat3f& m, int column)
{
    return m.fColumn(column).fLength();
}

// The axis of a cylinder or capsule: the second column, or up when it vanishes.
Math::tVec3f fUpAxisOf(const Math::tMat3f& m)
{
    const Math::tVec3f column = m.fColumn(1);
    const f32 length = column.fLength();
    return length > 0.000001f ? column / length : Math::tVec3f(0.f, 1.f, 0.f);
}

Math::tCylinderf fCylinderOf(const Math::tMat3f& w)
{
    return Math::tCylinderf(w.fTranslation(), fUpAxisOf(w), fColumnLength(w, 1),
                            Math::fMin(fColumnLength(w, 0), fColumnLength(w, 2)));
}

Math::tCapsulef fCapsuleOf(const Math::tMat3f& w)
{
    const f32 radius = Math::fMin(Math::fMin(fColumnLength(w, 0), fColumnLength(w, 1)), fColumnLength(w, 2));
    return Math::tCapsulef(w.fTranslation(), fUpAxisOf(w), Math::fMax(fColumnLength(w, 1) - radius, 0.f),
                           radius);
}

const lip::tConvexHull* fHullOf(const tShapeEntity& entity)
{
    const lip::tShapeEntityDef* def = entity.fDefinition();
    const lip::tConvexHull* hull = def != nullptr ? def->mHull.get() : nullptr;
    return hull != nullptr && hull->mVerts.fCount() != 0 ? hull : nullptr;
}
} // namespace

const tLogicClassToken tShapeEntity::cClassToken{"tShapeEntity"};

tShapeEntity::tShapeEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox,
                           const Math::tMat3f& matrix, bool makePhysicsShape, tResource* image)
    : tSpatialEntity(objectBox, def.mStateMask), mDef(&def), mShapeType(def.mShapeType),
      mEnabled((def.mStateMask & 1) != 0), mMakePhysicsShape(makePhysicsShape)
{
    mSpawnData.mDefinition = &def.base;
    mSpawnData.mImage = tResourcePtr(image);
    fMoveToXForm(matrix);
}

tShapeEntity::tShapeEntity(const Math::tAabbf& box, u32 shapeType, bool makePhysicsShape)
    : tSpatialEntity(cUnitCube, 0xFFFF), mShapeType(shapeType), mMakePhysicsShape(makePhysicsShape)
{
    Math::tMat3f matrix(box.fComputeDiagonal() * 0.5f);
    matrix.fSetTranslation(box.fComputeCenter());
    fMoveToXForm(matrix);
}

tShapeEntity::~tShapeEntity()
{
    if (mObstacle[0] != 0)
    {
        tNavObstacleManager::fInstance().fRemove(mObstacle);
    }
}

tLogic* tShapeEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void tShapeEntity::fOnSpawn()
{
    if (mMakePhysicsShape)
    {
        fCreatePhysicsShape();
    }
    tSceneVisibilitySets* sets = fSceneGraph() != nullptr ? fSceneGraph()->fVisibilitySets() : nullptr;
    if (mDef != nullptr && sets != nullptr)
    {
        for (u32 i = 0; i < mDef->mPotentialVisibility.fCount(); ++i)
        {
            const lip::tShapeEntityDef::tPVSInformation& entry = mDef->mPotentialVisibility[i];
            const lip::tLoadInPlaceStringPtr* name = entry.mSetName.get();
            if (name != nullptr && name->fStringId() != 0)
            {
                sets->fAddCondition(*this, *this, tStringPtr(tStringPtr::fShareId(name->fStringId())),
                                    entry.mInvert != 0);
            }
        }
    }
    tSpatialEntity::fOnSpawn();
}

void tShapeEntity::fOnDelete()
{
    if (mPhysicsShape)
    {
        mPhysicsShape->fSetUserObject(nullptr);
        tBody::fRemoveFromOwner(mPhysicsShape.fGetRawPtr());
    }
    tSpatialEntity::fOnDelete();
}

const tProxySpawnData* tShapeEntity::fProxySpawnData() const
{
    return mSpawnData.mDefinition != nullptr ? &mSpawnData : nullptr;
}

tAnimatable* tShapeEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    if (mDef != nullptr)
    {
        mDef->base.mProperties.fAttachToBone(*this, skeleton);
    }
    return tSpatialEntity::fBindToSkeleton(skeleton);
}

void tShapeEntity::fStateMaskEnable(s32 state)
{
    fSetEnabled(fIsStateBitSet(static_cast<u32>(state)));
}

bool tShapeEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    return fBaseIntersectsSphere(sphere);
}

bool tShapeEntity::fIntersectsObb(const Math::tObbf& box) const
{
    return fBaseIntersectsObb(box);
}

bool tShapeEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    return fBaseIntersectsBox(box);
}

bool tShapeEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    return mEnabled && tSpatialEntity::fIntersectsFrustum(planes);
}

bool tShapeEntity::fBaseIntersectsSphere(const Math::tSpheref& sphere) const
{
    return mEnabled && tSpatialEntity::fIntersectsSphere(sphere);
}

bool tShapeEntity::fBaseIntersectsObb(const Math::tObbf& box) const
{
    return mEnabled && tSpatialEntity::fIntersectsObb(box);
}

bool tShapeEntity::fBaseIntersectsBox(const Math::tAabbf& box) const
{
    return mEnabled && tSpatialEntity::fIntersectsBox(box);
}

void tShapeEntity::fSetEnabled(bool on)
{
    mEnabled = on;
    tCollisionShape* shape = mPhysicsShape.fGetRawPtr();
    if (shape == nullptr)
    {
        return;
    }
    if (!on)
    {
        tBody::fRemoveFromOwner(shape);
    }
    else if (shape->fOwner() == nullptr)
    {
        if (tStaticBody* body = fWorldBodyOf(fSceneGraph()))
        {
            body->fAddShape(shape);
        }
    }
}

bool tShapeEntity::fContact(tSupportMapping& mapping, tNewContact& out) const
{
    if (!mEnabled || !mSupport)
    {
        return false;
    }
    tGjkQuery query(mSupport.fGetRawPtr(), &mapping);
    query.fCompute();
    out = query.fGetContact();
    // With a margin on either side, the inflated shapes may meet while the cores stay apart.
    return query.fOverlap() || out.mDepth > 0.f;
}

bool tShapeEntity::fContactWithBox(const Math::tObbf& box, tNewContact& out) const
{
    if (!mEnabled)
    {
        return false;
    }
    tStackSupportMapping<tObbSupportMapping> mapping(box, 0.f);
    return fContact(mapping, out);
}

bool tShapeEntity::fContactWithSphere(const Math::tSpheref& sphere, tNewContact& out) const
{
    if (!mEnabled)
    {
        return false;
    }
    // The centre with the radius as margin, as the sphere collision shape is queried: a sphere
    // core has no corners from which an overlap of the cores could take its depth and normal.
    tStackSupportMapping<tPointSupportMapping> mapping(sphere.mCenter, sphere.mRadius);
    return fContact(mapping, out);
}

void tShapeEntity::fCreatePhysicsShape()
{
    if (mPhysicsShape)
    {
        tBody::fRemoveFromOwner(mPhysicsShape.fGetRawPtr());
        mPhysicsShape->fSetUserObject(nullptr);
        mPhysicsShape.fRelease();
    }
    mPhysicsShape = fMakeCollisionShape(*this, Math::tMat3f::cIdentity);
    if (mPhysicsShape)
    {
        mPhysicsShape->fSetUserObject(this);
    }
    fSetEnabled(mEnabled);
}

void tShapeEntity::fUpdatePhysicsShape()
{
    tCollisionShape* shape = mPhysicsShape.fGetRawPtr();
    if (shape == nullptr)
    {
        return;
    }
    fUpdateCollisionShape(*shape, *this, Math::tMat3f::cIdentity);
    tBody* owner = shape->fOwner();
    if (mEnabled && owner != nullptr && owner->fWorld() != nullptr && shape->fProxy() != nullptr)
    {
        owner->fWorld()->fBroadPhase().fUpdateBox(shape->fProxy(), shape->fWorldBox());
    }
}

tRefCounterPtr<tCollisionShape> tShapeEntity::fMakeCollisionShape(const tShapeEntity& entity,
                                                                  const Math::tMat3f& m)
{
    auto* self = const_cast<tShapeEntity*>(&entity);
    const Math::tMat3f& w = entity.fGetMatrix();
    switch (entity.mShapeType)
    {
        case SHAPE_ENTITY_BOX:
            if (const tBoxEntity* box = fLogicCast<tBoxEntity>(self))
            {
                return tRefCounterPtr<tCollisionShape>(new (std::nothrow)
                                                           tBoxShape(box->fBox().fTransform(m)));
            }
            return {};
        case SHAPE_ENTITY_SPHERE:
            if (const tSphereEntity* sphere = fLogicCast<tSphereEntity>(self))
            {
                return tRefCounterPtr<tCollisionShape>(new (std::nothrow) tSphereShape(
                    m.fXformPoint(sphere->fSphere().mCenter), sphere->fSphere().mRadius));
            }
            return {};
        case SHAPE_ENTITY_CONVEX_HULL:
            if (const lip::tConvexHull* hull = fHullOf(entity))
            {
                return tRefCounterPtr<tCollisionShape>(new (std::nothrow)
                                                           tConvexHullShape(tHullVertices(*hull), m * w));
            }
            return {};
        case SHAPE_ENTITY_CYLINDER:
            return tRefCounterPtr<tCollisionShape>(new (std::nothrow)
                                                       tCylinderShape(fCylinderOf(w).fTransform(m)));
        case SHAPE_ENTITY_CAPSULE:
            return tRefCounterPtr<tCollisionShape>(new (std::nothrow)
                                                       tCapsuleShape(fCapsuleOf(w).fTransform(m)));
        default:
            return {};
    }
}

void tShapeEntity::fUpdateCollisionShape(tCollisionShape& shape, const tShapeEntity& entity,
                                         const Math::tMat3f& m)
{
    auto* self = const_cast<tShapeEntity*>(&entity);
    const Math::tMat3f& w = entity.fGetMatrix();
    switch (entity.mShapeType)
    {
        case SHAPE_ENTITY_BOX:
            if (const tBoxEntity* box = fLogicCast<tBoxEntity>(self);
                box != nullptr && shape.fKind() == tCollisionShape::cShapeBox)
            {
                static_cast<tBoxShape&>(shape).fSetBox(box->fBox().fTransform(m));
            }
            break;
        case SHAPE_ENTITY_SPHERE:
            if (const tSphereEntity* sphere = fLogicCast<tSphereEntity>(self);
                sphere != nullptr && shape.fKind() == tCollisionShape::cShapeSphere)
            {
                static_cast<tSphereShape&>(shape).fSetCenter(m.fXformPoint(sphere->fSphere().mCenter));
            }
            break;
        case SHAPE_ENTITY_CONVEX_HULL:
            if (shape.fKind() == tCollisionShape::cShapeConvexHull)
            {
                static_cast<tConvexHullShape&>(shape).fSetLocalMatrix(m * w);
            }
            break;
        case SHAPE_ENTITY_CYLINDER:
            if (shape.fKind() == tCollisionShape::cShapeCylinder)
            {
                static_cast<tCylinderShape&>(shape).fSetCylinder(fCylinderOf(w).fTransform(m));
            }
            break;
        case SHAPE_ENTITY_CAPSULE:
            if (shape.fKind() == tCollisionShape::cShapeCapsule)
            {
                static_cast<tCapsuleShape&>(shape).fSetCapsule(fCapsuleOf(w).fTransform(m));
            }
            break;
        default:
            break;
    }
    shape.fRefreshBounds();
    if (BodyDevVars::gDrawMovingStaticShapes && shape.fOwner() != nullptr)
    {
        shape.fDebugDraw();
    }
}

bool tShapeEntity::fIsStateBitSet(u32 index) const noexcept
{
    return ((static_cast<u32>(fStateMask()) >> (index % 32u)) & 1u) != 0;
}

void tShapeEntity::fSetEnabledInTree(tEntity& entity, bool on)
{
    if (tShapeEntity* shape = fLogicCast<tShapeEntity>(&entity))
    {
        shape->fSetEnabled(on);
    }
    entity.fForEachChild([on](tEntity& child) { fSetEnabledInTree(child, on); });
}

s32 tShapeEntity::fShapeSpatialSetIndex() noexcept
{
    static const s32 index = tSceneGraph::fNewSpatialSetIndex();
    return index;
}

void tShapeEntity::fSetObstacleEnum(s32 type, s32 blockValue, s32 markValue) noexcept
{
    gObstacleEnumType = type;
    gObstacleBlockValue = blockValue;
    gObstacleMarkValue = markValue;
}

void tShapeEntity::fUpdateObstacle(const tNavObstacleSphere* sphere, const Math::tObbf* box)
{
    const s32 type = gObstacleEnumType;
    if (type == -1)
    {
        return;
    }
    const s32 value = fQueryEnumValueInherited(type, -1);
    if (value == -1)
    {
        return;
    }
    if (!mEnabled)
    {
        fRemoveObstacle();
        return;
    }
    u32 flags = 0;
    if (value == gObstacleBlockValue)
    {
        flags = 0;
    }
    else if (value == gObstacleMarkValue)
    {
        flags = tNavObstacleManager::cFlagSoft;
    }
    else
    {
        return;
    }
    tNavObstacleManager& manager = tNavObstacleManager::fInstance();
    // Enabling twice must not leave the first obstacle behind in the meshes.
    if (mObstacle[0] != 0)
    {
        manager.fRemove(mObstacle);
    }
    if (sphere != nullptr)
    {
        manager.fAddSphere(*sphere, flags, mObstacle);
    }
    else if (box != nullptr)
    {
        manager.fAddObb(*box, flags, mObstacle);
    }
}

void tShapeEntity::fRemoveObstacle()
{
    tNavObstacleManager::fInstance().fRemove(mObstacle);
}
void tShapeEntity::fAddProximityShape(tProximity& proximity, const Math::tMat3f& toFrame) const
{
    const Math::tMat3f relative = toFrame * fGetMatrix();
    const Math::tAabbf& box = fObjectSpaceBox();
    if (mShapeType == SHAPE_ENTITY_BOX)
    {
        proximity.fAddObb(Math::tObbf(box, relative));
    }
    else if (mShapeType == SHAPE_ENTITY_SPHERE)
    {
        const Math::tVec3f centre = relative.fXformPoint(box.fComputeCenter());
        proximity.fAddSphere(Math::tSpheref(centre, box.fComputeDiagonal().x * 0.5f));
    }
}
} // namespace Ekr
