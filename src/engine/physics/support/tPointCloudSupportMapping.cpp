/*
 * Treats a borrowed view of points as a convex core, where the index of the farthest point doubles
 * as the id from which fLocalVertex finds it again. The view held here is not empty, because
 * creation and rebuilding both turn an empty one away; the support lookup and the mean rely on
 * that.
 */
#include "engine/physics/support/tPointCloudSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tPointCloudSupportMapping::cClassToken{"tPointCloudSupportMapping"};

tSupportMapping* tPointCloudSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tPointCloudSupportMapping>
tPointCloudSupportMapping::fCreate(tHullVertices points, const Math::tMat3f& local, f32 margin) noexcept
{
    if (points.fCount() == 0)
    {
        return tRefCounterPtr<tPointCloudSupportMapping>();
    }
    return tRefCounterPtr<tPointCloudSupportMapping>(new tPointCloudSupportMapping(points, local, margin));
}

void tPointCloudSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent * mLocalTransform;
}

tSupportPoint tPointCloudSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    const s32 index = mPoints.fSupportIndex(direction);
    return {mPoints[static_cast<u32>(index)], index};
}

Math::tVec3f tPointCloudSupportMapping::fLocalCentre() const noexcept
{
    Math::tVec3f sum(0.f);
    for (const Math::tVec3f& point : mPoints)
    {
        sum += point;
    }
    // Dividing needs no check for a zero count, since an empty view is never stored.
    return sum / static_cast<f32>(mPoints.fCount());
}

void tPointCloudSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    // Turns away the -1 of a record without a vertex, and an index past the end after a rebuild
    // with fewer points.
    if (point.mId >= 0 && static_cast<u32>(point.mId) < mPoints.fCount())
    {
        point.mPoint = mPoints[static_cast<u32>(point.mId)];
    }
}

void tPointCloudSupportMapping::fRebuild(tHullVertices points, const Math::tMat3f& local) noexcept
{
    if (points.fCount() == 0)
    {
        return;
    }
    // The placed transform still contains the old local one, so the parent must be recovered
    // before either field is replaced.
    const Math::tMat3f parent = mTransform * mLocalTransform.fInverse();
    mPoints = points;
    mLocalTransform = local;
    fSetTransform(parent);
}
} // namespace Ekr
