/*
 * Spawns grid volumes from scene file definitions and tests spheres, boxes and segments against
 * their oriented box. A static registrar ties the definition's class id to the spawn function,
 * which builds the entity and attaches it below the requested parent. The box is derived from the
 * entity's matrix alone and recomputed after each move, so the queries read it without touching
 * the matrix. They work either in the box's own frame, where it is centred on the origin, or by
 * looking for a separating axis.
 */
#include "engine/scene/breakables/t3dGridEntity.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <algorithm>

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<t3dGridEntityDef>::fDescriptor()
{
    using T = t3dGridEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mCellCounts, "Math::tVec3u"), {}};
    return fBuildClassDescriptor<T>("t3dGridEntityDef", tClassIdSource::fFixed(FixedId::t3dGridEntityDef), 1,
                                    cBases, cMembers);
}

namespace
{
// Creates nothing without a parent. A request without a context counts as one with a default
// context, so the definition's creation flags are combined in either case.
void fGridEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    // Valid because the entity definition is the first member of the grid definition, and this
    // function is registered for that class alone.
    const auto& gridDef = reinterpret_cast<const t3dGridEntityDef&>(def);
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    const tRefCounterPtr<t3dGridEntity> entity(
        new t3dGridEntity(def.mBounds, def.mObjectToLocal, gridDef.mCellCounts, &gridDef));
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

constexpr tEntityDefOps cGridEntityDefOps{nullptr,           nullptr, nullptr, nullptr,
                                          &fGridEntitySpawn, nullptr, nullptr, nullptr};

struct tGridDefRegister
{
    tGridDefRegister() noexcept
    {
        fRegisterRecordClass(FixedId::t3dGridEntityDef,
                             fEntityDefRecordClass<t3dGridEntityDef>(&cGridEntityDefOps));
    }
} const cGridDefRegister;
} // namespace
} // namespace Rtti

const tLogicClassToken t3dGridEntity::cClassToken{"t3dGridEntity"};

t3dGridEntity::t3dGridEntity(const Math::tAabbf& objectBox, const Math::tMat3f& matrix,
                             const Math::tVec3u& cellCounts, const lip::t3dGridEntityDef* def)
    : tSpatialEntity(objectBox, 0xFFFF), mDef(def), mCellCounts(cellCounts)
{
    fMoveToXForm(matrix);
    // Fills the box whether or not the move above has already done so through fOnMoved.
    fComputeBox();
}

// Tokens are compared by address, so the name inside a token plays no part in the match.
tLogic* t3dGridEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void t3dGridEntity::fOnMoved(bool recomputeRelative)
{
    // The base goes first, so the box is taken from the matrix after the base has handled the
    // move.
    tSpatialEntity::fOnMoved(recomputeRelative);
    fComputeBox();
}

Math::tObbf t3dGridEntity::fObbFromMatrix(const Math::tMat3f& matrix) noexcept
{
    Math::tObbf box;
    box.mCenter = matrix.fTranslation();
    f32 extents[3];
    for (int i = 0; i < 3; ++i)
    {
        // A column (0, 3, 4) has length 5, giving the axis (0, 0.6, 0.8) and a half extent of 5.
        const Math::tVec3f column = matrix.fColumn(i);
        const f32 length = column.fLength();
        box.mAxes[i] = length > 0.000001f ? column / length : column;
        extents[i] = length;
    }
    box.mExtents = Math::tVec3f(extents[0], extents[1], extents[2]);
    return box;
}

