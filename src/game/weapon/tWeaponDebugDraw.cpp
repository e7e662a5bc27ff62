// The weapon's engage distance and its debug drawing: the fire state as a colour at the first
// muzzle, the lines to the aim point and the predicted arc of a shell.

#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/tLevelLogic.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;
using Math::tVec4f;

namespace
{
// Decides whether a target is within engaging distance and shows the weapon's state and aim as
// debug geometry. fDebugDrawTargets picks one colour from the fire state, marks the first muzzle
// with it and hands it to fDebugDrawAim for the aim. The arc is built from the launch velocity:
// fRaised tilts a heading by the pitch, fLaunchVelocity adds the carrier's motion, fShotPointAt
// applies gravity, and fDebugDrawArc joins the points. The random engage distance has to be drawn
// before fInEngageRange can judge a goal box.
tDevVarBool gRenderTargets("Debug_Weapons_RenderTargets", false);
tDevVarBool gRenderTargetLines("Debug_Weapons_RenderTargetLines", false);
tDevVarBool gRenderGunObstructions("Debug_Weapons_RenderGunObstructions", false);

using Ekr::Math::cDegToRad;
constexpr f32 cArcStep = 1.0f / 30.0f;
// A shell's flight is drawn for at most this many steps (a minute of flight).
constexpr u32 cArcMaxSteps = 1800;

bool fIsGoalBox(const tLogic* target) noexcept
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (target == nullptr || level == nullptr)
    {
        return false;
    }
    const tEntity* entity = fLogicCast<tEntity>(const_cast<tLogic*>(target));
    // The target may be an entity itself or a logic attached to one; in the second case its owner
    // is compared with the goal boxes.
    entity = entity != nullptr ? entity : target->fOwnerEntity();
    for (u32 i = 0; i < level->fGoalBoxCount(); ++i)
    {
        if (entity != nullptr && level->fGoalBoxEntity(i) == entity)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Hands out the file's own switch by reference, so a caller can change it as well as read it; the
// two accessors below do the same.
tDevVarBool& tWeapon::fRenderTargetsVar()
{
    return gRenderTargets;
}

tDevVarBool& tWeapon::fRenderTargetLinesVar()
{
    return gRenderTargetLines;
}

tDevVarBool& tWeapon::fRenderGunObstructionsVar()
{
    return gRenderGunObstructions;
}

void tWeapon::fDrawEngageDistance()
{
    const f32 a = mDesc->mEngageDistanceMin;
    const f32 b = mDesc->mEngageDistanceMax;
    // Picks evenly between the two bounds: with 10 and 30, a random value of 0.25 gives 15.
    // fOnSpawn calls this, so weapons sharing a description can engage goal boxes from different
    // distances.
    mEngageDistance = a + tRandom::fObjectiveRand().fFloatZeroToOne() * (b - a);
}

bool tWeapon::fInEngageRange() const noexcept
{
    if (mHasTarget == 0)
    {
        return false;
    }
    if (fIsGoalBox(mCurrentTarget.fGet()))
    {
        return mAimDistance <= mEngageDistance;
    }
    // A negative mEngageRange means no limit. Goal boxes never get here; they are held to the
    // distance drawn at random above.
    return mDesc->mEngageRange < 0.0f || mAimDistance <= mDesc->mEngageRange;
}

namespace
{
// The horizontal heading raised by the pitch (degrees) toward up, times the speed.
tVec3f fRaised(const tVec3f& heading, f32 pitchDegrees, f32 speed) noexcept
{
    const f32 pitch = pitchDegrees * cDegToRad;
    // The heading must be horizontal and of length 1 for the result to have the given speed. At 30
    // degrees and speed 20 it rises at 10 and travels level at about 17.32.
    return (heading * std::cos(pitch) + tVec3f(0.0f, std::sin(pitch), 0.0f)) * speed;
}
} // namespace

tVec3f tWeapon::fLaunchVelocity() const noexcept
{
    return fRaised(fTurretHeading(), mPitch, fProjectileSpeed()) + mCarrierVelocity;
}

tVec3f tWeapon::fShotPointAt(f32 t) const noexcept
{
    // Gravity is added with its sign, so a negative value pulls the shell down: at -9.8 it is 4.9
    // below the straight line after one second.
    return fFirstMuzzlePosition() + fLaunchVelocity() * t + tVec3f(0.0f, 0.5f * fGravity() * t * t, 0.0f);
}

tVec3f tWeapon::fLaunchVelocityAtYaw() const noexcept
{
    // Takes the direction from mYaw instead of the turret heading. The yaw is in radians, with 0
    // along +z, while mPitch is in degrees.
    return fRaised(tVec3f(std::sin(mYaw), 0.0f, std::cos(mYaw)), mPitch, fProjectileSpeed()) +
           mCarrierVelocity;
}

tVec4f tWeapon::fDebugStateColour() const noexcept
{
    // The tests run in order and the first match sets the colour, so moving one changes what a
    // colour tells.
    if (!fCanFire())
    {
        return tVec4f(1.0f, 0.0f, 0.0f, 1.0f);
    }
    if (mAIFireOverride != 0 || fOwnerIsPlayerControlled())
    {
        return tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!fWantsToFire())
    {
        if (mEnabled == 0)
        {
            return tVec4f(0.0f, 0.0f, 1.0f, 1.0f);
        }
        if (fNeedsReload())
        {
            return tVec4f(0.5f, 0.0f, 0.5f, 1.0f);
        }
        if (mTriggerHeld == 0 && !fHasAITargetOverride())
        {
            return tVec4f(1.0f, 0.5f, 0.0f, 1.0f);
        }
        // Black marks a weapon that holds its fire for none of the reasons tested above.
        return tVec4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (mHasTarget == 0)
    {
        return tVec4f(1.0f, 1.0f, 0.0f, 1.0f);
    }
    if (!fAimDelayDone())
    {
        return tVec4f(0.0f, 1.0f, 1.0f, 1.0f);
    }
    // A weapon already firing skips the aim test, so it does not turn magenta when the target
    // slips off its aim mid-fire.
    if (mFiring == 0 && !fIsAimingNearTarget())
    {
        return tVec4f(1.0f, 0.0f, 1.0f, 1.0f);
    }
    return tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void tWeapon::fDebugDrawTargets(tDebugDraw& draw) const
{
    const tVec4f colour = fDebugStateColour();
    draw.fAddSphere(Math::tSpheref(fFirstMuzzlePosition(), 1.0f), colour);
    fDebugDrawAim(draw, colour);
}

void tWeapon::fDebugDrawMuzzleLines(tDebugDraw& draw, const tVec4f& colour) const
{
    if (mHasTarget == 0)
    {
        return;
    }
    const u32 count = mInstance->mParams.mMuzzleCount;
    for (u32 m = 0; m < count; ++m)
    {
        const tEntity* muzzle = fMuzzleEntity(m);
        // A muzzle the unit's scene gives no entity stands where the first does.
        draw.fAddLine(muzzle != nullptr ? muzzle->fGetPosition() : fFirstMuzzlePosition(), mAimPoint, colour);
    }
}

void tWeapon::fDebugDrawArc(tDebugDraw& draw, const tVec4f& colour) const
{
    const f32 time = fBallisticTimeToTarget(mAimPoint);
    // Written as a negation so that a NaN time is turned away along with zero and negative ones.
    if (!(time > 0.0f))
    {
        return;
    }
    tVec3f from = fFirstMuzzlePosition();
    for (u32 step = 1; step <= cArcMaxSteps; ++step)
    {
        // Computing t from the step number avoids piling up rounding errors, and fmin ends the
        // last line exactly at the flight time: 0.05 s gives points at 0.0333 and 0.05. A flight
        // longer than the step limit is drawn short of its end.
        const f32 t = std::fmin(static_cast<f32>(step) * cArcStep, time);
        const tVec3f to = fShotPointAt(t);
        draw.fAddLine(from, to, colour);
        from = to;
        if (t >= time)
        {
            break;
        }
    }
}
} // namespace Gav
