#pragma once

// Two tracks that drive a pair of children from a game object:
// - the tank tread track (script class "TankTreadAnimTrack") plays the left and right tread
//   animations at one second of animation per revolution of the vehicle's first and second
//   wheel (backwards when the wheel turns backwards; a missing wheel counts as not turning). Its
//   children take the description's settings and start where a root track of the same animation
//   plays; it is evaluated straight into its parent's pose.
// - the velocity blend track ("VelocityBlendTrack") blends a turret's low and high animations by
//   its velocity fraction.

#include "game/anim/tGameAnimTrack.hpp"

namespace Gav
{
class tTurretLogic;
class tWheeledVehicleLogic;

class tTankTreadAnimTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    tTankTreadAnimTrackDesc() noexcept { mFlags = Ekr::Anim::ANIM_TRACK_PARTIAL; }

    const Ekr::lip::tKeyFrameAnimation* mLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mRightAnim = nullptr;
    tWheeledVehicleLogic* mVehicle = nullptr;
};

class tTankTreadAnimTrack final : public Ekr::Anim::tBlendTrack
{
public:
    // Children: left tread, right tread.
    tTankTreadAnimTrack(Ekr::Anim::tAnimTrackList& children, const tTankTreadAnimTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    static tTankTreadAnimTrack* fPush(const tTankTreadAnimTrackDesc& desc,
                                      Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tWheeledVehicleLogic* mVehicle;
};

class tVelocityBlendTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mLowAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mHighAnim = nullptr;
    tTurretLogic* mTurret = nullptr;
};

class tVelocityBlendTrack final : public Ekr::Anim::tBlendTrack
{
public:
    // Children: low, high.
    tVelocityBlendTrack(Ekr::Anim::tAnimTrackList& children, const tVelocityBlendTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    static tVelocityBlendTrack* fPush(const tVelocityBlendTrackDesc& desc,
                                      Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tTurretLogic* mTurret;
};
} // namespace Gav
