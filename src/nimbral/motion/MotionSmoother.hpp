#pragma once

// Turns another peer's motion mementos into a continuous local motion and tells the sender when a
// new memento is due. A smoother keeps copies of the motions it blends and is used by the thread
// that simulates its object.

#include "nimbral/motion/MotionMemento.hpp"

namespace nimbral
{
// Turns the motion mementos received from another peer into a continuous local motion: over one
// period it blends from the motion it started with to the received one (both projected forward
// as time passes), and snaps to the received motion when the two drift further apart than the snap
// distance. The sender side asks NeedsSend when a new memento is due.
class MotionSmoother
{
public:
    struct Settings
    {
        U32 periodMs = 100;
        F32 minimumSpeed = 0.0f;
        F32 sendDistance = 1.0f;
        F32 snapDistance = 10.0f;
    };

    // The target receives the peer's values; the blend starts from the start memento (usually the
    // memento the smoother drives, so that a blend begins at the current local motion).
    MotionSmoother(MotionMemento& target, MotionMemento& start, const Settings& settings) noexcept
        : mTarget(&target), mStart(&start), mSettings(settings)
    {
    }
    virtual ~MotionSmoother() = default;

    // Blends the driven memento by the elapsed milliseconds, when one is set.
    virtual void Update(U32 elapsedMs) noexcept
    {
        if (mDriven)
            Blend(*mDriven, elapsedMs);
    }
    // The memento received values are written into.
    virtual MotionMemento& GetTargetMemento() noexcept { return *mTarget; }
    // Called when the owner becomes ready: the next update starts a blend afresh.
    virtual void OnReady() noexcept { RequestRestart(); }

    void SetDriven(MotionMemento* driven) noexcept { mDriven = driven; }
    void RequestRestart() noexcept { mRestartPending = true; }

    // Starts a blend from the start memento to the target memento.
    void BeginBlend() noexcept;
    // One step of the blend over the elapsed milliseconds, written into the driven memento. No time
    // elapsed keeps the current motion; a period of 0 snaps to the target.
    void Blend(MotionMemento& driven, U32 elapsedMs) noexcept;
    // Moves the memento along its velocity by the elapsed milliseconds.
    void Extrapolate(MotionMemento& memento, U32 elapsedMs) noexcept;
    // True (and the time since the last send restarts) once the period has passed or the two
    // mementos' positions are further apart than the send distance.
    bool NeedsSend(const MotionMemento& a, const MotionMemento& b) noexcept;

    F32 GetBlendFactor() const noexcept { return mFactor; }
    bool IsActive() const noexcept { return mActive; }
    const Float3& GetProjectedStart() const noexcept { return mProjectedStart; }
    const Float3& GetProjectedTarget() const noexcept { return mProjectedTarget; }
    const Float3& GetBlendedPosition() const noexcept { return mPosition; }
    const Float3& GetBlendedVelocity() const noexcept { return mVelocity; }
    U32 GetAccumulatedMs() const noexcept { return mAccumulatedMs; }

private:
    void Snap(MotionMemento& driven) noexcept;

    MotionMemento* mTarget;
    MotionMemento* mStart;
    MotionMemento* mDriven = nullptr;
    Settings mSettings;
    bool mRestartPending = false;
    Float3 mStartVelocity;
    Float3 mTargetVelocity;
    Float3 mVelocity;
    Float3 mStartPosition;
    Float3 mTargetPosition;
    Float3 mProjectedStart;
    Float3 mProjectedTarget;
    Float3 mPosition;
    F32 mFactor = 0.0f;
    F32 mBlendTime = 0.0f;
    bool mActive = false;
    U32 mAccumulatedMs = 0;
};
} // namespace nimbral
