#pragma once

// The base of the game's camera controllers: the camera of a unit the player uses, and the
// base the RTS, shell and vehicle cameras build on. It keeps the player it serves, the unit it
// follows (its logic, which keeps its entity), and the depth of field it hands to the viewport's
// post effects. A camera that follows a unit places the view by the unit's camera values
// (fDefaultTripod), keeps its eye out of the world, and lets the player leave the unit. A camera with a
// placement of its own (the vehicle cameras) blends in from the view it found at activation and then places
// the view each frame (fTickPlacement); the others only shake the viewport's camera about where it rests.
// While active every camera writes its depth of field into the record in force of its
// viewport's row of the game's post-effect manager: blended from the record's value when the
// blend began, then its own.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/user/tCameraController.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
struct tCameraScopeView;
class tGamePostEffectManager;
class tPlayer;

class tUseUnitCamera : public Ekr::tCameraController
{
public:
    static Ekr::u32 fClassId() noexcept;

    // Drives the viewport of the player's user; the player is not owned, the unit's logic (null
    // for none) is counted. The player's user, when it is of this machine, is registered with
    // the controller. The depth of field starts as the base record of the viewport's row
    // ((1, 1, 1, 1) without one); the field of view is the unit's, else pi/2.
    tUseUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* unit = nullptr,
                   bool alignUnit = false);
    ~tUseUnitCamera() override;

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // While it may tick (fMayTick), writes its depth of field into the row and folds the shakes
    // into the viewport's camera: each frame undoes the last frame's offset first, so that
    // shaking jitters the camera about its rest and leaves it there when the shakes end. A frame
    // of no time (a paused scene) shakes nothing.
    void fOnTick(Ekr::f32 dt) override;
    // The four depth-of-field values: focal distance, focal width, near and far blur lengths.
    virtual void fDepthOfField(Ekr::f32 (&out)[4]) const;
    // Off: idle, input off. On: steady at once, input on, when the start rate is negative; else a
    // blend in from scratch unless one is running.
    void fSetActive(bool active) override;
    // A blend in from scratch: the view the viewport shows now is where it starts; the frame faces
    // the view flattened to the ground (aligning the unit) or the unit's forward axis flattened
    // ((0, 0, 1) when either is level), world up, at the unit's position.
    void fReset();
    // "UseUnitCamera" with its static "SetDepthOfField" (x, y, z, w): the depth of field of
    // every such camera (Renderer_PostEffects_UseUnitCam_DOF).
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // True skips the whole tick.
    virtual bool fTickSuspended() { return false; }

    // The viewport's row in the game's post-effect manager, and the manager, when both exist.
    tGamePostEffectManager* fPostEffectRow(Ekr::u32& row) const noexcept;
    // Whether the tick runs now: active, with a viewport, not suspended, and the scene graph
    // not paused unless the camera runs while paused.
    bool fMayTick();
    const Ekr::Math::tVec4f& fOwnDepthOfField() const noexcept { return mDof; }

    // The states of the blend: blending in, steady, idle (constructed, deactivated).
    static constexpr Ekr::s32 cBlendingIn = 0;
    static constexpr Ekr::s32 cSteady = 1;
    static constexpr Ekr::s32 cIdle = 2;
    Ekr::s32 fBlendState() const noexcept { return mBlendState; }
    // Pushed already following (a hero's camera): steady with input on, no blend, and the next
    // activation keeps it so.
    void fPresetFollowing() noexcept
    {
        fSkipBlend();
        mPresetFollowing = true;
    }
    Ekr::f32 fBlendRemaining() const noexcept { return mBlendRemaining; }
    Ekr::f32 fBlendTotal() const noexcept { return mBlendTotal; }
    bool fInputEnabled() const noexcept { return mInputEnabled; }
    const Ekr::Gfx::tCamera& fBlendStart() const noexcept { return mCamera; }

    // One step of the blend's nearly-opposite rule and turn: the unit's forward axis moved
    // towards the frame's forward (its side axis when the two face nearly opposite ways, the dot
    // product within -1.1 .. -0.9) by the fraction, normalised.
    static Ekr::Math::tVec3f fAlignStep(const Ekr::Math::tVec3f& unitForward, const Ekr::Math::tMat3f& frame,
                                        Ekr::f32 fraction) noexcept;

    tPlayer* fPlayer() const noexcept { return mPlayer; }
    // The logic of the unit the camera follows, and its entity; null for none.
    Ekr::tLogic* fTargetUnit() const noexcept { return mUnit.fGetRawPtr(); }
    virtual Ekr::tEntity* fUnitEntity() const;

    // The default placement of the followed unit in the frame: with dir the unit's look
    // direction turned into the frame and normalised, and pivot its eye offset placed by the
    // frame, the eye is pivot + dir x mDistanceOffset, the look-at pivot + dir x
    // max(|direction . eye offset|, 0.1) (1 without a unit or its values); up is world up.
    Ekr::Gfx::tTripod fDefaultTripod(const Ekr::Math::tMat3f& frame) const;
    static Ekr::Gfx::tTripod fDefaultTripod(const Ekr::tLogic* unit, const Ekr::Math::tMat3f& frame,
                                            Ekr::f32 distanceOffset);
    // Eye collision: the view is cast from the point as far ahead of the eye as the unit's
    // reference point is from it, back to the eye, through the scene's spatial sets (the unit's
    // entity and its children left out); on a hit the eye stands at the hit pulled
    // Gameplay_Vehicle_Camera_DistFromTerrain towards the look-at point, which keeps its offset
    // from the eye. Without a unit in a scene the tripod is unchanged.
    static Ekr::Gfx::tTripod fCollide(const Ekr::Gfx::tTripod& tripod, const Ekr::tLogic& unit);
    // Whether the player leaves the unit now (the tick then stops): without a unit, or while
    // the unit cannot be left, the answer is force. Otherwise a forced leave, or the controller's
    // leave request with the player neither locked in nor on a no-leave unit (debug mode lets
    // any go), ends the use; the unit's entity hears logic event 5 when the use ended.
    bool fCheckLeaveUnit(bool force);
    // The scope and sprint step of the character and turret cameras, on this frame's tripod
    // in the frame: aiming with a scope the view blends towards the scope's eye frame and field
    // of view at lerp(mScopeRateStart, mScopeRateEnd, ramp) per 1/30 s (the ramp mScopeElapsed /
    // mScopeRampTime, at most 1), back again otherwise; a sprinting character's eye and look-at
    // back off along the view by Gameplay_Sprint_CameraBackOffDist, eased in at
    // Gameplay_Sprint_CameraBackOffSpeed. Gameplay_WeaponScope_Reset first copies the weapon's
    // scope offset into the Gameplay_WeaponScope_Adjust values.
    void fApplyScope(const Ekr::Math::tMat3f& frame, Ekr::Gfx::tTripod& tripod, Ekr::f32 dt, bool aiming);
    // A character's scope eye frame: the attach frame moved by Gameplay_Scope_Adjust in it, then
    // by the weapon's offset (the Gameplay_WeaponScope_Adjust values while
    // Gameplay_WeaponScope_UseAdjustValues is on), then pitched about its side axis by half of
    // lerp(-pi/4, pi/4, (pitch + 1) / 2), looking up for a rising pitch.
    static Ekr::Math::tMat3f fCharacterScopeFrame(const tCameraScopeView& scope);
    Ekr::f32 mScopeBlend = 0.0f;
    Ekr::f32 mScopeRateStart = 0.0f;
    Ekr::f32 mScopeRateEnd = 1.0f;
    Ekr::f32 mScopeRampTime = 1.0f;
    Ekr::f32 mScopeElapsed = 0.0f;
    Ekr::f32 mScopeFov = 1.5707964f;
    Ekr::Math::tMat3f mScopeFrame = Ekr::Math::tMat3f::cIdentity;
    Ekr::f32 mSprintBlend = 0.0f;
    // The logic event a unit's entity receives when the player left it.
    static constexpr Ekr::u32 cLeftUnitEvent = 5;
    // The player leaves the unit the camera rides (a unit camera's exit, with its reason): the
    // leave is forced, whatever the leave button and the lock say.
    virtual void fExit(Ekr::u32 reason)
    {
        mExitReason = reason, ++mExits;
        fCheckLeaveUnit(true);
    }
    Ekr::u32 mExits = 0;
    Ekr::u32 mExitReason = 0;

    // How the camera updates: bit 0 follows the player's focus event; the end of a camera path
    // sets bits 1 and 2 (blend back from the path) and clears bit 0.
    static constexpr Ekr::u32 cFollowFocus = 1u << 0;
    static constexpr Ekr::u32 cAfterPath = (1u << 1) | (1u << 2);
    Ekr::u32 mUpdateFlags = 0;

    // The blend in: how tripods blend (0 eye and view direction, 1 look-at point and view
    // direction, 2 eye and look-at point linearly); the approach rates per 1/30 s at its start and
    // end (a negative start: no blend); the progress past which input is enabled; a length that
    // replaces the measured one when above 0; whether the unit turns to the frame's heading.
    Ekr::u8 mBlendCurve = 0;
    Ekr::f32 mBlendRateStart = 0.02f;
    Ekr::f32 mBlendRateEnd = 0.35f;
    Ekr::f32 mInputThreshold = 1.0f;
    Ekr::f32 mBlendDistance = -1.0f;
    bool mAlignUnit = false;
    // The tick runs while the scene graph is paused.
    bool mRunWhilePaused = false;
    // Set by fPresetFollowing until the activation it is meant for.
    bool mPresetFollowing = false;
    // Eye collision with the world while placing; the field of view in radians.
    bool mCollide = true;
    Ekr::f32 mFov = 1.5707964f;
    // Moves the eye of the default placement along its view direction.
    Ekr::f32 mDistanceOffset = 0.0f;
    // The reference frame the blend starts from.
    Ekr::Math::tMat3f mFrame = Ekr::Math::tMat3f::cIdentity;

