#include "engine/user/tFreeCamera.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/user/tUser.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
tDevVarFloat gLeftStickScale("Cameras_FreeCam_LeftStickScale", 1.0f, 0.0f, 100.0f, 2);
tDevVarFloat gRightStickScale("Cameras_FreeCam_RightStickScale", 1.0f, 0.0f, 100.0f, 2);
tDevVarBool gAllowInputToggle("Debug_Camera_AllowInputToggle", false);

std::atomic<tFreeCamera::tDebugTextSink> gDebugText{nullptr};

constexpr f32 cStep = 1.0f / 60.0f;
constexpr f32 cStickRest = 0.00001f;

Math::tVec3f fRow(const Math::tVec4f& row) noexcept
{
    return Math::tVec3f(row.x, row.y, row.z);
}

Math::tVec3f fRotated(const Math::tVec3f& v, const Math::tVec3f& axis, f32 angle) noexcept
{
    Math::tQuatf rotation;
    rotation.fFromAxisAngle(axis, angle);
    return rotation.fRotate(v);
}
} // namespace

tFreeCamera::tFreeCamera(tUser& user) : tCameraController(user.fViewport())
{
    fAddUser(&user);
}

u32 tFreeCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tCameraController* tFreeCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tFreeCamera::fSetDebugTextSink(tDebugTextSink sink) noexcept
{
    gDebugText.store(sink, std::memory_order_release);
}

void tFreeCamera::fSetActive(bool active)
{
    if (active && fViewport() != nullptr)
    {
        mCamera.fCopy(fViewport()->fCamera());
    }
}

bool tFreeCamera::fInputEnabled() const noexcept
{
    return !gAllowInputToggle || mInputFlag;
}

tGamepad& tFreeCamera::fGamepad() const
{
    if (fInputEnabled() && fUsers().fCount() != 0)
    {
        return fUsers()[0]->fRawGamepad();
    }
    return tGamepad::fNull();
}

void tFreeCamera::fDamp(f32& rate, f32& impulse, f32 dt, f32 keep, f32 lose) noexcept
{
    f32 t = dt;
    while (t > cStep)
    {
        t -= cStep;
        rate = keep * (rate + impulse * cStep);
    }
    rate = (1.0f - (t / cStep) * lose) * (t * impulse + rate);
    impulse = 0.0f;
}

void tFreeCamera::fOnTick(f32 dt)
{
    if (gAllowInputToggle)
    {
        if (const tDebugTextSink sink = gDebugText.load(std::memory_order_acquire))
        {
            if (mInputFlag)
            {
                sink(240.0f, 16.0f, "FreeCam Input ENABLED", Math::tVec4f(0.0f, 0.7f, 0.0f, 1.0f));
            }
            else
            {
                sink(240.0f, 16.0f, "FreeCam Input DISABLED", Math::tVec4f(0.7f, 0.0f, 0.0f, 1.0f));
            }
            sink(240.0f, 28.0f, "Press B-button to toggle", Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }

    Gfx::tCamera camera = mCamera;
    camera.fSetUp(Math::tVec3f(0.0f, 1.0f, 0.0f));
    const tGamepad& pad = fGamepad();
    if (pad.fButtonDown(GAMEPAD_BUTTON_A))
    {
        mLevelMode = !mLevelMode;
    }

    const Gfx::tTripod& tripod = camera.fTripod();
    Math::tVec3f look = tripod.mLookAt - tripod.mEye;
    const f32 distance = look.fLength();
    if (Math::fAbs(distance) > 0.000001f)
    {
        look = look / distance;
    }

    const Math::tVec2f right = pad.fState(0).mRightStick * gRightStickScale.mValue;
    if (Math::fAbs(right.x) > cStickRest || Math::fAbs(right.y) > cStickRest)
    {
        mYawImpulse += -15.0f * right.x;
        mPitchImpulse += -15.0f * right.y;
    }
    fDamp(mYawRate, mYawImpulse, dt, 0.85f, 0.15f);
    fDamp(mPitchRate, mPitchImpulse, dt, 0.85f, 0.15f);

    look = fRotated(look, Math::tVec3f(0.0f, 1.0f, 0.0f), mYawRate * dt);
    // The view never turns over a pole.
    const bool atTop = look.y >= 0.999f && right.y >= 0.0f;
    const bool atBottom = look.y <= -0.999f && right.y <= 0.0f;
    if (!atTop && !atBottom)
    {
        look = fRotated(look, fRow(camera.fWorldToCamera().mRow0), mPitchRate * dt);
    }
    camera.fSetLookAt(tripod.mEye + look * distance);

    const Math::tVec2f move = pad.fState(0).mLeftStick * gLeftStickScale.mValue;
    const f32 speed = 15.0f + 950.0f * pad.fLeftTrigger() + 950.0f * pad.fRightTrigger();
    const Math::tVec3f x = fRow(camera.fWorldToCamera().mRow0);
    const Math::tVec3f y = fRow(camera.fWorldToCamera().mRow1);
    Math::tVec3f forward = fRow(camera.fWorldToCamera().mRow2);
    if (mLevelMode)
    {
        const Math::tVec3f level(forward.x, 0.0f, forward.z);
        const f32 length = level.fLength();
        forward = length < 0.000001f ? Math::tVec3f(0.0f, 0.0f, 1.0f) : level / length;
    }
    f32 vertical = 0.0f;
    if (pad.fButtonHeld(GAMEPAD_BUTTON_SELECT) == 0)
    {
        if (pad.fButtonHeld(GAMEPAD_BUTTON_LSHOULDER) != 0)
        {
            vertical -= 1.0f;
        }
        if (pad.fButtonHeld(GAMEPAD_BUTTON_RSHOULDER) != 0)
        {
            vertical += 1.0f;
        }
    }
    if (fUsers().fCount() != 0 && fUsers()[0]->fDevMenu().fIsOpen())
    {
        vertical = 0.0f;
    }
    mMoveImpulse = mMoveImpulse + (forward * move.y - x * move.x + y * vertical) * speed;
    fDamp(mVelocity.x, mMoveImpulse.x, dt, 0.875f, 0.125f);
    fDamp(mVelocity.y, mMoveImpulse.y, dt, 0.875f, 0.125f);
    fDamp(mVelocity.z, mMoveImpulse.z, dt, 0.875f, 0.125f);

    camera.fTranslate(mVelocity * dt);
    mCamera = camera;
    if (Gfx::tViewport* viewport = fViewport())
    {
        viewport->fSetCamera(camera);
    }
}
} // namespace Ekr
