/*
 * Turns a sway on two axes into four blend scales, one for each corner pose, and lets the base
 * blend track do the animating. Both push methods build through the same helper, so a track
 * reaches the skeleton only once its child animations exist. The sway is read afresh at each step
 * through a plain pointer copied from the description, so the spring has to stay alive for as long
 * as the track is stepped.
 */
#include "game/anim/tVehiclePassengerTrack.hpp"

#include "game/anim/GameAnimDevVars.hpp"

#include "engine/scene/vehicles/tSprungMass.hpp"

#include <algorithm>

namespace Gav
{
tVehiclePassengerTrack::tVehiclePassengerTrack(Ekr::Anim::tAnimTrackList& children,
                                               const tVehiclePassengerTrackDesc& desc)
    : tBlendTrack(children, desc), mAcc(desc.mAcc)
{
}

Ekr::Rtti::tClassId tVehiclePassengerTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tVehiclePassengerTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    // Answers for its own id and passes the others to the base, so a query for a base type still
    // succeeds.
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

void tVehiclePassengerTrack::fCornerWeights(Ekr::f32 x, Ekr::f32 z, Ekr::f32 (&weights)[4]) noexcept
{
    // Maps -1..1 onto 0..1 and clamps what lies beyond, with positive x leaning left. For x = 0.5
    // and z = 0, left is 0.75 and front 0.5, which gives 0.375, 0.125, 0.375 and 0.125.
    const Ekr::f32 left = std::clamp(x * 0.5f + 0.5f, 0.0f, 1.0f);
    const Ekr::f32 front = std::clamp(z * 0.5f + 0.5f, 0.0f, 1.0f);
    weights[0] = front * left;
    weights[1] = front * (1.0f - left);
    weights[2] = (1.0f - front) * left;
    weights[3] = (1.0f - front) * (1.0f - left);
}

Ekr::tRefCounterPtr<tVehiclePassengerTrack>
tVehiclePassengerTrack::fBuild(const tVehiclePassengerTrackDesc& desc)
{
    Ekr::Anim::tAnimTrackList children;
    // The order of this list fixes the child indices, and it must match the order in which
    // `fCornerWeights` fills its array.
    if (!GameAnim::fBuildChildren(
            {desc.mFrontLeftAnim, desc.mFrontRightAnim, desc.mBackLeftAnim, desc.mBackRightAnim},
            Ekr::Anim::tKeyFrameTrackDesc(), children))
    {
        return Ekr::tRefCounterPtr<tVehiclePassengerTrack>();
    }
    return Ekr::tRefCounterPtr<tVehiclePassengerTrack>(new tVehiclePassengerTrack(children, desc));
}

tVehiclePassengerTrack* tVehiclePassengerTrack::fPush(const tVehiclePassengerTrackDesc& desc,
                                                      Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    const Ekr::tRefCounterPtr<tVehiclePassengerTrack> track = fBuild(desc);
    if (track.fGetRawPtr() != nullptr)
    {
        skeleton.fPushTrack(track.fGetRawPtr());
    }
    // The returned pointer holds no reference: the local counted one is released here, so the
    // track lives on only through other holders.
    return track.fGetRawPtr();
}

tVehiclePassengerTrack* tVehiclePassengerTrack::fPushBeforeTag(const tVehiclePassengerTrackDesc& desc,
                                                               Ekr::Anim::tAnimatedSkeleton& skeleton,
                                                               const Ekr::tStringPtr& tag)
{
    const Ekr::tRefCounterPtr<tVehiclePassengerTrack> track = fBuild(desc);
    if (track.fGetRawPtr() != nullptr)
    {
        skeleton.fPushTrackBeforeTag(track.fGetRawPtr(), tag);
    }
    return track.fGetRawPtr();
}

void tVehiclePassengerTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                                   Ekr::f32 parentWeight)
{
    // With no sway each corner gets 0.25, an even mix of the four poses; the sign of the zero
    // makes no difference.
    Ekr::f32 x = -0.0f;
    Ekr::f32 z = -0.0f;
    if (mAcc != nullptr)
    {
        x = mAcc->mSway.x;
        z = mAcc->mSway.z;
    }
    // Checked after the spring, so the override replaces both axes whether or not there is one.
    if (GameAnimDevVars::gCharacterLeanOverride.mValue)
    {
        x = GameAnimDevVars::gCharacterLeftRight.mValue;
        z = GameAnimDevVars::gCharacterFrontBack.mValue;
    }
    Ekr::f32 weights[4];
    fCornerWeights(x, z, weights);
    Ekr::Anim::tAnimTrackList& children = fChildren();
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        // Set before the base step runs, so that the step works with this frame's lean rather than
        // the last one's.
        children[i]->fSetBlendScale(weights[i]);
    }
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}
} // namespace Gav
