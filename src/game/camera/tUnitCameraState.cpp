#include "game/camera/tUnitCameraState.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
constexpr f32 cPi = 3.14159265f;
constexpr f32 cTwoPi = 6.28318531f;
const tVec3f cWorldUp(0.0f, 1.0f, 0.0f);

Ekr::tDevVarFloat gPitchPower("Gameplay_Turrets_PitchPower", 1.0f, 1.0f, 3.0f);
Ekr::tDevVarFloat gTurnPower("Gameplay_Turrets_TurnPower", 1.0f, 1.0f, 3.0f);
Ekr::tDevVarS32 gDisableClamp("AAACheats_DisableVehicleTurretClamp", 0);

f32 fSign(f32 v) noexcept { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// The stick kept within its round gate.
Ekr::Math::tVec2f fRoundStick(Ekr::Math::tVec2f stick) noexcept
{
    const f32 length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    return length > 1.0f ? Ekr::Math::tVec2f(stick.x / length, stick.y / length) : stick;
}
} // namespace

tUnitCameraState::tUnitCameraState() { fSetFromMatrix(tMat3f::cIdentity); }

f32 tUnitCameraState::fWrapRange(f32 v, f32 lo, f32 hi) noexcept
{
    const f32 span = hi - lo;
    if (!(span > 0.0f) || !std::isfinite(v))
    {
        return lo;
    }
    f32 r = v - std::floor((v - lo) / span) * span;
    // Rounding can land on the open end.
    return r >= hi ? lo : r;
}

f32 tUnitCameraState::fWrapPi(f32 a) noexcept { return fWrapRange(a, -cPi, cPi); }

f32 tUnitCameraState::fClampToArc(f32 angle, f32 from, f32 to, f32* correction) noexcept
{
    const f32 d = fWrapRange(from - to, 0.0f, cTwoPi);
    const f32 fromGap = fWrapRange(from - angle, 0.0f, cTwoPi);
    if (fromGap <= d)
    {
        return angle;
    }
    const f32 g = fWrapRange(to - angle, 0.0f, cTwoPi);
    if ((cTwoPi - d) * 0.5f > g)
    {
        if (correction != nullptr)
        {
            *correction = -g;
        }
        return to;
    }
    if (correction != nullptr)
    {
        *correction = cTwoPi - fromGap;
    }
    return from;
}

tMat3f tUnitCameraState::fRotation(f32 yaw, f32 pitch) noexcept
{
    const f32 cy = std::cos(yaw), sy = std::sin(yaw);
    const f32 cp = std::cos(pitch), sp = std::sin(pitch);
    return tMat3f(tVec3f(cy, 0.0f, -sy), tVec3f(-sp * sy, cp, -sp * cy), tVec3f(cp * sy, sp, cp * cy),
                  tVec3f(0.0f, 0.0f, 0.0f));
}

tMat3f tUnitCameraState::fLookAlong(const tVec3f& forward) noexcept
{
    tMat3f m = tMat3f::cIdentity;
    const f32 length = forward.fLength();
    m.fSetOrientation(length > 1e-6f ? forward / length : tVec3f(0.0f, 0.0f, 1.0f), cWorldUp);
    return m;
}

void tUnitCameraState::fSetFromMatrix(const tMat3f& m)
{
    mAimMatrix = m;
    mOutMatrix = m;
    const tVec3f forward = m.fZAxis();
    mLookMatrix = fLookAlong(forward);
    const f32 horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    mYaw = horizontal > 0.0f ? std::atan2(forward.x / horizontal, forward.z / horizontal) : 0.0f;
    if (mYawMin != mYawMax)
    {
        mYaw = std::clamp(mYaw, std::min(mYawMin, mYawMax), std::max(mYawMin, mYawMax));
    }
    mPitch = horizontal > 0.0f ? std::atan(forward.y / horizontal) : fSign(forward.y) * cPi * 0.5f;
    mPitch = std::clamp(mPitch, std::min(mPitchMin, mPitchMax), std::max(mPitchMin, mPitchMax));
    mEdgeHoldTime = 0.0f;
    mSwayPhase = 0.0f;
    mRecoilTime = 0.0f;
    mOutYaw = mYaw;
    mOutPitch = mPitch;
    mRecoil = mKickStart = mKickTarget = mKickEnd = tUnitAimParams::tPair{0.0f, 0.0f};
}