bool t3dGridEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    const Math::tVec3f d = mBox.fWorldToLocal(sphere.mCenter);
    const Math::tVec3f& e = mBox.mExtents;
    const f32 rr = sphere.mRadius * sphere.mRadius;
    // The sphere holds the whole box.
    if ((d - e).fLengthSquared() <= rr && (d + e).fLengthSquared() <= rr)
    {
        return true;
    }
    // Squared distance from the sphere's centre to the nearest point of the box. With half extents
    // (4, 2, 1) and a centre at (7, 0, 5) in the box's frame, x is 3 outside and z is 4, so the
    // sum is 25 and a radius of 5 just touches, which counts as a hit.
    f32 outside = 0.f;
    for (int i = 0; i < 3; ++i)
    {
        const f32 below = d[i] < -e[i] ? d[i] + e[i] : 0.f;
        const f32 above = d[i] > e[i] ? d[i] - e[i] : 0.f;
        outside += below * below + above * above;
    }
    return outside <= rr;
}

bool t3dGridEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    const Math::tObbf other(box);
    const Math::tVec3f between = mBox.mCenter - other.mCenter;
    // Cheap rejection first: if the spheres around the two boxes are apart, the boxes are too, and
    // the axis tests are skipped.
    const f32 reach = mBox.mExtents.fLength() + other.mExtents.fLength();
    if (between.fLengthSquared() > reach * reach)
    {
        return false;
    }
    const Math::tVec3f world[3] = {Math::tVec3f(1.f, 0.f, 0.f), Math::tVec3f(0.f, 1.f, 0.f),
                                   Math::tVec3f(0.f, 0.f, 1.f)};
    for (int i = 0; i < 3; ++i)
    {
        if (mBox.fSeparatedOnAxis(other, world[i]) || mBox.fSeparatedOnAxis(other, mBox.mAxes[i]))
        {
            return false;
        }
    }
    // Boxes can be apart edge to edge while overlapping on all six face axes, so the nine cross
    // products of their edges are tested as well.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            Math::tVec3f axis = mBox.mAxes[i].fCross(world[j]);
            const f32 length = axis.fLength();
            // Parallel axes: their separation is one of the face axes already tested.
            axis = length < 0.000001f ? world[0] : axis / length;
            if (mBox.fSeparatedOnAxis(other, axis))
            {
                return false;
            }
        }
    }
    return true;
}

bool t3dGridEntity::fIntersectsSegment(const Math::tRayf& ray, tRayCastHit& hit) const noexcept
{
    const Math::tVec3f origin = mBox.fWorldToLocal(ray.mOrigin);
    const Math::tVec3f delta = mBox.fWorldToLocalDirection(ray.mExtent);
    f32 t0 = -3.4e38f;
    f32 t1 = 3.4e38f;
    for (int i = 0; i < 3; ++i)
    {
        // For a segment parallel to the faces, the large factor gives bounds of opposite sign when
        // it runs between them, which limit nothing, and two huge bounds of one sign when it runs
        // outside, which end in a miss.
        const f32 inverse = delta[i] != 0.f ? 1.f / delta[i] : 1e10f;
        const f32 a = (-mBox.mExtents[i] - origin[i]) * inverse;
        const f32 b = (mBox.mExtents[i] - origin[i]) * inverse;
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    if (t0 > t1)
    {
        return false;
    }
    // The entry counts if it lies on the segment, otherwise the exit. With a half extent of 2
    // along x, a segment from 0 to 8 has t0 = -0.25 and t1 = 0.25, so the exit is taken; one from
    // -10 to -5 has 1.6 and 2.4 and misses.
    const f32 t = t0 >= 0.f && t0 <= 1.f ? t0 : t1 >= 0.f && t1 <= 1.f ? t1 : -1.f;
    if (t < 0.f)
    {
        return false;
    }
    const Math::tVec3f out = ray.mOrigin + ray.mExtent * t - mBox.mCenter;
    const f32 length = out.fLength();
    // A box shrunk to a point leaves no direction from its centre, so up is used instead of
    // dividing by zero.
    hit.mNormal = length > 0.f ? out / length : Math::tVec3f(0.f, 1.f, 0.f);
    hit.mFraction = t;
    return true;
}

void t3dGridEntity::fComputeBox()
{
    mBox = fObbFromMatrix(fGetMatrix());
}
} // namespace Ekr
