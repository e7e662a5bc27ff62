/*
 * Moves a ballistic shell along its arc and decides whether it bounces, bursts or ends.
 * fInitPhysics fills mPhysics from the owner's placement and the weapon descriptor; after that
 * fStep advances mPhysics and derives the next transform from it. A hit first tries a bounce,
 * which rewrites mPhysics, and otherwise goes to the base class. A burst spawns children that copy
 * the parent's mPhysics, get a random push and take one step before the parent ends.
 */
#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/projectile/kinds/tShellServices.hpp"

#include "game/camera/tShellCamera.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gSteerRate("Gameplay_Weapon_ShellCam_ShellSteerRate", 0.5f);
tDevVarFloat gBounceMinXZ("Gameplay_ShellLogic_Bounce_MinXZVelocity", 10.0f);
tDevVarFloat gBounceMinY("Gameplay_ShellLogic_Bounce_MinYVelocity", 5.0f);
tDevVarFloat gBounceLift("Gameplay_ShellLogic_Bounce_NewPosYOffset", 1.5f);

constexpr u32 cShellTagGround = 0x1;

// The vector turned about the world's up axis.
Math::tVec3f fYaw(const Math::tVec3f& v, f32 angle)
{
    // A positive angle turns +z towards +x: (0, 0, 1) by 90 degrees gives (1, 0, 0). Height is
    // untouched.
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    return Math::tVec3f(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}
} // namespace

Math::tMat3f fRollAboutZ(const Math::tMat3f& transform, f32 angle)
{
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // Both axes are copied first, since each new axis needs both old ones. At 90 degrees x becomes
    // the old y and y the old -x.
    const Math::tVec3f x = transform.fXAxis();
    const Math::tVec3f y = transform.fYAxis();
    Math::tMat3f rolled = transform;
    rolled.fSetXAxis(x * c + y * s);
    rolled.fSetYAxis(y * c - x * s);
    return rolled;
}

Math::tVec3f fForwardHalfDirection(tRandom& random, const Math::tMat3f& frame)
{
    // The components are drawn in separate statements because C++ leaves the evaluation order of
    // function arguments open, which could change the result for a given seed.
    Math::tVec3f d;
    do
    {
        // Three draws in a fixed order.
        d.x = random.fFloatMinusOneToOne();
        d.y = random.fFloatMinusOneToOne();
        d.z = random.fFloatMinusOneToOne();
    } while (std::fabs(d.x) <= 1e-5f && std::fabs(d.y) <= 1e-5f && std::fabs(d.z) <= 1e-5f);
    d = d / d.fLength();
    // Mirrors the rear half forward instead of drawing again. The retry above keeps the division
    // by the length away from zero.
    d.z = std::fabs(d.z);
    return frame.fXformVector(d);
}

const tLogicClassToken tShellLogic::cClassToken{"tShellLogic"};

Ekr::tEntity* tShellServices::fSpawnBurstChild(tShellLogic& shell, const Ekr::tFilePathPtr& path)
{
    // A missing path or root yields null, and fBurst then skips that child.
    return !path.fNull() && shell.fRootEntity() != nullptr ? shell.fRootEntity()->fSpawnChildImmediate(path) : nullptr;
}

tShellLogic::tShellLogic() : mShellCamSteerRate(gSteerRate)
{
}

void tShellLogic::fInitPhysics()
{
    const tEntity* owner = fOwnerEntity();
    const Math::tMat3f matrix = owner != nullptr ? owner->fGetMatrix() : mNextXForm;
    mSideAxis = Math::tVec3f(matrix.fXAxis()).fNormalizeSafe(Math::tVec3f(1.0f, 0.0f, 0.0f));
    mPhysics.mPosition = matrix.fTranslation();
    mPhysics.mVelocity = mVelocity;
    // Without a descriptor the shell keeps its defaults: gravity of -9.8, no spin and no bounces.
    if (const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr())
    {
        const tWeaponOverrides* overrides = mShotData.fOverrides();
        mPhysics.mGravity.y = desc->fGravity(overrides);
        mSpinRate = desc->mRollRate;
        mBouncesLeft = static_cast<s32>(desc->fBounceCount(overrides));
        mBounceRestitution = desc->fBounceRestitution(overrides);
        mHoldNextHit = mBouncesLeft == 0;
    }
}

