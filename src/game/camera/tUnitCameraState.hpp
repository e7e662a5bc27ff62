#pragma once

// The aim of a unit a player controls, and with it the direction of its camera: a yaw and a
// pitch turned by a stick or the mouse, the yaw kept within limits measured from the heading of
// the unit's base, the pitch within its limits, with an idle sway and a recoil that eases out and
// back added to the output. The unit calls `fUpdate` each frame and reads the matrices back.
// Angles are radians, rates per second.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
// How a unit's aim turns, from its weapon's descriptor.
struct tUnitAimParams
{
    struct tPair
    {
        Ekr::f32 mYaw = 0.0f;
        Ekr::f32 mPitch = 0.0f;
    };
    struct tBlock
    {
        tPair mTurnRate;
        tPair mMaxTurnRate;
        tPair mAcceleration;
        tPair mQuadratic;
    };
    struct tSway
    {
        Ekr::f32 mAmplitude = 0.0f;
        Ekr::f32 mFrequency = 0.0f;
    };
    static constexpr Ekr::f32 cDegrees = 0.017453292f;
    static constexpr tBlock cDefaultBlock{{80.0f * cDegrees, 60.0f * cDegrees},
                                          {360.0f * cDegrees, 60.0f * cDegrees},
                                          {240.0f * cDegrees, 0.0f},
                                          {200.0f * cDegrees, 0.0f}};

    tBlock mBlocks[2] = {cDefaultBlock, cDefaultBlock};
    tSway mSway[2];
    tPair mKickMin{-1.25f * cDegrees, 0.0f};
    tPair mKickMax{1.25f * cDegrees, 1.25f * cDegrees};
    Ekr::f32 mKickDuration = 0.125f;
    Ekr::s32 mKickCumulative = 0;
};

class tUnitCameraState
{
public:
    tUnitCameraState();

    // Takes the aim from the matrix's forward axis (yaw and pitch clamped to their limits) and
    // starts the edge hold, sway and recoil over.
    void fSetFromMatrix(const Ekr::Math::tMat3f& matrix);
    void fSetPitchLimits(Ekr::f32 minimum, Ekr::f32 maximum) noexcept
    {
        mPitchMin = minimum;
        mPitchMax = maximum;
    }
    void fSetPitchMin(Ekr::f32 value) noexcept { mPitchMin = value; }
    void fSetPitchMax(Ekr::f32 value) noexcept { mPitchMax = value; }
    // Equal limits switch the yaw limit off.
    void fSetYawLimits(Ekr::f32 minimum, Ekr::f32 maximum) noexcept
    {
        mYawMin = minimum;
        mYawMax = maximum;
    }
    // One frame of aim input: a stick (x turns, y raises) or, with direct input, the mouse. With a
    // base entity the yaw keeps within its limits about the base's heading; a yaw snapped back
    // onto the arc writes the turn it took to the correction, when given.
    void fUpdate(Ekr::f32 dt, Ekr::f32 stickX, Ekr::f32 stickY, const Ekr::tEntity* baseEntity,
                 bool directInput, Ekr::f32* yawCorrection = nullptr);
    // Starts a recoil kick from the recoil in force: a random turn within the kick limits times
    // the scale (added to the recoil in force for cumulative kicks), eased back to rest.
    void fKick(Ekr::f32 scale = 1.0f);

    // Angle helpers: into [-pi, pi), into [lo, hi), and onto the arc that runs from `to` in the
    // positive direction round to `from` (the turn it took in `correction`, 0 when none).
    static Ekr::f32 fWrapPi(Ekr::f32 angle) noexcept;
    static Ekr::f32 fWrapRange(Ekr::f32 value, Ekr::f32 low, Ekr::f32 high) noexcept;
    static Ekr::f32 fClampToArc(Ekr::f32 angle, Ekr::f32 from, Ekr::f32 to, Ekr::f32& correction) noexcept;
    // The stick as the roundness exponent shapes it: its direction kept, its length the stick's
    // norm of that exponent, at most 1.
    static void fRoundStick(Ekr::f32& x, Ekr::f32& y, Ekr::s32 exponent) noexcept;

    // The aim rotation of a yaw and pitch: a turn by yaw about world up after one by -pitch
    // about world x.
    static Ekr::Math::tMat3f fAimRotation(Ekr::f32 yaw, Ekr::f32 pitch) noexcept;
    // The forward direction of the output.
    Ekr::Math::tVec3f fForward() const noexcept { return mOutMatrix.fZAxis(); }

    Ekr::f32 mYaw = 0.0f;
    Ekr::f32 mPitch = 0.0f;
    Ekr::f32 mOutYaw = 0.0f;
    Ekr::f32 mOutPitch = 0.0f;
    Ekr::f32 mYawDelta = 0.0f;
    Ekr::f32 mPitchDelta = 0.0f;
    Ekr::f32 mYawMin = 0.0f;
    Ekr::f32 mYawMax = 0.0f;
    Ekr::f32 mPitchMin = 0.0f;
    Ekr::f32 mPitchMax = 0.0f;
    Ekr::Math::tMat3f mAimMatrix = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tMat3f mOutMatrix = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tMat3f mLookMatrix = Ekr::Math::tMat3f::cIdentity;
    tUnitAimParams mParams;
    // 0 or 1: the turn block and sway; the recoil plays only in mode 1.
    Ekr::s32 mMode = 0;
    bool mZoom = false;
    Ekr::f32 mEdgeHoldTime = 0.0f;
    Ekr::f32 mSwayPhase = 0.0f;
    Ekr::f32 mRecoilTime = 0.0f;
    tUnitAimParams::tPair mRecoil;
    tUnitAimParams::tPair mKickStart;
    tUnitAimParams::tPair mKickTarget;
    tUnitAimParams::tPair mKickEnd;
    // Where the unit's camera stands; its owner keeps it at the unit's position.
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};

private:
    void fStepRecoil(Ekr::f32 dt) noexcept;
    void fBuildMatrices() noexcept;
};
} // namespace Gav
