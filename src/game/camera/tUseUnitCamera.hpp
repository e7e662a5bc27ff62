#pragma once

// The base of the game's camera controllers: the camera of a unit the player uses, and the
// base the RTS and shell cameras build on. This form keeps the player it serves and the
// depth of field it hands to the viewport's post effects, and shakes the viewport's camera
// about where it rests; the blend, the steady placement and collision come later.

#include "engine/math/tMatrix3.hpp"
#include "engine/user/tCameraController.hpp"

namespace Gav
{
class tPlayer;

class tUseUnitCamera : public Ekr::tCameraController
{
public:
    static Ekr::u32 fClassId() noexcept;

    // Drives the viewport of the player's user; the player is not owned.
    tUseUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player);

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // While active, folds the shakes into the viewport's camera: each frame undoes the last
    // frame's offset first, so that shaking jitters the camera about its rest and leaves it
    // there when the shakes end. A frame of no time (a paused scene) changes nothing.
    void fOnTick(Ekr::f32 dt) override;
    // The four depth-of-field values: focal distance, focal width, near and far blur lengths.
    virtual void fDepthOfField(Ekr::f32 (&out)[4]) const;

    tPlayer* fPlayer() const noexcept { return mPlayer; }
    // The player leaves the unit the camera rides (a unit camera's exit, with its reason).
    virtual void fExit(Ekr::u32 reason) { mExitReason = reason, ++mExits; }
    Ekr::u32 mExits = 0;
    Ekr::u32 mExitReason = 0;

    // How the camera updates: bit 0 follows the player's focus event; the end of a camera path
    // sets bits 1 and 2 (blend back from the path) and clears bit 0.
    static constexpr Ekr::u32 cFollowFocus = 1u << 0;
    static constexpr Ekr::u32 cAfterPath = (1u << 1) | (1u << 2);
    Ekr::u32 mUpdateFlags = 0;

private:
    tPlayer* mPlayer;
    // The world offset the shakes gave the camera in the last frame.
    Ekr::Math::tVec3f mShakeOffset{0.0f, 0.0f, 0.0f};
};

// The top-down camera for building and targeting, with or without the tilt-shift view.
class tRTSCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    tRTSCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, bool tiltShift);

    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fDepthOfField(Ekr::f32 (&out)[4]) const override;

    bool fTiltShift() const noexcept { return mTiltShift; }
    // While set the camera ignores its user's input.
    Ekr::u8 mInputFrozen = 0;
    // How the camera comes back when the controllers above it leave: bit 0 keeps the current
    // placement, bit 1 takes the zooms from the adopted placement, bit 2 resumes without a blend
    // and holds until input.
    static constexpr Ekr::u8 cKeepPlacement = 1u << 0;
    Ekr::u8 mReactivateFlags = 0;

private:
    bool mTiltShift;
};
} // namespace Gav