protected:
    // The tick of a camera with a placement: while blending in, the view goes from where the
    // blend found it towards fBlendTarget by the progress (1 - remaining / total), the remaining
    // length decaying at lerp(start rate, end rate, progress) per 1/30 s and snapping at 0.025;
    // then each frame fUpdateTripod places it. Collision when mCollide, the lens at mFov, then
    // the shakes. The player may leave the unit (fCheckLeaveUnit) in either state, while it
    // blends in with a press other than one of the frame the blend began in. Call it only while
    // active and given time.
    void fTickPlacement(Ekr::f32 dt);
    // The placement the blend heads for, given the viewport's tripod; the steady one here.
    virtual Ekr::Gfx::tTripod fBlendTarget(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod)
    {
        return fUpdateTripod(dt, tripod);
    }
    // The steady placement of this frame, given the viewport's tripod; that tripod here.
    virtual Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 /*dt*/, const Ekr::Gfx::tTripod& tripod)
    {
        return tripod;
    }
    // The placement with its eye kept out of the world: fCollide with the followed unit.
    virtual Ekr::Gfx::tTripod fCollideEye(const Ekr::Gfx::tTripod& tripod) const;

    void fSetOwnDepthOfField(const Ekr::Math::tVec4f& dof) noexcept { mDof = dof; }
    // Steady at once with input on, as a negative start rate makes the activation.
    void fSkipBlend() noexcept
    {
        mBlendRemaining = 0.0f;
        mBlendState = cSteady;
        mInputEnabled = true;
    }
    // mDof takes fDepthOfField and, blended from mStartDof by the progress, goes into the
    // row's record in force.
    void fWriteDepthOfField(Ekr::f32 progress);

