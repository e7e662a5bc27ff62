/*
 * Turns stick or mouse input into a yaw and pitch, limits them, and builds three matrices from the
 * result. Each update runs in a fixed order: shape the input, work out the steps, advance sway and
 * recoil, clamp the aim, then add sway and recoil to a separate output. Since those two never
 * enter mYaw or mPitch, they cannot make the aim drift. fKick only sets up a recoil, which later
 * updates play. Limits and parameters are read afresh each update, so changes to them count from
 * the next one.
 */
#include "game/camera/tUnitCameraState.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
using Math::cPi;
constexpr f32 cTwoPi = Math::c2Pi;

tDevVarS32 gRoundness("Gameplay_Turrets_Roundness", 3);
tDevVarFloat gPitchPower("Gameplay_Turrets_PitchPower", 1.0f, 1.0f, 3.0f);
tDevVarFloat gTurnPower("Gameplay_Turrets_TurnPower", 1.0f, 1.0f, 3.0f);
tDevVarS32 gDisableClamp("AAACheats_DisableVehicleTurretClamp", 0);
tDevVarS32 gDrawTransform("Gameplay_Turrets_DrawTransform", 0);

// A pitch from a forward axis: up over the horizontal length.
void fYawPitchOf(const Math::tVec3f& forward, f32& yaw, f32& pitch) noexcept
{
    const f32 horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // A forward axis pointing straight up or down has no heading, so the yaw becomes 0 and the
    // division by zero is avoided.
    yaw = horizontal > 0.0f ? std::atan2(forward.x / horizontal, forward.z / horizontal) : 0.0f;
    pitch = std::atan2(forward.y, horizontal);
}

Math::tMat3f fLook(const Math::tVec3f& forward) noexcept
{
    Math::tMat3f look = Math::tMat3f::cIdentity;
    look.fSetOrientation(forward, Math::tVec3f(0.0f, 1.0f, 0.0f));
    look.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 0.0f));
    return look;
}
} // namespace

// The default pitch limits are both 0 and hold the pitch at 0 until the owner sets others, whereas
// equal yaw limits mean no limit.
tUnitCameraState::tUnitCameraState()
{
    fSetFromMatrix(Math::tMat3f::cIdentity);
}

f32 tUnitCameraState::fWrapRange(f32 value, f32 low, f32 high) noexcept
{
    const f32 span = high - low;
    if (!(span > 0.0f) || !std::isfinite(value))
    {
        return low;
    }
    // fmod keeps the sign of its first argument, so a negative remainder is moved up by one span.
    // Wrapping -1 into 0 to 2 pi gives about 5.283.
    f32 wrapped = std::fmod(value - low, span);
    if (wrapped < 0.0f)
    {
        wrapped += span;
    }
    // fmod of a value just below a multiple can round up to the span itself.
    return wrapped >= span ? low : low + wrapped;
}

f32 tUnitCameraState::fWrapPi(f32 angle) noexcept
{
    return fWrapRange(angle, -cPi, cPi);
}

f32 tUnitCameraState::fClampToArc(f32 angle, f32 from, f32 to, f32& correction) noexcept
{
    correction = 0.0f;
    const f32 length = fWrapRange(from - to, 0.0f, cTwoPi);
    const f32 fromGap = fWrapRange(from - angle, 0.0f, cTwoPi);
    if (fromGap <= length)
    {
        return angle;
    }
    const f32 toGap = fWrapRange(to - angle, 0.0f, cTwoPi);
    if ((cTwoPi - length) / 2.0f > toGap)
    {
        correction = -toGap;
        return to;
    }
    correction = cTwoPi - fromGap;
    return from;
}

// A push along one axis keeps its length up to 1, while diagonals shrink for exponents above 2.
// With exponent 3, (0.8, 0.6) has length 1 and norm 0.9 and becomes about (0.72, 0.54). A centred
// stick returns early, before the division by its length.
void tUnitCameraState::fRoundStick(f32& x, f32& y, s32 exponent) noexcept
{
    const f32 length = std::sqrt(x * x + y * y);
    if (length <= 0.0f || exponent <= 0)
    {
        return;
    }
    const f32 n = static_cast<f32>(exponent);
    const f32 norm = std::pow(std::pow(std::fabs(x), n) + std::pow(std::fabs(y), n), 1.0f / n);
    const f32 scale = std::min(1.0f, norm) / length;
    x *= scale;
    y *= scale;
}

