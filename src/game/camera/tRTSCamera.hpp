#pragma once

// The top-down strategy camera: the player pans it over the level, orbits it around its look-at
// point and zooms it between a near and a far placement along three baked curves (distance,
// look-at height and eye height over the zoom). It follows the height of the ground, stays
// inside the camera box of the player's team and writes the viewport's depth of field. Three
// modes are chosen at construction: the normal camera (with the overview the player toggles),
// the tilt-shift camera (runs while paused, closer limits, a depth of field that narrows with
// the zoom) and the bomb-dropper camera (confined to the bomb-dropper box, with a drop
// direction the first stick turns).
//
// The normal camera starts at zoom 0, its near placement, and may zoom in past it down to
// cNearestZoom, along a near leg from the zoom-0 keys to the Cameras_RTSCam_*Near placement:
// close enough to see a soldier clearly, while a level still opens on its start view.
//
// Every spring integrates in fixed 1/60 s sub-steps with a partial last step, so the feel does
// not depend on the frame rate. What the camera asks of the player and the level goes through
// tCameraServices.

#include "engine/fx/tKeyframeGraph.hpp"
#include "game/camera/tCameraServices.hpp"
#include "game/camera/tRTSCameraCursor.hpp"
#include "game/camera/tUseUnitCamera.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tRTSCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // A bomb-dropper camera given an overlay script makes the bomb-drop overlay for a player of
    // this machine; the camera shows it while active (the in-game HUD hidden meanwhile).
    tRTSCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, bool tiltShift, bool bombDropper = false,
               const Ekr::tFilePathPtr& overlayScript = {});
    ~tRTSCamera() override;

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;
    void fSetActive(bool active) override;
    // Tilt-shift: lerp of Cameras_RTSCam_TiltShiftCam_DOFNear and ..._DOFFar by the zoom;
    // otherwise the overview's (Renderer_PostEffects_RTSCam_OrthoDOF) or the normal one
    // (Renderer_PostEffects_RTSCam_PerspDOF).
    void fDepthOfField(Ekr::f32 (&out)[4]) const override;

    bool fTiltShift() const noexcept { return mTiltShift; }
    bool fBombDropper() const noexcept { return mBombDropper; }
    bool fOverview() const noexcept { return mOverview; }
    bool fHoldUntilInput() const noexcept { return mHoldUntilInput; }
    // The normal camera's zooms reach below 0 on its near leg; the overview, tilt-shift and
    // bomb-dropper cameras keep to 0..1.
    static constexpr Ekr::f32 cNearestZoom = -0.25f;
    // A notch of the mouse wheel (120 of its delta) moves the zooms by this much: from the start
    // view one notch in is the near placement, four out the far one.
    static constexpr Ekr::f32 cZoomPerWheelNotch = 0.25f;
    Ekr::f32 fZoom() const noexcept { return mZoom; }
    Ekr::f32 fLookAtZoom() const noexcept { return mLookAtZoom; }
    Ekr::f32 fEyeZoom() const noexcept { return mEyeZoom; }
    Ekr::f32 fDropAngle() const noexcept { return mDropAngle; }
    const Ekr::Gfx::tTripod& fTripod() const noexcept { return mTripod; }
    const Ekr::Math::tVec3f& fPanVelocity() const noexcept { return mPanVelocity; }
    const Ekr::Effects::tKeyframeGraph& fDistanceCurve() const noexcept { return mDistanceCurve; }
    tCameraOverlay* fDropOverlay() const noexcept { return mDropOverlay.fGetRawPtr(); }

    // The speed bump: the pan is scaled by Cameras_RTSCam_SpeedBumpScale for
    // Cameras_RTSCam_SpeedBumpTime (not in tilt-shift mode).
    void fSpeedBump();
    // Moves eye and look-at point together.
    void fTranslate(const Ekr::Math::tVec3f& v);
    // A timed move of the look-at point to the cursor's point (nothing without a cursor).
    void fMoveToCursor(Ekr::f32 duration);
    // The build cursor the camera drives; null without one.
    tRTSCameraCursor* fCursor() const noexcept { return mCursor.mCursor; }
    Ekr::tLogic* fCursorLogic() const noexcept { return mCursor.mLogic.fGetRawPtr(); }
    // The camera holds its cursor's input back (mInputFrozen).
    bool fBlocksCursor() const noexcept { return mInputFrozen != 0; }
    // The ground height of the cursor's point as the camera last found it under its look-at
    // point (0 without a value).
    Ekr::f32 fGroundUnderLookAt() const noexcept { return fGroundOrZero(mGroundUnderLookAt); }
    // The look-at point moves to the goal's x and z over the duration, the eye with it.
    void fMoveTo(const Ekr::Math::tVec3f& goal, Ekr::f32 duration);
    // The look-at point at the transform's position, the eye behind it along the transform's
    // flattened forward axis at the current horizontal distance and height difference.
    void fCentreOn(const Ekr::Math::tMat3f& transform);
    // Drops the cached camera box: the next tick fetches it again.
    void fRefreshBox() noexcept { mBox = nullptr; }

    // While set the camera ignores its user's input.
    Ekr::u8 mInputFrozen = 0;
    // How the camera comes back when the controllers above it leave: bit 0 keeps the current
    // placement, bit 1 takes the zooms from the adopted placement, bit 2 resumes without a blend
    // and holds until input. The activation clears them.
    static constexpr Ekr::u8 cKeepPlacement = 1u << 0;
    static constexpr Ekr::u8 cAdoptZooms = 1u << 1;
    static constexpr Ekr::u8 cResumeHeld = 1u << 2;
    Ekr::u8 mReactivateFlags = 0;
    // Spring stiffness of distance and look-at height.
    Ekr::f32 mHeightStiffness = 10.0f;

    // "RTSCamera" with its static "SetDepthOfField", "SetOrthoDepthOfField" and
    // "SetPerspDepthOfField" (x, y, z, w).
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // One step of the camera's springs over dt: full 1/60 s steps while more than 1/60 s is
    // left, velocity = (velocity + impulse / 60) * (1 - damping), then the rest r with
    // (velocity + impulse * r) * (1 - r * 60 * damping); the impulse is spent.
    template <typename tValue>
    static void fIntegrate(tValue& velocity, tValue& impulse, Ekr::f32 damping, Ekr::f32 dt) noexcept;

