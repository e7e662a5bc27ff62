#pragma once

// The proximity of a moving body (a walking character, a vehicle): one box around the body,
// searched again only when one of the check points fixed to the body leaves the volume last
// searched. Between re-queries the owner reads the proximity's current set as its candidates.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/proximity/tProximity.hpp"

namespace Ekr
{
class tLogic;
class tEntityQueryFilter;

class tCachedProximity
{
public:
    tCachedProximity() = default;
    tCachedProximity(const tStringPtr& budgetName, u32 maxPerFrame) : mProximity(budgetName, maxPerFrame) {}

    void fSetLocalBox(const Math::tAabbf& box) noexcept { mLocalBox = box; }
    // Re-queries when a check point, carried by the body's frame facing the flattened heading
    // and moved by the offset, lies outside the last query volume.
    void fCheck(tLogic& owner, const Math::tVec3f& heading, const Math::tVec3f& offset);
    // As `fCheck` without offset, and reported, unless the proximity may defer its refresh.
    void fCheckCritical(tLogic& owner, const Math::tVec3f& heading);
    // A new query volume at the transform and a refresh.
    void fRequery(tLogic& owner, const Math::tMat3f& transform);
    void fClear() { mProximity.fClear(); }
    // The filter's ray query over the current set instead of the spatial sets: each live entity
    // the filter accepts by its box, and then by its own hit, becomes the best hit.
    void fCachedRayCast(const Math::tRayf& segment, tEntityQueryFilter& filter) const;
    void fPrune() { mProximity.fPrune(); }

    // The body's frame for a heading: forward is the heading flattened onto the ground, or the
    // entity's own forward axis when the heading is vertical, or +z when both vanish.
    static Math::tMat3f fHeadingFrame(const Math::tMat3f& world, const Math::tVec3f& heading) noexcept;
    // Closed: a point on a face is inside.
    static bool fIsInside(const Math::tObbf& obb, const Math::tVec3f& point) noexcept;

    tGrowableArray<Math::tVec3f> mCheckPoints;
    tProximity mProximity;
    const Math::tObbf& fQueryObb() const noexcept { return mQueryObb; }
    bool fRequeried() const noexcept { return mRequeried != 0; }

private:
    void fCheckVolume(tLogic& owner, const Math::tVec3f& heading, const Math::tVec3f& offset, bool report);

    Math::tAabbf mLocalBox{Math::tVec3f(0, 0, 0), Math::tVec3f(0, 0, 0)};
    Math::tObbf mQueryObb{Math::tVec3f(0, 0, 0), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                          Math::tVec3f::cZAxis, Math::tVec3f(0, 0, 0)};
    u16 mRequeried = 0;
};
} // namespace Ekr
