#pragma once

// Tracks that blend a low and a high pose by an elevation read every step:
// - the pitch blend track (script class "PitchBlendTrack") by where the turret's first weapon's
//   pitch lies within its limits;
// - the muzzle pitch blend track ("PitchBlendMuzzleTrack") by where a weapon's pitch lies within
//   the description's angle range (degrees, -90 to 90 by default), clamped to 0..1; its children
//   take the description's settings with time scale 1, and the range is fixed at the push.
// Children: low, then high.

#include "game/anim/tGameAnimTrack.hpp"

namespace Gav
{
class tTurretLogic;
class tWeapon;

class tPitchBlendTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mLowAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mHighAnim = nullptr;
    tTurretLogic* mTurret = nullptr;
};

class tPitchBlendTrack final : public Ekr::Anim::tBlendTrack
{
public:
    tPitchBlendTrack(Ekr::Anim::tAnimTrackList& children, const tPitchBlendTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    static tPitchBlendTrack* fPush(const tPitchBlendTrackDesc& desc, Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tTurretLogic* mTurret;
};

class tPitchBlendMuzzleTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mLowAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mHighAnim = nullptr;
    tWeapon* mWeapon = nullptr;
    Ekr::f32 mLowAngle = -90.0f;
    Ekr::f32 mHighAngle = 90.0f;
};

class tPitchBlendMuzzleTrack final : public Ekr::Anim::tBlendTrack
{
public:
    tPitchBlendMuzzleTrack(Ekr::Anim::tAnimTrackList& children, const tPitchBlendMuzzleTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;
    static tPitchBlendMuzzleTrack* fPush(const tPitchBlendMuzzleTrackDesc& desc,
                                         Ekr::Anim::tAnimatedSkeleton& skeleton);

private:
    tWeapon* mWeapon;
    Ekr::f32 mLowAngle;
    Ekr::f32 mHighAngle;
};
} // namespace Gav
