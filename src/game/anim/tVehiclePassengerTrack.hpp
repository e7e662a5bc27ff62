#pragma once

// The passenger track (script class "VehiclePassengerTrack"): a rider on a vehicle leans by
// blending four corner poses (front-left, front-right, back-left, back-right) by its spring's
// deflection, x left-right and z front-back, each -1..1. Without a spring, or under
// Gameplay_Vehicle_CharacterLeanOverride, the lean comes from elsewhere (no lean, or the two
// override values).

#include "game/anim/tGameAnimTrack.hpp"

namespace Ekr::Physics
{
class tSprungMass;
}

namespace Gav
{
class tVehiclePassengerTrackDesc : public Ekr::Anim::tAnimTrackDesc
{
public:
    const Ekr::lip::tKeyFrameAnimation* mFrontLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mFrontRightAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mBackLeftAnim = nullptr;
    const Ekr::lip::tKeyFrameAnimation* mBackRightAnim = nullptr;
    Ekr::Physics::tSprungMass* mAcc = nullptr;
};

class tVehiclePassengerTrack final : public Ekr::Anim::tBlendTrack
{
public:
    // Children: front-left, front-right, back-left, back-right.
    tVehiclePassengerTrack(Ekr::Anim::tAnimTrackList& children, const tVehiclePassengerTrackDesc& desc);
    static Ekr::Rtti::tClassId fClassId() noexcept;
    Ekr::Anim::tAnimTrack* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override;
    void fStep(Ekr::Anim::tAnimatedSkeleton& skeleton, Ekr::f32 dt, Ekr::s32 wrap,
               Ekr::f32 parentWeight) override;

    // The four corner weights of a lean: left = clamp(x / 2 + 1/2), front = clamp(z / 2 + 1/2),
    // front-left front x left and so on; they always add up to 1.
    static void fCornerWeights(Ekr::f32 x, Ekr::f32 z, Ekr::f32 (&weights)[4]) noexcept;

    // Null, with nothing pushed, when one of the animations is missing (a missing spring is
    // allowed: no lean).
    static tVehiclePassengerTrack* fPush(const tVehiclePassengerTrackDesc& desc,
                                         Ekr::Anim::tAnimatedSkeleton& skeleton);
    static tVehiclePassengerTrack* fPushBeforeTag(const tVehiclePassengerTrackDesc& desc,
                                                  Ekr::Anim::tAnimatedSkeleton& skeleton,
                                                  const Ekr::tStringPtr& tag);

private:
    static Ekr::tRefCounterPtr<tVehiclePassengerTrack> fBuild(const tVehiclePassengerTrackDesc& desc);
    Ekr::Physics::tSprungMass* mAcc;
};
} // namespace Gav
