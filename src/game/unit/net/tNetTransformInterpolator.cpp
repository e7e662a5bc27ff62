/*
 * Moves a network copy from one transform to the next by linear blending, with one glide time
 * shared by all interpolators. Setting a target records the start and restarts the clock; each
 * update then works out the current value from start and target afresh, so rounding does not build
 * up from frame to frame. The matrix comparison and the conversion from a matrix serve the side
 * that sends transforms.
 */
#include "game/unit/net/tNetTransformInterpolator.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gInterpolationTime("Network_InterpolationTimeS", 0.2f, 0.01f, 1.0f, 2);
}

f32 tNetTransformInterpolator::fGlideTime() noexcept
{
    return gInterpolationTime.mValue;
}

void tNetTransformInterpolator::fSetGlideTime(f32 seconds) noexcept
{
    gInterpolationTime.mValue = std::clamp(seconds, 0.01f, 1.0f);
}

void tNetTransformInterpolator::fReset(const Math::tVec3f& position, const Math::tQuatf& orientation) noexcept
{
    mStartPosition = mPosition = mTargetPosition = position;
    mStartOrientation = mOrientation = mTargetOrientation = orientation;
    mElapsed = 0.0f;
}

void tNetTransformInterpolator::fSetTarget(const Math::tVec3f& position, const Math::tQuatf& orientation) noexcept
{
    // Taken before the targets change, so the path stays continuous: gliding from x 0 to 4 in 0.2
    // s, a new target that arrives at 0.1 s starts from x 2.
    mStartPosition = mPosition;
    mStartOrientation = mOrientation;
    mTargetPosition = position;
    mTargetOrientation = orientation;
    mElapsed = 0.0f;
}

void tNetTransformInterpolator::fUpdate(f32 dt) noexcept
{
    // The floor keeps the divisor above zero. A negative dt counts as no time, and 0.05 s into a
    // 0.2 s glide t is 0.25.
    const f32 glide = std::max(fGlideTime(), 0.01f);
    mElapsed = std::min(mElapsed + std::max(dt, 0.0f), glide);
    const f32 t = mElapsed / glide;
    // Along the shorter arc: q and -q are one rotation.
    const Math::tQuatf target =
        mTargetOrientation.fDot(mStartOrientation) < 0.0f ? mTargetOrientation * -1.0f : mTargetOrientation;
    Math::tQuatf q = target;
    if (t >= 1.0f)
    {
        // The glide ends on the target itself, not on a blend rounded near it.
        mPosition = mTargetPosition;
    }
    else
    {
        mPosition = mStartPosition + (mTargetPosition - mStartPosition) * t;
        q = mStartOrientation + (target - mStartOrientation) * t;
    }
    // A linear blend of two unit quaternions falls short of unit length, about 0.92 halfway
    // through a quarter turn, so it is scaled back. A length near zero cannot be divided by.
    const f32 length = q.fLength();
    mOrientation = length <= 1e-6f ? Math::tQuatf::cIdentity : q * (1.0f / length);
}

Math::tMat3f tNetTransformInterpolator::fXForm() const noexcept
{
    Math::tMat3f m = Math::tMat3f::cIdentity;
    mOrientation.fToMatrix(m);
    m.fSetTranslation(mPosition);
    return m;
}

bool fMatricesWithin(const Math::tMat3f& a, const Math::tMat3f& b, f32 tolerance) noexcept
{
    const Math::tVec4f* rowsA[] = {&a.mRow0, &a.mRow1, &a.mRow2};
    const Math::tVec4f* rowsB[] = {&b.mRow0, &b.mRow1, &b.mRow2};
    for (int i = 0; i < 3; ++i)
    {
        const f32 ea[] = {rowsA[i]->x, rowsA[i]->y, rowsA[i]->z, rowsA[i]->w};
        const f32 eb[] = {rowsB[i]->x, rowsB[i]->y, rowsB[i]->z, rowsB[i]->w};
        for (int j = 0; j < 4; ++j)
        {
            // A NaN is never within.
            if (!(ea[j] <= eb[j] + tolerance && ea[j] >= eb[j] - tolerance))
            {
                return false;
            }
        }
    }
    return true;
}

tNetTransform tNetTransform::fOf(const Math::tMat3f& matrix) noexcept
{
    tNetTransform transform;
    transform.mPosition = matrix.fTranslation();
    transform.mOrientation = Math::tQuatf(matrix);
    return transform;
}
} // namespace Gav
