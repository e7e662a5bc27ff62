#pragma once

// The base of every camera controller: it decides, frame by frame, where the camera of one
// viewport looks. It holds the viewport it drives, the users whose input it follows and its
// active flag; the camera stack that owns it activates, ticks and removes it through the
// virtual operations below. Controllers never activate themselves.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <string>

namespace Ekr
{
class tUser;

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
    // A finished top controller is popped by its stack right after the stack's tick.
    virtual bool fIsFinished() { return false; }
    // An exclusive controller hides (deactivates) the controllers below it.
    virtual bool fIsExclusive() { return true; }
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

private:
    tRefCounterPtr<Gfx::tViewport> mViewport;
    tGrowableArray<tRefCounterPtr<tUser>> mUsers;
    bool mActive = false;
};
using tCameraControllerPtr = tRefCounterPtr<tCameraController>;
} // namespace Ekr
