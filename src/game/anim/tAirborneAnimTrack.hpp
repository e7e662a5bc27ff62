#pragma once

// The airborne track (script class "AirborneAnimTrack"): four looping animations of an aircraft,
// fast or slow and banking left or right, blended by its speed within its speed range and by its
// roll, smoothed with a spring at the rate Gameplay_Vehicle_Airborne_Anim_RollBlend per 1/30 s.

#include "engine/anim/tracks/tBlendSpring.hpp"
#include "game/anim/tGameAnimTrack.hpp"

namespace Gav
{
class tAirborneLogic;

class tAirborneAnimTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mFastLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mFastRightAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mSlowLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mSlowRightAnim = nullptr;
    tAirborneLogic* mAirborne = nullptr;
};

class tAirborneAnimTrack final : public Ekr::Anim::tBlendTrack
{
public:
    // Children: fast-left, fast-right, slow-left, slow-right.
    tAirborneAnimTrack(Ekr::Anim::tAnimTrackList& children, const tAirborneAnimTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;

    // Null, with nothing pushed, without the aircraft or one of the animations.
    static tAirborneAnimTrack* fPush(const tAirborneAnimTrackDesc& desc,
                                     Ekr::Anim::tAnimatedSkeleton& skeleton);

    Ekr::f32 fRoll() const noexcept { return mRoll.mValue; }

private:
    tAirborneLogic* mAirborne;
    Ekr::tBlendSpring mRoll{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
};
} // namespace Gav
