#pragma once

// What the cameras of the vehicles a player controls share: each frame a steady placement (the
// unit's default view in a frame of the camera's own choosing), followed at a rate per 1/30 s,
// the first frame after an activation taking it as it is. The view blends in from where the
// player looked towards the followed placement (the base's blend), then shows it, with the field
// of view, the eye kept out of the scenery (the base's collision with the vehicle it follows) and
// the camera's shakes. A frame of no time changes nothing.

#include "game/camera/tUseUnitCamera.hpp"

#include "engine/scene/render/tCamera.hpp"

namespace Gav
{
class tUnitLogic;

// A damped spring integrated once per tick with the frame time: the velocity moves by
// ((target - value) x stiffness - velocity x damping) x dt, then the value by velocity x dt.
struct tCameraSpring
{
    Ekr::f32 mValue = 0.0f;
    Ekr::f32 mVelocity = 0.0f;
    Ekr::f32 mStiffness = 10.0f;
    Ekr::f32 mDamping = 5.0f;
    void fStep(Ekr::f32 target, Ekr::f32 dt) noexcept
    {
        mVelocity += ((target - mValue) * mStiffness - mVelocity * mDamping) * dt;
        mValue += mVelocity * dt;
    }
    void fReset() noexcept { mValue = mVelocity = 0.0f; }
};

class tSmoothedUnitCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // Follows the unit, which the base holds.
    tSmoothedUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tUnitLogic* unit);
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // Activation starts the following afresh.
    void fSetActive(bool active) override;
    // While active and given time: the base's blend in and placement.
    void fOnTick(Ekr::f32 dt) final;

    // One smoothing step: the first takes the target, later ones blend the eye and the view
    // direction towards it by (dt / (1/30)) x rate, at most all the way. A rate that is not
    // above 0 follows at once.
    static void fSmooth(Ekr::Gfx::tTripod& smoothed, bool& first, const Ekr::Gfx::tTripod& target, Ekr::f32 dt,
                        Ekr::f32 rate) noexcept;

    bool mFirstFrame = true;
    Ekr::Gfx::tTripod mSmoothed;

protected:
    // The placement this frame wants, and how fast the camera follows it.
    virtual Ekr::Gfx::tTripod fSteady(Ekr::f32 dt) = 0;
    virtual Ekr::f32 fFollowRate() const = 0;
    // Told after each smoothing step with the eye before it.
    virtual void fOnFollowed(const Ekr::Math::tVec3f& /*eyeBefore*/, bool /*first*/, Ekr::f32 /*dt*/) {}

private:
    // fSteady followed at fFollowRate, whether blending in or steady.
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32 dt, const Ekr::Gfx::tTripod& tripod) final;
};
} // namespace Gav
