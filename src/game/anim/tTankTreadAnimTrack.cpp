/*
 * Drives two-child blend tracks from live vehicle and turret state, read anew in each step before
 * the base class step runs. The tread track plays both children at full weight and varies their
 * speeds, one per side, with the spin of the vehicle's first two wheels. The velocity track leaves
 * speeds alone and shares the weight between a low and a high animation. Child order carries the
 * meaning in both, and the vehicle or turret must outlive the stepping, as only a plain pointer is
 * kept.
 */
#include "game/anim/tTankTreadAnimTrack.hpp"

#include "game/turret/tTurretLogic.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"

namespace Gav
{
namespace
{
// Revolutions per second of a wheel state; 0 for one the vehicle does not have.
Ekr::f32 fRevolutions(const tWheeledVehicleLogic& vehicle, Ekr::u32 wheel) noexcept
{
    const Ekr::tGrowableArray<Ekr::Physics::tVehicleWheel>& wheels = vehicle.fDrivePhysics().fWheels();
    // Dividing by two pi turns radians into turns: a spin rate of 12.566 gives about 2. The sign
    // is kept, so a wheel spinning backwards gives a negative result.
    return wheel < wheels.fCount() ? wheels[wheel].mSpinRate * (1.0f / 6.2831855f) : 0.0f;
}
} // namespace

tTankTreadAnimTrack::tTankTreadAnimTrack(Ekr::Anim::tAnimTrackList& children,
                                         const tTankTreadAnimTrackDesc& desc)
    : tBlendTrack(children, desc), mVehicle(desc.mVehicle)
{
    // Adds to the flags the base constructor has set instead of replacing them.
    fSetFlags(fFlags() | Ekr::Anim::ANIM_TRACK_DIRECT_EVAL);
}

Ekr::Rtti::tClassId tTankTreadAnimTrack::fClassId() noexcept
{
    // Drawn once, on the first call, and the same for the rest of the run. The value depends on
    // the order of first calls, so it should not be saved.
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tTankTreadAnimTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tTankTreadAnimTrack* tTankTreadAnimTrack::fPush(const tTankTreadAnimTrackDesc& desc,
                                                Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    // Checked before anything is built, so a refused push leaves the skeleton untouched; callers
    // must expect null.
    if (desc.mVehicle == nullptr || desc.mLeftAnim == nullptr || desc.mRightAnim == nullptr)
    {
        return nullptr;
    }
    Ekr::Anim::tAnimTrackList children;
    for (const Ekr::lip::tKeyFrameAnimation* animation : {desc.mLeftAnim, desc.mRightAnim})
    {
        Ekr::Anim::tKeyFrameTrackDesc child(animation);
        static_cast<Ekr::Anim::tAnimTrackDesc&>(child) = desc;
        // Set after the base copy so that the copy cannot replace it, and read before the new
        // track is pushed.
        child.mStartTime = Ekr::Anim::tKeyFrameTrack::fCurrentTimeOfTrack(animation, skeleton);
        children.fPushBack(Ekr::Anim::tAnimTrackPtr(new Ekr::Anim::tKeyFrameTrack(child)));
    }
    const Ekr::tRefCounterPtr<tTankTreadAnimTrack> track(new tTankTreadAnimTrack(children, desc));
    skeleton.fPushTrack(track.fGetRawPtr());
    // The local reference ends here, so the caller gets a borrowed pointer, good only while
    // something else, such as the skeleton, holds the track.
    return track.fGetRawPtr();
}

void tTankTreadAnimTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                                Ekr::f32 parentWeight)
{
    Ekr::Anim::tAnimTrackList& children = fChildren();
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        children[i]->fSetBlendScale(1.0f);
        // Index 0 is both the left child and wheel 0, index 1 the right child and wheel 1. A
        // missing wheel gives a time scale of 0.
        children[i]->fSetTimeScale(fRevolutions(*mVehicle, i));
    }
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}

tVelocityBlendTrack::tVelocityBlendTrack(Ekr::Anim::tAnimTrackList& children,
                                         const tVelocityBlendTrackDesc& desc)
    : tBlendTrack(children, desc), mTurret(desc.mTurret)
{
}

Ekr::Rtti::tClassId tVelocityBlendTrack::fClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

Ekr::Anim::tAnimTrack* tVelocityBlendTrack::fQueryDerived(Ekr::Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

tVelocityBlendTrack* tVelocityBlendTrack::fPush(const tVelocityBlendTrackDesc& desc,
                                                Ekr::Anim::tAnimatedSkeleton& skeleton)
{
    return GameAnim::fPushTrack<tVelocityBlendTrack>(desc, skeleton, desc.mTurret,
                                                     {desc.mLowAnim, desc.mHighAnim});
}

void tVelocityBlendTrack::fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
                                Ekr::f32 parentWeight)
{
    // Used as returned, without a clamp: 0.25 weights low by 0.75 and high by 0.25.
    const Ekr::f32 c = mTurret->fVelocityFraction();
    fChildren()[0]->fSetBlendScale(1.0f - c);
    fChildren()[1]->fSetBlendScale(c);
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
}
} // namespace Gav