// The pitch is negated because a positive turn about x tips the forward axis +z downwards, and a
// positive pitch has to look up.
Math::tMat3f tUnitCameraState::fAimRotation(f32 yaw, f32 pitch) noexcept
{
    const Math::tQuatf turn = Math::tQuatf(Math::tAxisAnglef(Math::tVec3f(0.0f, 1.0f, 0.0f), yaw)) *
                              Math::tQuatf(Math::tAxisAnglef(Math::tVec3f(1.0f, 0.0f, 0.0f), -pitch));
    return Math::tMat3f(turn, Math::tVec3f(0.0f, 0.0f, 0.0f));
}

void tUnitCameraState::fSetFromMatrix(const Math::tMat3f& matrix)
{
    // Aim and output take the matrix as given, roll and translation included, until the next
    // fUpdate rebuilds them from the clamped angles.
    mAimMatrix = matrix;
    mOutMatrix = matrix;
    Math::tVec3f forward = matrix.fZAxis();
    mLookMatrix = fLook(forward);
    fYawPitchOf(forward, mYaw, mPitch);
    if (mYawMin != mYawMax)
    {
        mYaw = std::clamp(mYaw, std::min(mYawMin, mYawMax), std::max(mYawMin, mYawMax));
    }
    // std::clamp needs its lower bound first, so the limits are sorted and may be set in either
    // order.
    mPitch = std::clamp(mPitch, std::min(mPitchMin, mPitchMax), std::max(mPitchMin, mPitchMax));
    mEdgeHoldTime = 0.0f;
    mSwayPhase = 0.0f;
    mRecoilTime = 0.0f;
    mOutYaw = mYaw;
    mOutPitch = mPitch;
    mRecoil = {};
    mKickStart = {};
    mKickTarget = {};
    mKickEnd = {};
}

// The first quarter of the duration eases out from start to target, the rest eases in and out from
// target to end. With 0.125 s the target is reached at 0.03125 s, and u = 0.625 gives f = 1 and k
// = 0.5, halfway back. Outside mode 1 the recoil is frozen, not cleared, and still adds to the
// output.
void tUnitCameraState::fStepRecoil(f32 dt) noexcept
{
    const f32 duration = mParams.mKickDuration;
    if (mMode != 1 || !(duration > 0.0f))
    {
        return;
    }
    mRecoilTime = std::min(mRecoilTime + dt, duration);
    const f32 u = mRecoilTime / duration;
    if (u < 0.25f)
    {
        const f32 e = u / 0.25f - 1.0f;
        const f32 k = e * e * e + 1.0f;
        mRecoil = {Math::fLerp(mKickStart.mYaw, mKickTarget.mYaw, k),
                   Math::fLerp(mKickStart.mPitch, mKickTarget.mPitch, k)};
        return;
    }
    const f32 f = 2.0f * (u - 0.25f) / 0.75f;
    const f32 k = f < 1.0f ? 0.5f * f * f * f : 0.5f * ((f - 2.0f) * (f - 2.0f) * (f - 2.0f) + 2.0f);
    mRecoil = {Math::fLerp(mKickTarget.mYaw, mKickEnd.mYaw, k),
               Math::fLerp(mKickTarget.mPitch, mKickEnd.mPitch, k)};
}

void tUnitCameraState::fKick(f32 scale)
{
    mRecoilTime = 0.0f;
    // Starting from the recoil in force keeps the output from jumping when a kick interrupts
    // another.
    mKickStart = mRecoil;
    tRandom& random = tRandom::fSubjectiveRand();
    tUnitAimParams::tPair kick{random.fFloat(mParams.mKickMin.mYaw, mParams.mKickMax.mYaw) * scale,
                               random.fFloat(mParams.mKickMin.mPitch, mParams.mKickMax.mPitch) * scale};
    if (mParams.mKickCumulative != 0)
    {
        kick.mYaw += mRecoil.mYaw;
        kick.mPitch += mRecoil.mPitch;
    }
    mKickTarget = kick;
    mKickEnd = {};
}

void tUnitCameraState::fBuildMatrices() noexcept
{
    mAimMatrix = fAimRotation(mYaw, mPitch);
    mOutMatrix = fAimRotation(mOutYaw, mOutPitch);
    mLookMatrix = fLook(mOutMatrix.fZAxis());
}

