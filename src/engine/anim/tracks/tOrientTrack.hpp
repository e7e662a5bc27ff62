#pragma once

// Tracks that turn an animated object instead of posing its bones: they write a rotation into
// the pose's root transform, the reference frame whose motion moves the owning entity.
//
// The orient track turns about the vertical axis from a source direction towards a target one,
// closing the fraction dt x RotateSpeed of the remaining angle each step (a near target within
// five degrees is snapped to). The orient-basis track does the same between two orientations
// about any axis. The rotate track spins about the vertical axis at Yaw radians a second; its
// Pitch and Roll are carried but not applied.
//
// Their root blend is their own: towards a translation of zero, rotations averaged component by
// component without renormalising, scales geometrically towards one.

#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr::Anim
{
class tPose;

// Blends a contribution of rotation r (no translation, unit scale) into the root with ratio k;
// k >= 1 replaces the root.
void fBlendRootRotation(tPose& pose, const Math::tQuatf& r, f32 k) noexcept;

class tOrientTrackDesc : public tAnimTrackDesc
{
public:
    tOrientTrackDesc() noexcept { mFlags = ANIM_TRACK_PARTIAL; }

    Math::tVec3f mSourceVector{0.0f, 0.0f, 1.0f};
    Math::tVec3f mTargetVector{0.0f, 0.0f, 1.0f};
    f32 mRotateSpeed = 1.0f;
    u32 mAlwaysSmooth = 0;
};

class tOrientBasisTrackDesc : public tAnimTrackDesc
{
public:
    tOrientBasisTrackDesc() noexcept { mFlags = ANIM_TRACK_PARTIAL; }

    Math::tQuatf mSourceBasis = Math::tQuatf::cIdentity;
    Math::tQuatf mTargetBasis = Math::tQuatf::cIdentity;
    f32 mRotateSpeed = 1.0f;
    u32 mAlwaysSmooth = 0;
};

class tRotateTrackDesc : public tAnimTrackDesc
{
public:
    tRotateTrackDesc() noexcept { mFlags = ANIM_TRACK_PARTIAL; }

    // Radians a second of track time.
    f32 mYaw = 0.0f;
    f32 mPitch = 0.0f;
    f32 mRoll = 0.0f;
};

class tOrientTrack : public tAnimTrack
{
public:
    explicit tOrientTrack(const tOrientTrackDesc& desc) : tAnimTrack(desc), mOrient(desc) {}

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    // Chooses the step's signed turn.
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override;

    // Game tracks fill these in before each step.
    tOrientTrackDesc& fOrient() noexcept { return mOrient; }
    f32 fAngle() const noexcept { return mAngle; }

private:
    tOrientTrackDesc mOrient;
    f32 mAngle = 0.0f;
};

class tOrientBasisTrack : public tAnimTrack
{
public:
    explicit tOrientBasisTrack(const tOrientBasisTrackDesc& desc) : tAnimTrack(desc), mOrient(desc) {}

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    // Chooses the turn and blends it in.
    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override;

    tOrientBasisTrackDesc& fOrient() noexcept { return mOrient; }
    f32 fAngle() const noexcept { return mAngle; }

private:
    tOrientBasisTrackDesc mOrient;
    f32 mAngle = 0.0f;
    f32 mStepTime = 0.0f;
};

class tRotateTrack : public tAnimTrack
{
public:
    explicit tRotateTrack(const tRotateTrackDesc& desc) : tAnimTrack(desc), mRotate(desc) {}

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override;

private:
    tRotateTrackDesc mRotate;
    f32 mStepTime = 0.0f;
};
} // namespace Ekr::Anim
