#pragma once

// The base of every camera controller: what decides, frame by frame, where the camera of one
// viewport looks. It holds the viewport whose camera it writes, the users whose input it follows,
// and the camera shakes any code may add (weapons firing, effects), which it folds into its camera
// each frame. Controllers do not activate themselves: the camera stack of their user does, and
// tells them through fSetActive; a controller tests its own activity in fOnTick.
//
// Class ids are run-time ids, one per controller class; fQueryDerived answers for a class and its
// bases. Main thread only: shakes draw from the objective generator, which peers keep in step.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/rtti/tClassId.hpp"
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
    explicit tCameraController(Gfx::tViewport* viewport);
    ~tCameraController() override;
    tCameraController(const tCameraController&) = delete;
    tCameraController& operator=(const tCameraController&) = delete;

    static Rtti::tClassId fClassId() noexcept;
    // This controller when it is of the class or derives from it, else null.
    virtual tCameraController* fQueryDerived(Rtti::tClassId id);
    // Asked of the top controller right after its stack's tick: true pops it.
    virtual bool fIsFinished() const { return false; }
    // An exclusive controller hides the ones below it on the stack.
    virtual bool fIsExclusive() const { return true; }
    virtual void fOnTick(f32 dt) = 0;
    virtual void fSetActive(bool active) { mActive = active; }
    // After the stack deactivated it and before it lets it go.
    virtual void fOnRemoved() {}
    virtual void fOnNotify(uintptr_t argument) { static_cast<void>(argument); }
    virtual void fDebugText(std::string& text) const { static_cast<void>(text); }

    bool fIsActive() const noexcept { return mActive; }
    Gfx::tViewport* fViewport() const noexcept { return mViewport.fGetRawPtr(); }

    // A user already in the list is not added again.
    void fAddUser(tUser* user);
    // False when the user is not in the list; the last entry takes its place.
    bool fRemoveUser(tUser* user);
    void fClearUsers();
    bool fHasUser(const tUser* user) const noexcept;
    u32 fUserCount() const noexcept { return mUsers.fCount(); }
    tUser* fUser(u32 index) const noexcept { return mUsers[index].fGetRawPtr(); }

    void fAddShake(const Math::tVec2f& amplitude, f32 duration);
    u32 fShakeCount() const noexcept { return mShakes.fCount(); }
    // Steps every shake and moves the camera by their summed offset along its own axes; shakes
    // that ran out are dropped. Without shakes the camera is not touched.
    void fUpdateShakes(f32 dt, Gfx::tCamera& camera);

private:
    tRefCounterPtr<Gfx::tViewport> mViewport;
    tGrowableArray<tRefCounterPtr<tUser>> mUsers;
    tGrowableArray<tRefCounterPtr<tCameraShake>> mShakes;
    bool mActive = false;
};

using tCameraControllerPtr = tRefCounterPtr<tCameraController>;

// The controller as T when it is one, else null.
template <typename T>
T* fCameraCast(tCameraController* controller)
{
    return controller != nullptr ? static_cast<T*>(controller->fQueryDerived(T::fClassId())) : nullptr;
}
} // namespace Ekr