void tShellLogic::fStep(f32 dt)
{
    // Scaling the time rather than the speed keeps a slowed shell on the same arc; it merely takes
    // longer to fly it.
    const f32 t = dt * mTimeMultiplier;
    // The arc under constant gravity, exact over the step: a shell lands where and when it would
    // at any frame step (a semi-implicit step falls faster by half a step's fall per step).
    mPhysics.mPosition += mPhysics.mVelocity * t + mPhysics.mGravity * (0.5f * t * t);
    // Must follow the position update, which needs the velocity from the start of the step.
    // Falling from rest for 1 s gives y = -4.9; swapped, it would give -14.7.
    mPhysics.mVelocity += mPhysics.mGravity * t;
    const tEntity* owner = fOwnerEntity();
    const Math::tVec3f from = owner != nullptr ? owner->fGetPosition() : mNextXForm.fTranslation();
    // The nose follows the way actually travelled from the owner's present place; if there was no
    // movement it falls back to +z.
    const Math::tVec3f direction = Math::tVec3f(mPhysics.mPosition - from).fNormalizeSafe(Math::tVec3f(0.0f, 0.0f, 1.0f));
    const Math::tVec3f x = mSideAxis;
    const Math::tVec3f y = Math::tVec3f(direction.fCross(x)).fNormalizeSafe(Math::tVec3f(0.0f, 1.0f, 0.0f));
    // The side axis has priority: z is the direction of travel without its part along x. That is
    // why fSteer must turn mSideAxis along with the velocity.
    const Math::tVec3f z = x.fCross(y);
    Math::tMat3f next = Math::tMat3f::cIdentity;
    next.fSetXAxis(x);
    next.fSetYAxis(y);
    next.fSetZAxis(z);
    next.fSetTranslation(mPhysics.mPosition);
    mSpinAngle += mSpinRate * t;
    // The summed angle is applied to a freshly built frame, so rounding errors do not pile up in
    // the axes.
    mNextXForm = fRollAboutZ(next, mSpinAngle);
    fCheckLevelBounds();
}

void tShellLogic::fMoveST(f32 frameTime)
{
    tProjectileLogic::fMoveST(frameTime);
    // Frame time, not flight time: a slowed shell bursts on time. A countdown that lands on 0
    // exactly bursts too (it would otherwise stop there for good).
    if (mBurstCountdown > 0.0f)
    {
        mBurstCountdown -= frameTime;
        if (mBurstCountdown <= 0.0f)
        {
            fBurst(frameTime);
        }
    }
}

f32 tShellLogic::fSteer(f32 aimX, f32 moveY, f32 dt)
{
    fUpdateTimeMultiplier(moveY, dt);
    // Aiming to positive x gives a negative angle: at a rate of 0.5, full aim for 0.1 s turns by
    // -0.05 radians. The caller gets the rate per second, not this angle.
    const f32 rate = -(mShellCamSteerRate * aimX);
    const f32 angle = rate * dt;
    fSetVelocity(fYaw(fVelocity(), angle));
    mSideAxis = Math::tVec3f(fYaw(mSideAxis, angle)).fNormalizeSafe(Math::tVec3f(1.0f, 0.0f, 0.0f));
    if (tEntity* owner = fOwnerEntity())
    {
        // Turns the axes in place and leaves the owner's position alone.
        Math::tMat3f turned = owner->fGetMatrix();
        turned.fSetXAxis(fYaw(turned.fXAxis(), angle));
        turned.fSetYAxis(fYaw(turned.fYAxis(), angle));
        turned.fSetZAxis(fYaw(turned.fZAxis(), angle));
        owner->fMoveToXForm(turned);
    }
    return rate;
}

bool tShellLogic::fTryBounce()
{
    const tEntity* hit = mHitEntity.fGetEntity();
    if (mBouncesLeft <= 0 || hit == nullptr || !hit->fHasAnyGameTag(cShellTagGround))
    {
        return false;
    }
    --mBouncesLeft;
    const Math::tVec3f& n = mHitNormal;
    // This is a reference into mPhysics, so the comparisons with the old velocity must be done
    // before the new one is stored.
    const Math::tVec3f& v = mPhysics.mVelocity;
    const f32 e = 2.0f * v.fDot(n);
    // Mirrors the velocity at the surface, which needs a normal of unit length, then scales it.
    // (20, -10, 0) on flat ground with restitution 0.5 gives (10, 5, 0).
    const Math::tVec3f w = (v - n * e) * mBounceRestitution;
    // A shell followed by the camera must not bounce back against its horizontal course; a turn of
    // 90 degrees or more is refused.
    if (mFollowedByCamera && w.x * v.x + w.z * v.z <= 0.0f)
    {
        return false;
    }
    const f32 minXZ = gBounceMinXZ.mValue;
    // The upward limit may be met exactly, the horizontal one must be exceeded: with limits 5 and
    // 10, (10, 5, 0) is refused and (10.1, 5, 0) passes. The negated comparison also refuses a
    // horizontal speed that is NaN.
    if (w.y < gBounceMinY.mValue || !(w.x * w.x + w.z * w.z > minXZ * minXZ))
    {
        return false;
    }
    mPhysics.mPosition = mNextXForm.fTranslation() + Math::tVec3f(0.0f, gBounceLift.mValue, 0.0f);
    mPhysics.mVelocity = w;
    fIgnoreHit();
    mHoldNextHit = mBouncesLeft == 0;
    return true;
}

