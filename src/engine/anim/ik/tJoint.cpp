/*
 * Sorts a joint into fixed, hinge or ball from its limits, keeps its bind rotation paired with the
 * inverse, and supplies small rotation and distance helpers. Bind rotations are multiplied on the
 * right of a matrix, so they act in the joint's own frame and removing undoes adding. That round
 * trip holds as long as both quaternions change together, through fSetBindRotation.
 */
#include "engine/anim/ik/tJoint.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::IK
{
void tJoint::fClassify() noexcept
{
    u32 free = 0;
    bool unlimited = true;
    for (int k = 0; k < 3; ++k)
    {
        if (std::fabs(mMinLimits[k] - mMaxLimits[k]) > 1e-5f)
            ++free;
        unlimited = unlimited && mMinLimits[k] == -cUnlimited && mMaxLimits[k] == cUnlimited;
    }
    // The flag is ORed into mKind, so classifying again after a change of limits keeps the earlier
    // flag as well.
    if (free == 0)
        mKind |= cFixed;
    else if (free < 3)
    {
        mKind |= cHinge;
        mHingeAxis = 1;
    }
    else
        mKind |= unlimited ? cFreeBall : cLimitedBall;
}

void tJoint::fRemoveBindRotation(Math::tMat3f& matrix) const noexcept
{
    matrix = matrix * fRotationMatrix(mInvBindRotation);
}

void tJoint::fAddBindRotation(Math::tMat3f& matrix) const noexcept
{
    matrix = matrix * fRotationMatrix(mBindRotation);
}

void tJoint::fSetBindRotation(const Math::tQuatf& rotation) noexcept
{
    mBindRotation = rotation;
    mInvBindRotation = rotation.fInverse();
}

Math::tMat3f fRotationMatrix(const Math::tQuatf& q) noexcept
{
    return Math::tMat3f(q, Math::tVec3f(0.0f, 0.0f, 0.0f));
}

Math::tQuatf fUnitRotation(const Math::tMat3f& m) noexcept
{
    Math::tQuatf q(m);
    return q.fNormalizeSafe(Math::tQuatf::cIdentity);
}

tAxisAngleBetween fAxisAngleBetween(const Math::tVec3f& from, const Math::tVec3f& to) noexcept
{
    const Math::tVec3f c = from.fCross(to);
    const f32 length = c.fLength();
    if (length <= 1e-5f)
        return {Math::tVec3f(0.0f, 1.0f, 0.0f), 0.0f};
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN; hence
    // the clamp.
    return {c / length, std::acos(std::clamp(from.fDot(to), -1.0f, 1.0f))};
}

f32 fTranslationDistance(const Math::tMat3f& a, const Math::tMat3f& b) noexcept
{
    return (a.fTranslation() - b.fTranslation()).fLength();
}
} // namespace Ekr::IK