void tUnitCameraState::fStepRecoil(f32 dt) noexcept
{
    const f32 duration = mParams.mKickDuration;
    if (mMode != 1 || !(duration > 0.0f))
    {
        return;
    }
    mRecoilTime = std::min(mRecoilTime + dt, duration);
    const f32 u = mRecoilTime / duration;
    const auto towards = [](const tUnitAimParams::tPair& a, const tUnitAimParams::tPair& b, f32 k)
    { return tUnitAimParams::tPair{a.mYaw + (b.mYaw - a.mYaw) * k, a.mPitch + (b.mPitch - a.mPitch) * k}; };
    if (u < 0.25f)
    {
        const f32 e = u / 0.25f - 1.0f;
        mRecoil = towards(mKickStart, mKickTarget, e * e * e + 1.0f);
        return;
    }
    const f32 s = (u - 0.25f) / 0.75f;
    const f32 f = 2.0f * s;
    const f32 k = s < 0.5f ? 0.5f * f * f * f : 0.5f * ((f - 2.0f) * (f - 2.0f) * (f - 2.0f) + 2.0f);
    mRecoil = towards(mKickTarget, mKickEnd, k);
}

void tUnitCameraState::fUpdate(f32 dt, Ekr::Math::tVec2f stick, const Ekr::tEntity* base, bool directInput,
                               f32* yawCorrection)
{
    stick = fRoundStick(stick);
    f32 x = stick.x;
    const f32 y = stick.y;
    const tUnitAimParams::tBlock& block = mParams.mBlocks[mMode == 1 ? 1 : 0];
    const f32 pitchInput = fSign(y) * std::pow(std::fabs(y), gPitchPower.mValue);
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
            x = fSign(x) * std::fabs(x) / 0.95f;
            yawStep = fSign(x) * std::pow(std::fabs(x), gTurnPower.mValue) * block.mTurnRate.mYaw * dt;
        }
        else
        {
            mEdgeHoldTime += dt;
            const f32 a = block.mAcceleration.mYaw;
            const f32 q = block.mQuadratic.mYaw;
            if (q < 0.0f)
            {
                mEdgeHoldTime = std::min(mEdgeHoldTime, -a / (2.0f * q));
            }
            const f32 t = mEdgeHoldTime;
            const f32 limit = std::fabs(block.mMaxTurnRate.mYaw);
            const f32 rate = std::clamp(block.mTurnRate.mYaw + a * t + q * t * t, -limit, limit);
            yawStep = fSign(x) * rate * dt;
        }
        pitchStep = pitchInput * block.mTurnRate.mPitch * dt;
    }

    const tUnitAimParams::tSway& sway = mParams.mSway[mMode == 1 ? 1 : 0];
    mSwayPhase = fWrapRange(mSwayPhase + sway.mFrequency * cTwoPi * dt, 0.0f, cTwoPi);
    const f32 s1 = std::sin(3.0f * mSwayPhase);
    const f32 s2 = std::sin(4.0f * mSwayPhase + cPi * 0.5f);
    fStepRecoil(dt);

    const f32 oldYaw = mYaw;
    const f32 oldPitch = mPitch;
    mYaw = fWrapPi(mYaw - yawStep);
    mPitch += pitchStep;
    if (base != nullptr && mYawMin != mYawMax)
    {
        tVec3f heading = base->fGetMatrix().fZAxis();
        heading.y = 0.0f;
        const f32 length = heading.fLength();
        heading = length > 0.0f ? heading / length : tVec3f(0.0f, 0.0f, 1.0f);
        const f32 h = std::atan2(heading.x, heading.z);
        const f32 from = fWrapPi(h - mYawMin);
        const f32 to = fWrapPi(h - mYawMax);
        if (gDisableClamp.mValue == 0)
        {
            mYaw = fClampToArc(mYaw, from, to, yawCorrection);
        }
    }
    mPitch = std::clamp(mPitch, std::min(mPitchMin, mPitchMax), std::max(mPitchMin, mPitchMax));
    mYawDelta = mYaw - oldYaw;
    mPitchDelta = mPitch - oldPitch;
    mOutYaw = mYaw + mRecoil.mYaw + s1 * sway.mAmplitude;
    mOutPitch = mPitch + mRecoil.mPitch + s2 * sway.mAmplitude;
    mAimMatrix = fRotation(mYaw, mPitch);
    mOutMatrix = fRotation(mOutYaw, mOutPitch);
    mLookMatrix = fLookAlong(mOutMatrix.fZAxis());
}

void tUnitCameraState::fKick(f32 scale)
{
    // A kick is the local view's alone: peers need not draw alike.
    Ekr::tRandom& random = Ekr::tRandom::fSubjectiveRand();
    mRecoilTime = 0.0f;
    mKickStart = mRecoil;
    tUnitAimParams::tPair kick{random.fFloat(mParams.mKickMin.mYaw, mParams.mKickMax.mYaw) * scale,
                               random.fFloat(mParams.mKickMin.mPitch, mParams.mKickMax.mPitch) * scale};
    if (mParams.mCumulative != 0)
    {
        kick.mYaw += mRecoil.mYaw;
        kick.mPitch += mRecoil.mPitch;
    }
    mKickTarget = kick;
    mKickEnd = tUnitAimParams::tPair{0.0f, 0.0f};
}
} // namespace Gav