void tShellLogic::fOnHit(tEntity* entity)
{
    if (fTryBounce())
    {
        return;
    }
    // Drops the remaining bounces, so a refused bounce is not tried again.
    mBouncesLeft = 0;
    tProjectileLogic::fOnHit(entity);
}

void tShellLogic::fStopFlight()
{
    mSpinRate = 0.0f;
    mSpinAngle = 0.0f;
    mSideAxis = Math::tVec3f(1.0f, 0.0f, 0.0f);
    mPhysics.mVelocity = Math::tVec3f(0.0f, 0.0f, 0.0f);
    mPhysics.mGravity = Math::tVec3f(0.0f, 0.0f, 0.0f);
    if (const tEntity* owner = fOwnerEntity())
    {
        // Takes the owner's placement back into the flight state, so a later step, now without
        // velocity or gravity, stays there.
        mPhysics.mPosition = owner->fGetPosition();
        mNextXForm = owner->fGetMatrix();
    }
}

void tShellLogic::fBurst(f32 dt)
{
    tEntity* owner = fOwnerEntity();
    // A count of 0 stops here just while the countdown still holds its unset value of -1. Once a
    // countdown has run out, the shell passes and ends without children.
    if (owner == nullptr || owner->fSceneGraph() == nullptr || (mBurstCount < 1 && mBurstCountdown == -1.0f))
    {
        return;
    }
    for (s32 i = 0; i < mBurstCount; ++i)
    {
        tEntity* child = tShellServices::fGet().fSpawnBurstChild(*this, mBurstPath);
        tProjectileLogic* projectile = child != nullptr ? fLogicCast<tProjectileLogic>(child->fLogic()) : nullptr;
        if (projectile == nullptr)
        {
            continue;
        }
        if (mShotData.mWeapon)
        {
            mShotData.mWeapon->fAddLiveProjectile(projectile);
        }
        if (tShellLogic* shell = fLogicCast<tShellLogic>(projectile))
        {
            shell->fInheritFromShell(*this, dt);
        }
        else
        {
            projectile->fInheritFrom(*this);
        }
        if (tShellCamera* camera = fShellCamera())
        {
            camera->fOnBurst();
        }
    }
    // Comes after the loop because the children read this shell's physics and its owner's matrix.
    fEnd();
}

void tShellLogic::fInheritFrom(tProjectileLogic& other)
{
    fInheritFromShell(other, 0.0f);
}

void tShellLogic::fInheritFromShell(tProjectileLogic& parent, f32 dt)
{
    tProjectileLogic::fInheritFrom(parent);
    tShellLogic* shell = fLogicCast<tShellLogic>(&parent);
    if (shell != nullptr)
    {
        // Must precede the random offset and spread below, which are added to the parent's
        // position and velocity.
        mPhysics = shell->mPhysics;
        mShellCamSteerRate = shell->mShellCamSteerRate;
        mBurstOffset = shell->mBurstOffset;
        mBurstSpread = shell->mBurstSpread;
        mDamageScale = shell->mBurstDamageMod;
    }
    const tEntity* parentEntity = parent.fOwnerEntity();
    const Math::tMat3f frame = parentEntity != nullptr ? parentEntity->fGetMatrix() : Math::tMat3f::cIdentity;
    Math::tMat3f rotation = frame;
    rotation.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 0.0f));
    const Math::tVec3f d = fForwardHalfDirection(tUnitLogic::fRandom(), rotation);
    mPhysics.mPosition += d * mBurstOffset;
    mPhysics.mVelocity += d * mBurstSpread;
    if (shell != nullptr)
    {
        mSideAxis = shell->mSideAxis;
        mSpinRate = shell->mSpinRate;
        mBounceRestitution = shell->mBounceRestitution;
        // A child with a descriptor starts with that descriptor's full bounce count, otherwise
        // with what the parent had left.
        mBouncesLeft = mShotData.mDesc ? static_cast<s32>(mShotData.mDesc->fBounceCount(mShotData.fOverrides()))
                                       : shell->mBouncesLeft;
    }
    if (tEntity* owner = fOwnerEntity())
    {
        Math::tMat3f placed = frame;
        // The owner is moved before the step, because fStep takes the nose direction from the
        // owner's position to the new one.
        placed.fSetTranslation(mPhysics.mPosition);
        owner->fMoveToXForm(placed);
    }
    fStep(dt);
}
} // namespace Gav
