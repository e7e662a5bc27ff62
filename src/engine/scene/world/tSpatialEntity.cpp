/*
 * Keeps an entity's bounding box in object and world space and copies the world box into the
 * spatial object that the scene graph's sets work with. A move or a new box derives one box from
 * the other through the entity's matrix and then reports the change, which reaches the graph only
 * while the object is registered. Registration starts at spawn or on request and ends at deletion,
 * on request or at the latest in the destructor. The overlap tests use the world box alone.
 */
#include "engine/scene/world/tSpatialEntity.hpp"

#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

namespace Ekr
{
namespace
{
// A cube with sides of 2e-4 around the origin, so an entity without a box of its own still has
// some extent.
const Math::tAabbf cDefaultBox(Math::tVec3f(-1e-4f, -1e-4f, -1e-4f), Math::tVec3f(1e-4f, 1e-4f, 1e-4f));
}

const tLogicClassToken tSpatialEntity::cClassToken{"tSpatialEntity"};

tSpatialEntity::tSpatialEntity() noexcept : tSpatialEntity(cDefaultBox, 0xFFFF) {}

tSpatialEntity::tSpatialEntity(const Math::tAabbf& objectSpaceBox, u16 stateMask) noexcept
    : tStateableEntity(stateMask), mObjectSpaceBox(objectSpaceBox), mWorldSpaceBox(objectSpaceBox)
{
    mSpatialObject.mOwner = this;
    mSpatialObject.mWorldBox = mWorldSpaceBox;
}

tSpatialEntity::~tSpatialEntity()
{
    // Normally gone with the delete pass; a set must never keep a destroyed owner.
    if (mSpatialObject.fIsRegistered() && fSceneGraph() != nullptr)
    {
        fSceneGraph()->fRemoveSpatial(mSpatialObject);
    }
}

tLogic* tSpatialEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so the class needs this one static object; the text in it
    // plays no part.
    return &token == &cClassToken ? this : tStateableEntity::fQueryDerived(token);
}

void tSpatialEntity::fOnSpawn()
{
    // Set by an earlier request, possibly made before the entity was in a scene graph, when
    // nothing could be registered.
    if (mWantsSpatialSets)
    {
        fAddToSpatialSets();
    }
    tStateableEntity::fOnSpawn();
}

void tSpatialEntity::fOnDelete()
{
    // Comes before the base class's deletion because the sets are reached through the scene graph
    // pointer. The wish to be in the sets is kept, so another spawn registers the entity again.
    if (mSpatialObject.fIsRegistered() && fSceneGraph() != nullptr)
    {
        fSceneGraph()->fRemoveSpatial(mSpatialObject);
    }
    tStateableEntity::fOnDelete();
}

void tSpatialEntity::fOnMoved(bool recomputeRelative)
{
    tStateableEntity::fOnMoved(recomputeRelative);
    mWorldSpaceBox = mObjectSpaceBox.fTransform(fGetMatrix());
    fUpdateSpatialObject();
}

void tSpatialEntity::fUpdateSpatialObject()
{
    // The copy in an unregistered object may go stale here; fAddToSpatialSets refreshes it before
    // registering.
    if (!mSpatialObject.fIsRegistered() || fSceneGraph() == nullptr)
    {
        return;
    }
    mSpatialObject.mWorldBox = mWorldSpaceBox;
    fSceneGraph()->fMarkSpatialMoved(mSpatialObject);
}

void tSpatialEntity::fSetObjectSpaceBox(const Math::tAabbf& box)
{
    mObjectSpaceBox = box;
    mWorldSpaceBox = box.fTransform(fGetMatrix());
    fUpdateSpatialObject();
}

// The world box given here holds until the next move, which derives it afresh from the
// object-space box computed below.
void tSpatialEntity::fSetWorldSpaceBox(const Math::tAabbf& box)
{
    mWorldSpaceBox = box;
    mObjectSpaceBox = box.fTransform(fWorldToObject());
    fUpdateSpatialObject();
}

