#pragma once

// The motion body of the hover vehicle: a kinematic body that its vehicle steps once a frame. It
// turns toward a target heading with a damped yaw rate, accelerates and brakes in the ground
// plane up to its top speed, leans into turns and acceleration through a damped spring, floats
// at its hover height above the ground a vertical ray finds and is pushed out of nearby
// obstacles. The vehicle reads back the world matrix and the velocity; the replicated state
// writes the input record directly. While "Physics_Hover_DrawDebug" is on, the obstacle probe
// and each contact's normal are drawn.
//
// It shares its parameter and input records with the other hover bodies (tHoverDescription,
// tHoverInput). Read by this body, in their order: enabled, lean-in-acceleration angle, turn
// gain and damping in alternate mode, turn gain and damping otherwise, top speed, a value the
// vehicle keeps, acceleration, braking deceleration, tilt-spring stiffness and damping, the
// largest yaw lean, the heading frame's turn factor, the acceleration alignment floor, the hover
// height when controlled, the rest height when not, the vertical clamp and the vertical gains
// with and without input. The input's flags are controlled, frozen, hold-height and alternate.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/vehicles/tHoverPhysics.hpp"

namespace Ekr
{
class tEntity;
class tSceneGraph;
} // namespace Ekr

namespace Ekr::Physics
{
using tHoverParams = tHoverDescription;

// An obstacle's shape: the closest point of its surface to a point.
class tObstacleShape : public tRefCounter
{
public:
    virtual ~tObstacleShape() = default;
    virtual Math::tVec3f fClosestPoint(const Math::tVec3f& point) const = 0;
};

struct tHoverObstacle
{
    Math::tVec3f mLastPoint{0.f, 0.f, 0.f};
    Math::tVec3f mLastNormal{0.f, 1.f, 0.f};
    tRefCounterPtr<tObstacleShape> mShape;
};

// What the body asks of its vehicle: the scene's ray cast of a segment from a start along a
// vector, answering the hit fraction in [0, 1] or a value outside it for no hit.
class tHoverBodyOwner
{
public:
    virtual f32 fRayCast(const Math::tVec3f& start, const Math::tVec3f& delta) const = 0;

protected:
    ~tHoverBodyOwner() = default;
};

// The scene's ray cast: the nearest hit among the scene's ray sets of the entities whose game
// tags meet the mask, the vehicle's own entity and everything below it left out; 2 (no hit)
// without a scene.
class tHoverSceneGround final : public tHoverBodyOwner
{
public:
    tHoverSceneGround(const tSceneGraph* sceneGraph, const tEntity* vehicle, u32 tags) noexcept
        : mSceneGraph(sceneGraph), mVehicle(vehicle), mTags(tags)
    {
    }
    f32 fRayCast(const Math::tVec3f& start, const Math::tVec3f& delta) const override;

private:
    const tSceneGraph* mSceneGraph;
    const tEntity* mVehicle;
    u32 mTags;
};

class tHoverBody : public tStandard
{
public:
    static const tPhysicalClassToken cClassToken;
    // Flags of the input record.
    enum : u32
    {
        cInputControlled,
        cInputFrozen,
        cInputHoldHeight,
        cInputAlternate
    };

    tHoverBody() noexcept;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tStandard::fQueryDerived(token);
    }

    void fSetParams(const tHoverParams& params) noexcept { mParams = params; }
    const tHoverParams& fParams() const noexcept { return mParams; }
    void fSetInput(const tHoverInput& input) noexcept { mInput = input; }
    tHoverInput& fInput() noexcept { return mInput; }
    // The next step starts again from the body's world matrix.
    void fRequestReset() noexcept { mResetRequested = true; }
    // Places the body and stops it: the heading and its frame follow the matrix's Z axis, the
    // input goes back to the default (hold-height only), the activity to 1.
    void fSetTransform(const Math::tMat3f& transform) noexcept;

    void fAddObstacle(const tHoverObstacle& obstacle) { mObstacles.fPushBack(obstacle); }
    // The current list becomes the previous one and is emptied.
    void fArchiveObstacles();
    void fSetProbe(const Math::tVec3f& centreOffset, f32 radius) noexcept
    {
        mProbeOffset = centreOffset;
        mProbeRadius = radius;
    }

    void fStep(const tHoverBodyOwner& owner, f32 dt) noexcept;

    f32 fHeading() const noexcept { return mHeading; }
    f32 fSpeed() const noexcept { return mSpeed; }
    f32 fYawRate() const noexcept { return mYawRate; }
    Math::tVec2f fPlanarVelocity() const noexcept { return mPlanarVelocity; }
    f32 fHeightAboveGround() const noexcept { return mGroundOffset; }
    f32 fSmoothedHoverHeight() const noexcept { return mHoverHeight; }
    f32 fActivity() const noexcept { return mActivity; }
    f32 fAccelerationRatio() const noexcept { return mAccelerationRatio; }
    Math::tVec2f fTilt() const noexcept { return mTiltPosition; }
    const Math::tMat3f& fHeadingFrame() const noexcept { return mHeadingFrame; }
    const tGrowableArray<tHoverObstacle>& fObstacles() const noexcept { return mObstacles; }
    const tGrowableArray<tHoverObstacle>& fPreviousObstacles() const noexcept { return mPreviousObstacles; }

    // The angle brought into [-pi, pi] by whole turns.
    static f32 fWrapSigned(f32 angle) noexcept;

private:
    // Steps 2 to 7: the yaw, the planar velocity and the lean.
    void fStepPlanar(f32 dt) noexcept;
    // Steps 8 and 9: the ground below the new position and the height; the new height.
    f32 fStepVertical(const tHoverBodyOwner& owner, const Math::tVec2f& position, f32 dt) noexcept;
    void fPushOutOfObstacles() noexcept;

    tHoverParams mParams;
    bool mResetRequested = false;
    Math::tMat3f mHeadingFrame = Math::tMat3f::cIdentity;
    tHoverInput mInput;
    f32 mHeading = 0.f;
    f32 mSpeed = 0.f;
    f32 mHoverHeight = 0.f;
    f32 mGroundOffset = 0.f;
    f32 mYawRate = 0.f;
    Math::tVec2f mPlanarVelocity{0.f, 0.f};
    Math::tVec3f mPreviousVelocity{0.f, 0.f, 0.f};
    Math::tVec3f mVelocityChange{0.f, 0.f, 0.f};
    f32 mAccelerationRatio = 0.f;
    Math::tVec2f mTiltPosition{0.f, 0.f};
    Math::tVec2f mTiltVelocity{0.f, 0.f};
    Math::tVec2f mTiltStiffness{10.f, 10.f};
    Math::tVec2f mTiltDamping{5.f, 5.f};
    f32 mActivity = 1.f;
    f32 mActivityRate = 0.01f;
    f32 mActivityRateOff = 0.01f;
    f32 mRampDuration = 1.f;
    f32 mRampClock = 0.f;
    Math::tVec3f mProbeOffset{0.f, 0.f, 0.f};
    f32 mProbeRadius = 0.f;
    tGrowableArray<tHoverObstacle> mObstacles;
    tGrowableArray<tHoverObstacle> mPreviousObstacles;
};
} // namespace Ekr::Physics
