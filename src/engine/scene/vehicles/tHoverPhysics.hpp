#pragma once

// The flight model of helicopters, in its least form: the body holds its height unless told to
// climb (the climb command is a vertical acceleration; without one a vertical speed slows at the
// description's deceleration), accelerates horizontally along a move
// command of length up to 1 (a full command is the description's acceleration) within its top
// speed, turns toward a commanded heading and tilts with its horizontal acceleration. A dead body
// falls under gravity. The owning logic sets a description and an input and steps it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/vehicles/tSimpleRigidBody.hpp"

namespace Ekr
{
class tLogic;

namespace Physics
{
struct tHoverDescription
{
    s32 mProbeQueryFlags = 1;
    // The tilt at full acceleration (radians).
    f32 mMaxTilt = 0.f;
    // The turn rate toward the commanded heading (radians a second); 0 turns at once.
    f32 mHoverParam6 = 0.f;
    f32 mHoverParam7 = 0.f;
    f32 mHoverParam8 = 0.f;
    f32 mHoverParam9 = 0.f;
    f32 mMaxSpeed = 0.f;
    f32 mAICruiseFraction = 0.f;
    f32 mAcceleration = 0.f;
    f32 mDeceleration = 0.f;
    f32 mHoverParam10 = 0.f;
    f32 mHoverParam11 = 0.f;
    f32 mHoverParam12 = 0.f;
    f32 mHoverParam13 = 0.f;
    f32 mHoverParam14 = 0.f;
    f32 mHoverParam18 = 0.f;
    // Minus the lowest y of the model's bounds.
    f32 mGroundOffset = 0.f;
    f32 mHoverParam19 = 0.f;
    f32 mHoverParam20 = 0.f;
    f32 mHoverParam21 = 0.f;
};

struct tHoverInput
{
    f32 mClimb = 0.f;
    f32 mHeading = 0.f;
    f32 mMoveX = 0.f;
    f32 mMoveZ = 0.f;
    // [0] heading and move are valid, [1] start-up (the owner moves the body), [2], [3] further
    // switches.
    u8 mFlags[4] = {0, 0, 0, 0};
};

class tHoverPhysics : public tSimpleRigidBody
{
public:
    static const tPhysicalClassToken cClassToken;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tSimpleRigidBody::fQueryDerived(token);
    }

    void fSetDescription(const tHoverDescription& description) noexcept { mDescription = description; }
    const tHoverDescription& fDescription() const noexcept { return mDescription; }
    void fSetInput(const tHoverInput& input) noexcept { mInput = input; }
    const tHoverInput& fInput() const noexcept { return mInput; }
    void fSetTransform(const Math::tMat3f& transform) noexcept;
    // The transform, with speeds and tilts reset and the heading taken from it.
    void fTeleport(const Math::tMat3f& transform) noexcept;
    // A physics parameter its owner hands on (a parameter's key and value): the hover body takes
    // none.
    void fSetPhysicsParameter(const void* /*parameter*/, f32 /*value*/) noexcept {}
    // One step; nothing when dt is not above 0 or while the input's start-up flag is set.
    void fStep(tLogic& owner, f32 dt) noexcept;
    void fSetDead() noexcept { mDead = 1; }
    bool fDead() const noexcept { return mDead != 0; }
    // The vertical command that brings the body to the height: 2 (target - y) - 0.5 vy.
    f32 fHeightCommand(f32 targetHeight) const noexcept;

    f32 fHorizontalSpeed() const noexcept;
    f32 fHeading() const noexcept { return mHeading; }
    // The larger of the speed share and the tilt share of their limits.
    f32 fStrain() const noexcept;
    // Pitch (along the nose) and roll tilt, radians.
    f32 fTilt(u32 axis) const noexcept { return mTilt[axis & 1]; }
    // Kept by the owner from its ground ray.
    f32 fHeightAboveGround() const noexcept { return mHeightAboveGround; }
    void fSetHeightAboveGround(f32 height) noexcept { mHeightAboveGround = height; }

private:
    tHoverDescription mDescription;
    tHoverInput mInput;
    f32 mHeading = 0.f;
    f32 mTilt[2] = {0.f, 0.f};
    f32 mHeightAboveGround = 0.f;
    u32 mDead = 0;
};
} // namespace Physics
} // namespace Ekr
