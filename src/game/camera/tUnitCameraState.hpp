#pragma once

// The aim of a unit a player controls, and with it the direction of its camera: a yaw and a
// pitch driven by a stick or the mouse, with yaw limits measured from the heading of the unit's
// base, pitch limits, an idle sway and a recoil kick that eases out and back. The owning unit
// calls the update every frame with its aim input and reads back the matrices; its camera places
// itself by them. Angles are in radians, rates per second.

#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
// The turn behaviour a weapon gives its aim: for each of the two modes the turn rates (yaw and
// pitch) and, for the yaw, the largest rate, the acceleration and the quadratic term of a stick
// held at its edge; the sway of each mode; the recoil kick.
struct tUnitAimParams
{
    struct tPair
    {
        Ekr::f32 mYaw;
        Ekr::f32 mPitch;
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
        Ekr::f32 mAmplitude;
        Ekr::f32 mFrequency;
    };
    static constexpr Ekr::f32 cDegrees = 0.017453292f;
    tBlock mBlocks[2] = {
        {{80.0f * cDegrees, 60.0f * cDegrees}, {360.0f * cDegrees, 60.0f * cDegrees}, {240.0f * cDegrees, 0.0f},
         {200.0f * cDegrees, 0.0f}},
        {{80.0f * cDegrees, 60.0f * cDegrees}, {360.0f * cDegrees, 60.0f * cDegrees}, {240.0f * cDegrees, 0.0f},
         {200.0f * cDegrees, 0.0f}}};
    tSway mSway[2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    tPair mKickMin{-1.25f * cDegrees, 0.0f};
    tPair mKickMax{1.25f * cDegrees, 1.25f * cDegrees};
    Ekr::f32 mKickDuration = 0.125f;
    // Non-zero: each kick adds to the recoil still in force.
    Ekr::s32 mCumulative = 0;
};

class tUnitCameraState
{
public:
    // All angles and limits 0 (the pitch stays 0 until its limits are set), facing +z.
    tUnitCameraState();

    // The aim along the matrix's forward axis (within the limits), with no recoil or sway.
    void fSetFromMatrix(const Ekr::Math::tMat3f& m);
    void fSetPitchLimits(Ekr::f32 min, Ekr::f32 max) noexcept
    {
        mPitchMin = min;
        mPitchMax = max;
    }
    // The side range: yaw limits from the heading of the base; equal values leave the yaw free.
    void fSetSideRange(Ekr::f32 yawMin, Ekr::f32 yawMax) noexcept
    {
        mYawMin = yawMin;
        mYawMax = yawMax;
    }
    // One frame: the stick (x turns, y pitches) moves the aim, a positive x towards negative yaw.
    // Direct input (the mouse) turns at the mode's plain rates; a stick at 0.95 or more of its
    // travel accelerates while held. With a base, a yaw outside the limits about the base's
    // heading snaps to the nearer end and the correction is written where given.
    void fUpdate(Ekr::f32 dt, Ekr::Math::tVec2f stick, const Ekr::tEntity* base, bool directInput,
                 Ekr::f32* yawCorrection = nullptr);
    // Starts a recoil kick: a random yaw and pitch within the kick's ranges, times the scale.
    void fKick(Ekr::f32 scale = 1.0f);

    // Wraps into [-pi, pi); wraps into [lo, hi).
    static Ekr::f32 fWrapPi(Ekr::f32 a) noexcept;
    static Ekr::f32 fWrapRange(Ekr::f32 v, Ekr::f32 lo, Ekr::f32 hi) noexcept;
    // The angle kept on the arc that runs from `to` in the positive direction round to `from`;
    // outside it, the nearer end, and the correction towards it in `correction` when given.
    static Ekr::f32 fClampToArc(Ekr::f32 angle, Ekr::f32 from, Ekr::f32 to, Ekr::f32* correction) noexcept;
    // The rotation of a turn by yaw about world up after a turn by -pitch about world x.
    static Ekr::Math::tMat3f fRotation(Ekr::f32 yaw, Ekr::f32 pitch) noexcept;
    // Forward along the direction, up as near world up as it allows.
    static Ekr::Math::tMat3f fLookAlong(const Ekr::Math::tVec3f& forward) noexcept;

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
    // 0 or 1: the turn block and the sway; the recoil plays in mode 1 only.
    Ekr::s32 mMode = 0;
    Ekr::f32 mEdgeHoldTime = 0.0f;
    Ekr::f32 mSwayPhase = 0.0f;
    Ekr::f32 mRecoilTime = 0.0f;
    tUnitAimParams::tPair mRecoil{0.0f, 0.0f};
    tUnitAimParams::tPair mKickStart{0.0f, 0.0f};
    tUnitAimParams::tPair mKickTarget{0.0f, 0.0f};
    tUnitAimParams::tPair mKickEnd{0.0f, 0.0f};
    // Where the unit's camera stands: the owner keeps it at the unit's position.
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};

private:
    void fStepRecoil(Ekr::f32 dt) noexcept;
};
} // namespace Gav
