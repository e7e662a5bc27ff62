/*
 * Finds the point nearest a position on a path of at most two segments, then the point a given
 * length further along, working only from the path's current segment, next segment and
 * next-segment flag.
 */
#include "game/objects/tUnitPath.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
Ekr::f32 fAlong(const tUnitPathSegment& segment, const Ekr::Math::tVec3f& position) noexcept
{
    // The dot product is a distance along the segment only because the direction has unit length.
    return std::clamp((position - segment.mStart).fDot(segment.mDirection), 0.0f, segment.mLength);
}
} // namespace

tUnitPath::tProjection tUnitPath::fProjectAhead(const Ekr::Math::tVec3f& position,
                                                Ekr::f32 length) const noexcept
{
    const Ekr::f32 t = fAlong(mCurrent, position);
    const Ekr::Math::tVec3f onCurrent = mCurrent.mStart + mCurrent.mDirection * t;
    if (mHasNext)
    {
        const Ekr::f32 u = fAlong(mNext, position);
        const Ekr::Math::tVec3f onNext = mNext.mStart + mNext.mDirection * u;
        // A tie, as where both clamp to a common corner, stays with the current segment.
        if ((onNext - position).fLength() < (onCurrent - position).fLength())
        {
            return {onNext, (onNext - position).fLength(),
                    mNext.mStart + mNext.mDirection * std::min(u + length, mNext.mLength)};
        }
    }
    tProjection result{onCurrent, (onCurrent - position).fLength(), onCurrent};
    const Ekr::f32 left = mCurrent.mLength - t;
    if (length <= left)
    {
        result.mAhead = onCurrent + mCurrent.mDirection * length;
    }
    else if (mHasNext)
    {
        // With 3 left here and a length of 5, the point lies 2 into the next segment.
        result.mAhead = mNext.mStart + mNext.mDirection * std::min(length - left, mNext.mLength);
    }
    else if (t < mCurrent.mLength)
    {
        result.mAhead = onCurrent + mCurrent.mDirection * length;
    }
    return result;
}
} // namespace Gav