void tUnitCameraState::fUpdate(f32 dt, f32 stickX, f32 stickY, const tEntity* baseEntity, bool directInput,
                               f32* yawCorrection)
{
    f32 x = stickX;
    f32 y = stickY;
    fRoundStick(x, y, gRoundness.mValue);
    // Any mode other than 1 counts as 0, which keeps the index within the two blocks.
    const s32 mode = mMode == 1 ? 1 : 0;
    const tUnitAimParams::tBlock& block = mParams.mBlocks[mode];
    // The power is taken of the absolute value, since pow of a negative base with a fractional
    // exponent is NaN; the sign is put back afterwards.
    const f32 pitchInput = Math::fSign(y) * std::pow(std::fabs(y), gPitchPower.mValue);
    f32 yawStep = 0.0f;
    f32 pitchStep = 0.0f;
    if (directInput)
    {
        yawStep = block.mTurnRate.mYaw * x * dt;
        pitchStep = block.mTurnRate.mPitch * y * dt;
    }
    else
    {
        if (std::fabs(x) < 0.95f)
        {
            mEdgeHoldTime = 0.0f;
            // Rescaling lets the curve reach the full turn rate right at the edge: at power 1,
            // 0.475 gives half of it.
            const f32 scaled = std::fabs(x) / 0.95f;
            yawStep = Math::fSign(x) * std::pow(scaled, gTurnPower.mValue) * block.mTurnRate.mYaw * dt;
        }
        else
        {
            mEdgeHoldTime += dt;
            const f32 a = block.mAcceleration.mYaw;
            const f32 q = block.mQuadratic.mYaw;
            if (q < 0.0f)
            {
                // With a negative quadratic term the rate peaks at -a / (2q) and would then fall,
                // so the hold time stops there. For a = 240 and q = -200 that is 0.6 s.
                mEdgeHoldTime = std::min(mEdgeHoldTime, -a / (2.0f * q));
            }
            const f32 t = mEdgeHoldTime;
            const f32 top = block.mMaxTurnRate.mYaw;
            const f32 rate = std::clamp(block.mTurnRate.mYaw + a * t + q * t * t, -top, top);
            yawStep = Math::fSign(x) * rate * dt;
        }
        pitchStep = pitchInput * block.mTurnRate.mPitch * dt;
    }
    const tUnitAimParams::tSway& sway = mParams.mSway[mode];
    // The sines below use whole multiples of the phase, so wrapping it at a full turn causes no
    // jump.
    mSwayPhase = fWrapRange(mSwayPhase + sway.mFrequency * cTwoPi * dt, 0.0f, cTwoPi);
    const f32 s1 = std::sin(3.0f * mSwayPhase);
    const f32 s2 = std::sin(4.0f * mSwayPhase + cPi / 2.0f);
    fStepRecoil(dt);

    const f32 oldYaw = mYaw;
    const f32 oldPitch = mPitch;
    // Pushing the stick to positive x lowers the yaw.
    mYaw = fWrapPi(mYaw - yawStep);
    mPitch += pitchStep;
    if (baseEntity != nullptr && mYawMin != mYawMax)
    {
        Math::tVec3f heading = baseEntity->fGetMatrix().fZAxis();
        // Only the base's heading counts, so its slope does not shift the yaw limits; a base
        // pointing straight up or down is taken to face +z.
        heading.y = 0.0f;
        heading.fNormalizeSafe(Math::tVec3f(0.0f, 0.0f, 1.0f));
        const f32 h = std::atan2(heading.x, heading.z);
        f32 correction = 0.0f;
        if (gDisableClamp.mValue == 0)
        {
            mYaw = fClampToArc(mYaw, fWrapPi(h - mYawMin), fWrapPi(h - mYawMax), correction);
            // The caller's value is written only when a clamp took place, so the caller has to
            // initialise it.
            if (yawCorrection != nullptr && correction != 0.0f)
            {
                *yawCorrection = correction;
            }
        }
    }
    mPitch = std::clamp(mPitch, std::min(mPitchMin, mPitchMax), std::max(mPitchMin, mPitchMax));
    // Taken after the clamps, the deltas hold the turn made, not the one asked for: from 15
    // degrees under a limit of 30, a step of 60 gives a pitch delta of 15.
    mYawDelta = mYaw - oldYaw;
    mPitchDelta = mPitch - oldPitch;
    // The output is not clamped again, so recoil and sway may carry it past the limits.
    mOutYaw = mYaw + mRecoil.mYaw + s1 * sway.mAmplitude;
    mOutPitch = mPitch + mRecoil.mPitch + s2 * sway.mAmplitude;
    fBuildMatrices();
    if (gDrawTransform.mValue != 0 && baseEntity != nullptr)
    {
        if (tDebugDraw* const draw = tDebugDraw::fInstance())
        {
            Math::tMat3f placed = mAimMatrix;
            placed.fSetTranslation(baseEntity->fGetMatrix().fTranslation());
            draw->fAddAxes(placed, 100.0f, 1.0f);
        }
    }
}
} // namespace Gav
