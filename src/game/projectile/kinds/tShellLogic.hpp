#pragma once

// The artillery and mortar shell: a projectile on a ballistic arc (semi-implicit Euler under
// gravity, scaled by the time multiplier) that spins about its own axis, may bounce off ground
// (game-tag bit 0) a limited number of times, can be steered and slowed in the shell camera,
// and bursts into child projectiles when its countdown runs out or `fBurst` is called. Land
// mines and the two missiles derive from it. The flight step runs on the co-render workers;
// bursts, bounces and steering on the main thread.

#include "engine/base/files/tFilePathPtr.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tRandom;
}

namespace Gav
{
// The ballistic state ("ShellPhysics"), embedded in the shell.
struct tShellPhysics
{
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mGravity{0.0f, -9.8f, 0.0f};
};

class tShellLogic : public tDerivedLogic<tShellLogic, tProjectileLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // A burst spawns its children through tShellServices.

    tShellLogic();

    void fMoveST(Ekr::f32 frameTime) override;
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;
    Ekr::f32 fSteer(Ekr::f32 aimX, Ekr::f32 moveY, Ekr::f32 dt) override;
    bool fCanBurst() const override { return mBurstCount != 0; }
    Ekr::Math::tVec3f& fVelocity() override { return mPhysics.mVelocity; }
    void fSetVelocity(const Ekr::Math::tVec3f& velocity) override { mPhysics.mVelocity = velocity; }
    void fInitPhysics() override;
    void fInheritFrom(tProjectileLogic& other) override;
    void fBurst(Ekr::f32 dt) override;

    // The child's set-up after the base copy: the parent shell's physics, offset and spread
    // along a random direction in its forward half, then one flight step of dt.
    void fInheritFromShell(tProjectileLogic& parent, Ekr::f32 dt);
    // True when it bounced (a bounce used up also when refused).
    bool fTryBounce();

    tShellPhysics& fPhysics() noexcept { return mPhysics; }
    Ekr::s32 fBouncesLeft() const noexcept { return mBouncesLeft; }
    void fSetBounces(Ekr::s32 count, Ekr::f32 restitution) noexcept
    {
        mBouncesLeft = count;
        mBounceRestitution = restitution;
    }
    const Ekr::Math::tVec3f& fSideAxis() const noexcept { return mSideAxis; }

    Ekr::f32 mShellCamSteerRate;
    Ekr::s32 mBurstCount = 0;
    Ekr::f32 mBurstDamageMod = 1.0f;
    Ekr::f32 mBurstCountdown = -1.0f;
    Ekr::f32 mBurstOffset = 0.5f;
    Ekr::f32 mBurstSpread = 2.0f;
    Ekr::tFilePathPtr mBurstPath;
    Ekr::tStringPtr mBurstEffect;

protected:
    // Stops the flight where the shell lies (a landing mine).
    void fStopFlight();

    tShellPhysics mPhysics;
    Ekr::Math::tVec3f mSideAxis{0.0f, 0.0f, 0.0f};
    Ekr::f32 mSpinAngle = 0.0f;
    Ekr::f32 mSpinRate = 0.0f;
    Ekr::s32 mBouncesLeft = 0;
    Ekr::f32 mBounceRestitution = 1.0f;
};

// The transform rotated by the angle about its own z axis (in its local frame).
Ekr::Math::tMat3f fRollAboutZ(const Ekr::Math::tMat3f& transform, Ekr::f32 angle);
// A random unit direction with z >= 0 from the generator (three draws in [-1, 1), again while
// all lie within 1e-5), turned into world space by the rotation of the matrix.
Ekr::Math::tVec3f fForwardHalfDirection(Ekr::tRandom& random, const Ekr::Math::tMat3f& frame);
} // namespace Gav
