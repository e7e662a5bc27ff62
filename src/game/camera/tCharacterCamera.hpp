#pragma once

// The third-person camera of a hero a player controls. Each frame the hero turns its aim by the
// player's aim stick; the camera stands at the hero's camera points in the frame of its facing at
// its position, follows that placement by Gameplay_Character_Camera_Lerp per frame (the first
// frame after an activation takes it as it is), and pulls the eye in front of whatever lies
// between the look-at point and the eye with a spring that eases back once the view is clear.

#include "game/camera/tUseUnitCamera.hpp"

namespace Gav
{
class tCharacterCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The character is not owned by the camera; the base counts it as the followed unit.
    tCharacterCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* character);
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // On: the next placement is taken without smoothing; then the base's activation.
    void fSetActive(bool active) override;
    // While it may tick and is given time: the blend in, then the placement.
    void fOnTick(Ekr::f32 dt) override;
    void fDepthOfField(Ekr::f32 (&out)[4]) const override;

    // The collision step on a placed tripod: its eye pulled towards the obstruction's point.
    void fCollide(Ekr::f32 dt, Ekr::Gfx::tTripod& tripod);

    bool mSnap = true;
    bool mColliding = false;
    Ekr::Gfx::tTripod mSmoothed;
    Ekr::f32 mCollisionBlend = 0.0f;
    Ekr::f32 mSpringStart = 0.1f;
    Ekr::f32 mSpringEnd = 0.1f;
    Ekr::f32 mSpringRampTime = 1.0f;
    Ekr::f32 mElapsed = 0.0f;
    Ekr::Math::tVec3f mPulledEye{0.0f, 0.0f, 0.0f};

protected:
    Ekr::Gfx::tTripod fBlendTarget(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override
    {
        return fUpdateTripod(dt, tripod);
    }
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) override;
};
} // namespace Gav
