#pragma once

// A fly-through camera steered with its first user's gamepad: the right stick turns the view,
// the left stick and the shoulder buttons move it, the triggers make it faster, A switches level
// mode (moving forward keeps the height). It keeps its own camera, starting from the viewport's
// when it is activated, and writes it into the viewport every tick. Turning and moving are
// damped integrations stepped in whole 1/60 s steps, so they do not depend on the frame rate.

#include "engine/scene/render/tCamera.hpp"
#include "engine/user/tCameraController.hpp"

namespace Ekr
{
class tGamepad;

class tFreeCamera : public tCameraController
{
public:
    // Where its on-screen lines go: a text at a point of the screen in a colour, for one frame.
    using tDebugTextSink = void (*)(f32 x, f32 y, const char* text, const Math::tVec4f& colour);

    // Drives the user's viewport and follows the user.
    explicit tFreeCamera(tUser& user);

    static u32 fClassId() noexcept;
    tCameraController* fQueryDerived(u32 classId) noexcept override;
    void fOnTick(f32 dt) override;
    // Activation starts the fly where the viewport's camera is; the flag is not kept.
    void fSetActive(bool active) override;

    // The first user's gamepad while input is enabled, else the null gamepad.
    tGamepad& fGamepad() const;
    // Always true unless Debug_Camera_AllowInputToggle is on; then the input flag.
    bool fInputEnabled() const noexcept;
    void fSetInputFlag(bool enabled) noexcept { mInputFlag = enabled; }
    bool fLevelMode() const noexcept { return mLevelMode; }
    const Gfx::tCamera& fCamera() const noexcept { return mCamera; }
    f32 fYawRate() const noexcept { return mYawRate; }
    f32 fPitchRate() const noexcept { return mPitchRate; }
    const Math::tVec3f& fVelocity() const noexcept { return mVelocity; }

    // Installed by the application; null draws nothing.
    static void fSetDebugTextSink(tDebugTextSink sink) noexcept;

    // One damped step of a rate under an impulse over dt, in whole steps of 1/60 s and a
    // remainder: each whole step keeps `keep` of the rate, the remainder keeps 1 - (t/h) x
    // `lose`. The impulse is used up.
    static void fDamp(f32& rate, f32& impulse, f32 dt, f32 keep, f32 lose) noexcept;

private:
    f32 mYawImpulse = 0.0f;
    f32 mYawRate = 0.0f;
    f32 mPitchImpulse = 0.0f;
    f32 mPitchRate = 0.0f;
    Math::tVec3f mMoveImpulse{0.0f, 0.0f, 0.0f};
    Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    bool mLevelMode = false;
    bool mInputFlag = false;
    Gfx::tCamera mCamera;
};
} // namespace Ekr
