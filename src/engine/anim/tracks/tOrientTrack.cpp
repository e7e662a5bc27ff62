/*
 * Computes a turn for each step and blends it into the root transform of the pose, leaving the
 * bones alone. fStep runs first: the orient track settles its signed angle there, while the other
 * two only keep the step time and work out the turn in fEvaluate. Each evaluation takes its share
 * of the accumulated weight and passes a rotation with that ratio to one common root blend.
 */
#include "engine/anim/tracks/tOrientTrack.hpp"

#include "engine/anim/tracks/tPose.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Anim
{
namespace
{
// Below this remaining turn a near target is snapped to: five degrees.
constexpr f32 cSnapAngle = 0.08726646f;

// The turn of one step: the whole angle, or (when smooth) the fraction dt x speed of it.
f32 fLimitedTurn(f32 angle, bool smooth, f32 dt, f32 speed) noexcept
{
    if (!smooth)
    {
        return angle;
    }
    const f32 limit = std::fabs(angle);
    // The clamp keeps a long step from passing the target once dt x speed exceeds 1. An angle of 1
    // at dt 1/30 and speed 3 turns by 0.1.
    return std::clamp(angle * dt * speed, -limit, limit);
}

// The track's share of the pose: its effective weight added to the accumulated one and the
// ratio it blends in with; false when it contributes nothing.
bool fShare(const tAnimTrack& track, f32 weight, f32& accumulated, f32& k) noexcept
{
    const f32 w = track.fWeight() * weight;
    // Returning before the sum is touched leaves other tracks' ratios alone and avoids dividing by
    // an accumulated weight of 0.
    if (w <= 0.0f)
    {
        return false;
    }
    accumulated += w;
    // The first track gets ratio 1. A second one of equal weight gets 0.5 / 1 = 0.5, which leaves
    // both with an equal part.
    k = w / accumulated;
    return true;
}

Math::tQuatf fYaw(f32 angle) noexcept
{
    return Math::tQuatf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
}
} // namespace

void fBlendRootRotation(tPose& pose, const Math::tQuatf& r, f32 k) noexcept
{
    Math::tPRSXformf& root = pose.mRoot;
    if (k >= 1.0f)
    {
        root = Math::tPRSXformf::cIdentity;
        root.mRotation = r;
        return;
    }
    root.mPosition = root.mPosition * (1.0f - k);
    Math::tQuatf target = r;
    // q and -q are the same rotation; turning the sign makes the blend take the shorter way.
    if (root.mRotation.fDot(target) < 0.0f)
    {
        target = target * -1.0f;
    }
    root.mRotation = Math::tQuatf(root.mRotation.x + (target.x - root.mRotation.x) * k,
                                  root.mRotation.y + (target.y - root.mRotation.y) * k,
                                  root.mRotation.z + (target.z - root.mRotation.z) * k,
                                  root.mRotation.w + (target.w - root.mRotation.w) * k);
    // A scale of 4 at k = 0.5 becomes 4^0.5 = 2. Scales must not be negative, since pow gives NaN
    // for a negative base with a fractional exponent.
    root.mScale = Math::tVec3f(std::pow(root.mScale.x, 1.0f - k), std::pow(root.mScale.y, 1.0f - k),
                               std::pow(root.mScale.z, 1.0f - k));
}

// ---- Orient ----

Rtti::tClassId tOrientTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tOrientTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

void tOrientTrack::fStep(tAnimatedSkeleton&, f32 dt, s32, f32)
{
    // These are references, so the flattening and normalising below overwrite the stored vectors.
    // The target's length survives only in `d`, and the vectors must be filled in anew for the
    // next step to see a real distance.
    Math::tVec3f& s = mOrient.mSourceVector;
    Math::tVec3f& t = mOrient.mTargetVector;
    s.y = 0.0f;
    t.y = 0.0f;
    const f32 d = t.fLength();
    // A target straight above or below has no direction left once flattened, so +z stands in for
    // it.
    t = d > 0.0f ? t / d : Math::tVec3f(0.0f, 0.0f, 1.0f);
    const f32 h = s.fLength();
    s = h >= -0.000001f && h <= 0.000001f ? Math::tVec3f(0.0f, 0.0f, 1.0f) : s / h;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    const f32 a = std::acos(std::clamp(s.fDot(t), -1.0f, 1.0f));
    // The whole angle is taken in one step only if smoothing is not forced, the turn is at most
    // five degrees and the target is no further than 2 away on the ground plane.
    mAngle =
        fLimitedTurn(a, mOrient.mAlwaysSmooth != 0 || a > cSnapAngle || d > 2.0f, dt, mOrient.mRotateSpeed);
    // acos gives no sign, so the y part of the cross product supplies it. From +z to +x it is 1 x
    // 1 - 0 = 1, a positive yaw.
    if (s.z * t.x - s.x * t.z < 0.0f)
    {
        mAngle = -mAngle;
    }
}

void tOrientTrack::fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated)
{
    f32 k = 0.0f;
    // The share is taken first, so a track with nothing to turn still adds its weight to the
    // accumulated sum.
    if (fShare(*this, weight, accumulated, k) && mAngle != 0.0f)
    {
        fBlendRootRotation(pose, fYaw(mAngle), k);
    }
}

