/*
 * Blends a driven memento from its starting motion to the received one, and decides when the
 * sender's next memento is due. BeginBlend samples both mementos once; Blend then advances the two
 * projections itself and mixes them by the share of the period passed. On the sending side,
 * Extrapolate adds up the time that NeedsSend compares with the period and resets.
 */
#include "nimbral/motion/MotionSmoother.hpp"

namespace nimbral
{
void MotionSmoother::BeginBlend() noexcept
{
    mRestartPending = false;
    mFactor = 0.0f;
    mStartVelocity = mStart->GetVelocity();
    if (mSettings.minimumSpeed > mStartVelocity.Length())
        mStartVelocity = Float3::Zero();
    mStartPosition = mProjectedStart = mStart->GetPosition();
    mTargetVelocity = mTarget->GetVelocity();
    mTargetPosition = mProjectedTarget = mTarget->GetPosition();
    mVelocity = mStartVelocity;
    mPosition = mStartPosition;
    mBlendTime = 0.0f;
    mActive = true;
}

void MotionSmoother::Snap(MotionMemento& driven) noexcept
{
    // With the start equal to the target, later steps of this blend stay on the target's path.
    mStartVelocity = mTargetVelocity;
    mStartPosition = mTargetPosition;
    mProjectedStart = mProjectedTarget;
    driven.SetVelocity(mTargetVelocity);
    driven.SetPosition(mProjectedTarget);
}

void MotionSmoother::Blend(MotionMemento& driven, U32 elapsedMs) noexcept
{
    if (mRestartPending)
        BeginBlend();
    // A requested restart has already run here, so a step of 0 ms still samples the mementos but
    // leaves the driven one alone.
    if (!mActive || elapsedMs == 0)
        return;
    const F32 seconds = F32(elapsedMs) * 0.001f;
    mBlendTime += seconds;
    const F32 period = F32(mSettings.periodMs) * 0.001f;
    F32 factor = mSettings.periodMs ? mBlendTime / period : 1.0f;
    mFactor = factor < 0.0f ? 0.0f : factor > 1.0f ? 1.0f : factor;

    mVelocity = mStartVelocity + (mTargetVelocity - mStartVelocity) * mFactor;
    // At factor 1 the start no longer has weight in the position, so its projection stops.
    if (mFactor < 1.0f)
        mProjectedStart.AddScaled(mVelocity, seconds);
    mProjectedTarget.AddScaled(mTargetVelocity, seconds);
    mPosition = mProjectedStart + (mProjectedTarget - mProjectedStart) * mFactor;

    if (mSettings.periodMs == 0 || Distance(mPosition, mProjectedTarget) > mSettings.snapDistance)
    {
        Snap(driven);
        return;
    }
    // The velocity is the distance covered in this step over its time, so the old position must be
    // read before it is overwritten.
    driven.SetVelocity((mPosition - driven.GetPosition()) / seconds);
    driven.SetPosition(mPosition);
}

void MotionSmoother::Extrapolate(MotionMemento& memento, U32 elapsedMs) noexcept
{
    mAccumulatedMs += elapsedMs;
    const F32 seconds = F32(elapsedMs) * 0.001f;
    Float3 position = memento.GetPosition();
    const Float3 velocity = memento.GetVelocity();
    memento.SetPosition(position.AddScaled(velocity, seconds));
    memento.SetVelocity(velocity);
}

bool MotionSmoother::NeedsSend(const MotionMemento& a, const MotionMemento& b) noexcept
{
    if (mAccumulatedMs >= mSettings.periodMs ||
        Distance(a.GetPosition(), b.GetPosition()) > mSettings.sendDistance)
    {
        mAccumulatedMs = 0;
        return true;
    }
    return false;
}
} // namespace nimbral
