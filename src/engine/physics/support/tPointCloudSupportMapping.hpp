#pragma once

// The corners of a convex hull placed by a local transform. The corners are not owned: they
// belong to the hull shape (and so to whoever keeps its hull). A corner's id is its index.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/physics/hull/tHullVertices.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tPointCloudSupportMapping : public tSupportMapping,
                                  public tPooledObject<tPointCloudSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tPointCloudSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when there are no points or the pool gives no memory. The transform
    // starts as the identity.
    static tRefCounterPtr<tPointCloudSupportMapping> fCreate(tHullVertices points, const Math::tMat3f& local,
                                                             f32 margin) noexcept;

    // The transform becomes parent × the local transform.
    void fSetTransform(const Math::tMat3f& parent) noexcept override;
    // The point with the greatest dot product (ties keep the lowest index).
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    // The mean of the points.
    Math::tVec3f fLocalCentre() const noexcept override;
    // The point at the id; an id that names no point leaves the record.
    void fLocalVertex(tSupportPoint& point) const noexcept override;

    // Takes changed points and local transform, keeping the parent transform the mapping was
    // last placed with. An empty view is ignored.
    void fRebuild(tHullVertices points, const Math::tMat3f& local) noexcept;

private:
    tPointCloudSupportMapping(tHullVertices points, const Math::tMat3f& local, f32 margin) noexcept
        : tSupportMapping(margin), mLocalTransform(local), mPoints(points)
    {
    }

    Math::tMat3f mLocalTransform;
    tHullVertices mPoints;
};
} // namespace Ekr
