#pragma once

// The base of every camera controller: it decides, frame by frame, where the camera of one
// viewport looks. It holds the viewport it drives, the users whose input it follows, its active
// flag and the camera shakes any code may add (weapons firing, effects), which a controller folds
// into its camera each frame; the camera stack that owns it activates, ticks and removes it
// through the virtual operations below. Controllers never activate themselves. Shakes draw from
// the objective generator, which peers keep in step: main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <string>

namespace Ekr
{
class tUser;

class tCameraShake : public tRefCounter
{
public:
    tCameraShake(const Math::tVec2f& amplitude, f32 duration) noexcept
        : mAmplitude(amplitude), mTimeLeft(duration)
    {
    }

    // One frame of the shake added into the offset (x and y along the camera's axes); false,
    // adding nothing, once its time has run out.
    bool fStep(f32 dt, Math::tVec3f& offset) noexcept;

    Math::tVec2f mAmplitude;
    f32 mTimeLeft;
    Math::tVec2f mDirection{0.0f, 0.0f};
    // Below 0 until the first step picks a direction.
    f32 mTimeToChange = -1.0f;
};

class tCameraController : public tRefCounter
{
public:
    // Run-time class ids of the controller classes: each class takes one from a counter the
    // first time it is asked.
    static u32 fNewClassId() noexcept;
    static u32 fClassId() noexcept;

    explicit tCameraController(Gfx::tViewport* viewport);
    ~tCameraController() override;
    tCameraController(const tCameraController&) = delete;
    tCameraController& operator=(const tCameraController&) = delete;

    // This controller when it is of the class or derives from it, else null. A derived class
    // answers for its own id and passes the others to its base.
    virtual tCameraController* fQueryDerived(u32 classId) noexcept;
    template <typename T>
    T* fCast() noexcept
    {
        return static_cast<T*>(fQueryDerived(T::fClassId()));
    }
    // An overlay (a controller whose part is over) is popped by its stack when it is the top
    // after the stack's tick.
    virtual bool fIsOverlay() { return false; }
    // A blocking controller hides (deactivates) the controllers below it.
    virtual bool fBlocksBelow() { return true; }
    virtual void fOnTick(f32 dt) = 0;
    virtual void fSetActive(bool active) { mActive = active; }
    // When the stack pops or clears the controller, after its deactivation.
    virtual void fOnRemoved() {}
    virtual void fOnNotify(void*) {}
    virtual void fDebugText(std::string&) const {}

    bool fIsActive() const noexcept { return mActive; }
    Gfx::tViewport* fViewport() const noexcept { return mViewport.fGetRawPtr(); }

    // The users whose input the controller follows, without duplicates, in insertion order.
    void fAddUser(tUser* user);
    // The last user moves into the removed one's place; false when absent.
    bool fRemoveUser(tUser* user);
    void fClearUsers();
    bool fHasUser(const tUser* user) const noexcept;
    const tGrowableArray<tRefCounterPtr<tUser>>& fUsers() const noexcept { return mUsers; }

    void fAddShake(const Math::tVec2f& amplitude, f32 duration);
    u32 fShakeCount() const noexcept { return mShakes.fCount(); }
    // Steps every shake and moves the camera by their summed offset, times the shake scale,
    // along its own axes; shakes that ran out are dropped. Without shakes the camera is not
    // touched.
    void fUpdateShakes(f32 dt, Gfx::tCamera& camera);
    // How much of the shakes reaches this controller's camera (1 unless a controller damps them).
    f32 fShakeScale() const noexcept { return mShakeScale; }
    void fSetShakeScale(f32 scale) noexcept { mShakeScale = scale; }

private:
    tRefCounterPtr<Gfx::tViewport> mViewport;
    tGrowableArray<tRefCounterPtr<tUser>> mUsers;
    f32 mShakeScale = 1.0f;
    tGrowableArray<tRefCounterPtr<tCameraShake>> mShakes;
    bool mActive = false;
};
using tCameraControllerPtr = tRefCounterPtr<tCameraController>;
} // namespace Ekr
