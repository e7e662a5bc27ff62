/*
 * Weighs four aircraft animations by two fractions, the speed within its limits and the smoothed
 * roll, so that the four blend scales add up to 1. A push builds the children in the order in
 * which fStep indexes them. Each step reads the aircraft's physics afresh and sets the scales
 * before the base blend track advances the children.
 */
#include "game/anim/tAirborneAnimTrack.hpp"

#include "game/anim/GameAnimDevVars.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"

namespace Gav
{
tAirborneAnimTrack::tAirborneAnimTrack(Ekr::Anim::tAnimTrackList& children,
                                       const tAirborneAnimTrackDesc& desc)
    : tBlendTrack(children, desc), mAirborne(desc.mAirborne)
{
}

Ekr::Rtti::tClassId tAirborneAnimTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tAirborneAnimTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tAirborneAnimTrack* tAirborneAnimTrack::fPush(const tAirborneAnimTrackDesc& desc,
                                              Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    return GameAnim::fPushTrack<tAirborneAnimTrack>(
        desc, skeleton, desc.mAirborne,
        {desc.mFastLeftAnim, desc.mFastRightAnim, desc.mSlowLeftAnim, desc.mSlowRightAnim});
}

void tAirborneAnimTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                               Ekr::f32 parentWeight)
{
    // fPush refuses a missing aircraft, so the pointer is used unchecked here; the aircraft has to
    // outlive the track.
    const Ekr::Physics::tAirbornePhysics& physics = mAirborne->fPhysics();
    const Ekr::f32 range = physics.fDescription().mMaxSpeed - physics.fDescription().mMinSpeed;
    // Equal speed limits leave no fraction to take: the slow animations play.
    const Ekr::f32 s = range != 0.0f ? (physics.fSpeed() - physics.fDescription().mMinSpeed) / range : 0.0f;
    // Maps a roll of -1..1 to 0..1: full left gives 0, level 0.5 and full right 1.
    const Ekr::f32 target = physics.fClampedRoll() * 0.5f + 0.5f;
    mRoll.mStartRate = mRoll.mEndRate = GameAnimDevVars::gAirborneRollBlend;
    mRoll.fStep(target, dt);
    const Ekr::f32 v = mRoll.mValue;
    Ekr::Anim::tAnimTrackList& children = fChildren();
    children[0]->fSetBlendScale((1.0f - v) * s);
    children[1]->fSetBlendScale(v * s);
    children[2]->fSetBlendScale((1.0f - v) * (1.0f - s));
    children[3]->fSetBlendScale(v * (1.0f - s));
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}
} // namespace Gav