void tSpatialEntity::fAddToSpatialSets()
{
    mWantsSpatialSets = true;
    if (!mSpatialObject.fIsRegistered() && fSceneGraph() != nullptr)
    {
        mSpatialObject.mWorldBox = mWorldSpaceBox;
        fSceneGraph()->fAddSpatial(mSpatialObject);
    }
}

void tSpatialEntity::fRemoveFromSpatialSets()
{
    mWantsSpatialSets = false;
    if (mSpatialObject.fIsRegistered() && fSceneGraph() != nullptr)
    {
        fSceneGraph()->fRemoveSpatial(mSpatialObject);
    }
}

tFrustumPlanes tSpatialEntity::fFrustumToObjectSpace(const tFrustumPlanes& planes) const
{
    const Math::tMat3f& m = fGetMatrix();
    const Math::tVec3f translation = m.fTranslation();
    tFrustumPlanes result;
    for (u32 i = 0; i < planes.size(); ++i)
    {
        // The plane as a row vector times the object-to-world matrix: normal by the rotation
        // part's transpose, distance gains the translation along the normal.
        const Math::tVec3f n(planes[i].a, planes[i].b, planes[i].c);
        Math::tVec3f local(m.fColumn(0).fDot(n), m.fColumn(1).fDot(n), m.fColumn(2).fDot(n));
        f32 distance = translation.fDot(n) + planes[i].d;
        // Scaling leaves the normal at a length other than 1. Dividing normal and distance alike
        // keeps the same plane: with a scale of 2 and no translation, x - 6 = 0 first becomes (2,
        // 0, 0) with -6, then (1, 0, 0) with -3. A normal near zero is left as it is, since
        // dividing by its length would blow up.
        if (Math::fAbs(local.x) > 1e-5f || Math::fAbs(local.y) > 1e-5f || Math::fAbs(local.z) > 1e-5f)
        {
            const f32 length = local.fLength();
            local = local / length;
            distance /= length;
        }
        result[i] = Math::tPlanef(local, distance);
    }
    return result;
}

void tSpatialEntity::fRayCast(const Math::tRayf&, tRayCastHit&) {}

bool tSpatialEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    const f32 r2 = sphere.mRadius * sphere.mRadius;
    const Math::tAabbf& box = mWorldSpaceBox;
    if ((box.mMax - sphere.mCenter).fLengthSquared() <= r2 &&
        (box.mMin - sphere.mCenter).fLengthSquared() <= r2)
    {
        return true;
    }
    // Squared distance from the centre to the nearest point of the box; an axis on which the
    // centre lies within the box adds nothing. For a box from 0 to 1 and a centre at (3, 0.5, 0.5)
    // it is 4, so a radius of 2 just touches and counts.
    f32 distance2 = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const f32 c = sphere.mCenter[i];
        if (c < box.mMin[i])
        {
            distance2 += (c - box.mMin[i]) * (c - box.mMin[i]);
        }
        else if (c > box.mMax[i])
        {
            distance2 += (c - box.mMax[i]) * (c - box.mMax[i]);
        }
    }
    return r2 >= distance2;
}

void tSpatialEntity::fCollectTrianglesInObb(const Math::tObbf&, tGrowableArray<Math::tTrianglef>&) {}

bool tSpatialEntity::fIntersectsObb(const Math::tObbf& box) const
{
    return fOverlaps(mWorldSpaceBox, box);
}

bool tSpatialEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    return mWorldSpaceBox.fIntersects(box);
}

bool tSpatialEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    for (const Math::tPlanef& plane : planes)
    {
        // The corner with the lowest value for this plane. If even that is above zero, the whole
        // box is outside: for x - 5, a box from 6 to 8 gives 1 and is rejected, one from 4 to 8
        // gives -1 and stays. True means that no single plane excludes the box.
        const Math::tVec3f corner(plane.a >= 0.0f ? mWorldSpaceBox.mMin.x : mWorldSpaceBox.mMax.x,
                                  plane.b >= 0.0f ? mWorldSpaceBox.mMin.y : mWorldSpaceBox.mMax.y,
                                  plane.c >= 0.0f ? mWorldSpaceBox.mMin.z : mWorldSpaceBox.mMax.z);
        if (plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d > 0.0f)
        {
            return false;
        }
    }
    return true;
}
} // namespace Ekr