// ---- Orient basis ----

Rtti::tClassId tOrientBasisTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tOrientBasisTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

void tOrientBasisTrack::fStep(tAnimatedSkeleton&, f32 dt, s32, f32)
{
    mStepTime = dt;
}

void tOrientBasisTrack::fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated)
{
    f32 k = 0.0f;
    // Without a share the angle is not worked out again, and fAngle() keeps the value of the last
    // evaluation that had one.
    if (!fShare(*this, weight, accumulated, k))
    {
        return;
    }
    const Math::tQuatf d = mOrient.mSourceBasis.fInverse() * mOrient.mTargetBasis;
    Math::tVec3f axis = d.fVector();
    const f32 v = axis.fLength();
    // Nearly equal bases leave a vector part too short to divide by; the angle is then close to 0
    // as well.
    if (v < -0.000001f || v > 0.000001f)
    {
        axis = axis / v;
    }
    f32 theta = 2.0f * std::atan2(v, d.w);
    // atan2 with v >= 0 gives an angle from 0 to a full turn. Beyond half a turn the other way
    // round is shorter: 4.71 becomes 1.57 about the reversed axis.
    if (theta > 3.1415927f)
    {
        theta = 6.2831855f - theta;
        axis = axis * -1.0f;
    }
    mAngle = fLimitedTurn(theta, mOrient.mAlwaysSmooth != 0 || std::fabs(theta) > cSnapAngle, mStepTime,
                          mOrient.mRotateSpeed);
    if (mAngle == 0.0f)
    {
        return;
    }
    const f32 sine = std::sin(mAngle * 0.5f);
    fBlendRootRotation(pose,
                       Math::tQuatf(axis.x * sine, axis.y * sine, axis.z * sine, std::cos(mAngle * 0.5f)), k);
}

// ---- Rotate ----

Rtti::tClassId tRotateTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tRotateTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

void tRotateTrack::fStep(tAnimatedSkeleton&, f32 dt, s32, f32)
{
    mStepTime = dt;
}

void tRotateTrack::fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated)
{
    f32 k = 0.0f;
    if (fShare(*this, weight, accumulated, k))
    {
        // A yaw of 0 still blends, with the identity, so this track pulls the root towards no
        // motion where the other two leave it alone. Otherwise the turn is rate x time: 3 radians
        // a second over 1/30 s is 0.1.
        fBlendRootRotation(
            pose, mRotate.mYaw == 0.0f ? Math::tQuatf::cIdentity : fYaw(mRotate.mYaw * mStepTime), k);
    }
}
} // namespace Ekr::Anim
