#pragma once

// The segment-against-box test of ray queries: a segment (origin, delta; t from 0 to 1) meets
// a box when either end lies inside it (bounds included) or when its slab entry or exit lies
// in [0, 1]. A zero delta component has the inverse 1e10, so a segment parallel to an axis
// still tests the slabs it lies within without a division by zero.

#include "engine/math/tAabb.hpp"
#include "engine/math/tRay.hpp"

namespace Gav
{
struct tSegmentBox
{
    Ekr::Math::tVec3f mMin;
    Ekr::Math::tVec3f mMax;

    static bool fMeets(const Ekr::Math::tAabbf& box, const Ekr::Math::tRayf& segment) noexcept;
    bool fMisses(const Ekr::Math::tRayf& segment) const noexcept
    {
        return !fMeets(Ekr::Math::tAabbf(mMin, mMax), segment);
    }
};
} // namespace Gav
