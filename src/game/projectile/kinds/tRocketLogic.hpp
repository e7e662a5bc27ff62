#pragma once

// The self-propelled, optionally guided rocket: its own motor (a transform, a velocity and a
// thrust that may be delayed and ramped in), sag under gravity, homing on a point or entity in
// one of three guidance modes with a limited turn rate, a proximity fuse that fires when the
// rocket starts moving away from its target close to it, and player flight in the shell
// camera. Guidance and flight run on the co-render workers; the kick-in timer, the fuse and
// steering on the main thread.

#include "game/projectile/tProjectileLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
struct tRocketMotor
{
    Ekr::Math::tMat3f mXForm = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::f32 mThrust = 0.0f;
    Ekr::f32 mThrustDelay = 0.0f;
    // 1 while a smoothed thrust has not ramped in; falls at 0.5 per second once thrust runs.
    Ekr::f32 mThrustRamp = 0.0f;

    // Delay, ramp and thrust over the flight time t, then the position.
    void fStep(Ekr::f32 t) noexcept;
};

class tRocketLogic : public tDerivedLogic<tRocketLogic, tProjectileLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    enum : Ekr::s32
    {
        cGuidanceStraightFire = 0,
        cGuidanceLazyLock = 1,
        cGuidanceFullLock = 2,
    };

    tRocketLogic() = default;

    void fOnDelete() override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;
    Ekr::f32 fSteer(Ekr::f32 aimX, Ekr::f32 moveY, Ekr::f32 dt) override;
    // Steering with a pitch input too (the aim stick's y).
    Ekr::f32 fSteer(Ekr::f32 aimX, Ekr::f32 aimY, Ekr::f32 moveY, Ekr::f32 dt);
    void fSetTarget(Ekr::tEntity* entity, const Ekr::Math::tVec3f& point) override;
    Ekr::Math::tVec3f& fVelocity() override { return mMotor.mVelocity; }
    void fSetVelocity(const Ekr::Math::tVec3f& velocity) override { mMotor.mVelocity = velocity; }
    void fInitPhysics() override;
    void fInheritFrom(tProjectileLogic& other) override;
    // The burst child's set-up with the flight step of dt.
    void fInheritFromRocket(tProjectileLogic& parent, Ekr::f32 dt);

    const tRocketMotor& fMotor() const noexcept { return mMotor; }
    tRocketMotor& fMotor() noexcept { return mMotor; }
    Ekr::f32 fTurnRate() const noexcept { return mTurnRate; }
    void fSetTurnRate(Ekr::f32 degreesPerSecond) noexcept { mTurnRate = degreesPerSecond; }
    bool fGuided() const noexcept { return mGuided; }
    const Ekr::Math::tVec3f& fTargetPoint() const noexcept { return mTargetPoint; }

    Ekr::s32 mGuidanceMode = cGuidanceStraightFire;
    Ekr::s32 mNextGuidanceMode = cGuidanceStraightFire;
    Ekr::f32 mGuidanceKickinTimer = -1.0f;
    Ekr::f32 mThrustDelayTimer = -1.0f;
    bool mSmoothThrust = false;
    Ekr::f32 mShellCamSteerRate = 0.5f;

protected:
    // Turns the motor towards the aim, at most the turn rate over dt.
    void fHome(const Ekr::Math::tVec3f& aim, Ekr::f32 dt);

    tRocketMotor mMotor;
    Ekr::tEntityWeakPtr mTarget;
    Ekr::Math::tVec3f mTargetPoint{0.0f, 0.0f, 0.0f};
    bool mGuided = false;
    Ekr::f32 mTurnRate = 0.0f;
    Ekr::f32 mLastTargetDistSq = 0.0f;
    Ekr::f32 mInitialTargetDist = 1.0f;
    Ekr::f32 mDropSpeed = 0.0f;
    Ekr::f32 mDrop = 0.0f;
    Ekr::f32 mSpinAngle = 0.0f;
    Ekr::f32 mSpinRate = 10.0f;
};

// The forward axis (third column) of the matrix made the direction, up (0, 1, 0).
void fOrientForward(Ekr::Math::tMat3f& matrix, const Ekr::Math::tVec3f& forward);
// The vector turned about the unit axis by the angle (radians).
Ekr::Math::tVec3f fRotateAbout(const Ekr::Math::tVec3f& v, const Ekr::Math::tVec3f& axis, Ekr::f32 angle);
} // namespace Gav
