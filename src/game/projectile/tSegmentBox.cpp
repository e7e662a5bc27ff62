/*
 * Decides whether a segment touches an axis-aligned box, ends included, by intersecting the ranges
 * of t in which it lies between each pair of faces.
 */
#include "game/projectile/tSegmentBox.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

bool tSegmentBox::fMeets(const Math::tAabbf& box, const Math::tRayf& segment) noexcept
{
    const Math::tVec3f end = segment.mOrigin + segment.mExtent;
    if (box.fContains(segment.mOrigin) || box.fContains(end))
    {
        return true;
    }
    f32 nearT[3];
    f32 farT[3];
    for (int i = 0; i < 3; ++i)
    {
        // A huge inverse stands in for a zero delta. With faces at 0 and 1, an origin at 0.5 gives
        // -5e9 to 5e9, no limit; one at 2 gives -2e10 to -1e10, out of reach.
        const f32 inverse = segment.mExtent[i] != 0.0f ? 1.0f / segment.mExtent[i] : 1e10f;
        const bool backwards = inverse < 0.0f;
        nearT[i] = ((backwards ? box.mMax[i] : box.mMin[i]) - segment.mOrigin[i]) * inverse;
        farT[i] = ((backwards ? box.mMin[i] : box.mMax[i]) - segment.mOrigin[i]) * inverse;
    }
    if (nearT[0] > farT[1] || nearT[1] > farT[0])
    {
        return false;
    }
    const f32 entryXY = std::max(nearT[0], nearT[1]);
    const f32 exitXY = std::min(farT[0], farT[1]);
    if (entryXY > farT[2] || nearT[2] > exitXY)
    {
        return false;
    }
    const f32 entry = std::max(entryXY, nearT[2]);
    const f32 exit = std::min(exitXY, farT[2]);
    return (entry >= 0.0f && entry <= 1.0f) || (exit >= 0.0f && exit <= 1.0f);
}
} // namespace Gav