protected:
    // This tick's input; false when the camera serves no user.
    virtual bool fReadInput(tRTSCameraInput& input);
    // The camera's own tripod with world up.
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;

private:
    struct tSpring
    {
        Ekr::f32 mImpulse = 0.0f;
        Ekr::f32 mVelocity = 0.0f;
        Ekr::f32 mValue = 0.0f;
    };
    void fSetNormalKeys();
    // The lowest zoom the camera takes now: cNearestZoom for the normal camera outside the
    // overview, 0 otherwise.
    Ekr::f32 fLowestZoom() const noexcept;
    // A curve's value at a zoom: below 0 (the normal camera outside the overview) along the near
    // leg from its zoom-0 key to `nearest`.
    Ekr::f32 fCurveAt(const Ekr::Effects::tKeyframeGraph& curve, Ekr::f32 nearest, Ekr::f32 zoom) const;
    void fSetOverviewKeys();
    void fSeedSprings();
    void fPan(Ekr::f32 magnitude, const Ekr::Math::tVec2f& direction, Ekr::f32 dt);
    void fRotate(Ekr::f32 stick, Ekr::f32 dt);
    // With `wheel` the stick's y is the mouse wheel's delta, which moves the zooms by notches;
    // otherwise a stick's y moves them at its rate over dt.
    void fZoomStep(const Ekr::Math::tVec2f& stick, Ekr::f32 magnitude, bool wheel, Ekr::f32 dt);
    void fStepHeightSpring(tSpring& spring, Ekr::f32 target, Ekr::f32 dt) const noexcept;
    void fPlace();
    void fTimedMove(Ekr::f32 dt);
    void fClampToBox();
    void fFindGround();
    // The ground heights of the look-at point and the eye, 0 without a value.
    Ekr::f32 fGroundOrZero(Ekr::f32 height) const noexcept { return height > -1e9f ? height : 0.0f; }
    void fAdoptView();
    void fTickRTS(Ekr::f32 dt);
    void fGiveViewer(bool on);
    void fShowDropOverlay(bool shown);

    Ekr::Gfx::tTripod mTripod;
    Ekr::f32 mGroundUnderLookAt = -1e10f;
    Ekr::f32 mGroundUnderEye = -1e10f;
    Ekr::f32 mZoom = 0.0f;
    Ekr::f32 mLookAtZoom = 0.0f;
    Ekr::f32 mSavedEyeZoom = 0.0f;
    Ekr::f32 mEyeZoom = 0.0f;
    Ekr::f32 mSpeedBumpTimer = 0.0f;
    Ekr::f32 mDropAngle = 1.5707964f;
    bool mOverview = false;
    bool mBombDropper;
    bool mTiltShift;
    bool mHoldUntilInput = false;
    // The level's units have the player's user as viewer from this camera (the overview).
    bool mGaveViewer = false;
    Ekr::f32 mRotationImpulse = 0.0f;
    Ekr::f32 mRotationVelocity = 0.0f;
    Ekr::Math::tVec3f mPanVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mPanImpulse{0.0f, 0.0f, 0.0f};
    tSpring mDistance;
    tSpring mLookAtHeight;
    // The eye-height smoother's rates at its start and end, its ramp and the time it has run.
    Ekr::f32 mEyeRateStart = 0.15f;
    Ekr::f32 mEyeRateEnd = 0.25f;
    Ekr::f32 mEyeRampTime = 4.0f;
    Ekr::f32 mEyeElapsed = 0.0f;
    Ekr::Effects::tKeyframeGraph mDistanceCurve{Ekr::Effects::tGraphValueType::cF32};
    Ekr::Effects::tKeyframeGraph mLookAtHeightCurve{Ekr::Effects::tGraphValueType::cF32};
    Ekr::Effects::tKeyframeGraph mEyeHeightCurve{Ekr::Effects::tGraphValueType::cF32};
    // The near leg's ends at cNearestZoom: distance, look-at height and eye height, none
    // farther than the curve's zoom-0 key (a near leg that would move out is flat).
    bool mHasNearLeg = false;
    Ekr::f32 mNearestDistance = 0.0f;
    Ekr::f32 mNearestLookAtHeight = 0.0f;
    Ekr::f32 mNearestEyeHeight = 0.0f;
    // The cached camera box and its four inward side planes (normal, offset: n . p + w).
    const Ekr::tEntity* mBox = nullptr;
    Ekr::Math::tVec4f mBoxPlanes[4];
    bool mHasBox = false;
    // The timed move of the look-at point (x and z).
    // The bomb-drop overlay, and whether this camera shows it now.
    tCameraOverlayPtr mDropOverlay;
    tRTSCursorHandle mCursor;
    bool mDropOverlayShown = false;
    Ekr::Math::tVec2f mMoveStart{0.0f, 0.0f};
    Ekr::Math::tVec2f mMoveGoal{0.0f, 0.0f};
    Ekr::f32 mMoveDuration = 0.0f;
    Ekr::f32 mMoveRemaining = 0.0f;
};
} // namespace Gav