private:
    void fBlendIn(Ekr::f32 dt, Ekr::Gfx::tCamera& camera);

    tPlayer* mPlayer;
    Ekr::tRefCounterPtr<Ekr::tLogic> mUnit;
    Ekr::s32 mBlendState = cIdle;
    // A leave press came in the frame the blend began (fReset), and no tick since found none.
    bool mLeaveDownAtStart = false;
    Ekr::f32 mBlendRemaining = 0.0f;
    Ekr::f32 mBlendTotal = -1.0f;
    bool mInputEnabled = false;
    // The camera as the blend found it.
    Ekr::Gfx::tCamera mCamera;
    // The depth of field of the row's record in force when the blend began, and the camera's own.
    Ekr::Math::tVec4f mStartDof{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::Math::tVec4f mDof{1.0f, 1.0f, 1.0f, 1.0f};
    // The world offset the shakes gave the camera in the last frame.
    Ekr::Math::tVec3f mShakeOffset{0.0f, 0.0f, 0.0f};
    // The field of view the "Graphics" log group last told of the view (0: none yet).
    Ekr::f32 mToldFov = 0.0f;
    // The depth of field it last told of the view's row, and whether it told one yet.
    Ekr::Math::tVec4f mToldDof{0.0f, 0.0f, 0.0f, 0.0f};
    bool mDofTold = false;
};

} // namespace Gav
