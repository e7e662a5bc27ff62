#pragma once

// A player's stack of camera controllers: index 0 is the bottom, the last entry the top. The
// top controller drives the player's viewport; a controller that does not block lets the one
// below it stay active too. The stack decides which controllers are active, ticks them and
// tells each when it leaves (after deactivating it when it was active). Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/user/tCameraController.hpp"

namespace Gav
{
class tCameraControllerStack
{
public:
    tCameraControllerStack() = default;
    ~tCameraControllerStack();
    tCameraControllerStack(const tCameraControllerStack&) = delete;
    tCameraControllerStack& operator=(const tCameraControllerStack&) = delete;

    // Ticks every controller from the bottom up, then pops a top that has become an overlay.
    void fTick(Ekr::f32 dt);
    // A blocking controller first deactivates every active one below it.
    void fPush(Ekr::tCameraController* controller);
    // An index at or past the top pushes.
    void fInsert(Ekr::tCameraController* controller, Ekr::u32 index);
    void fPop();
    void fRemoveAt(Ekr::u32 index);
    // Deactivates the top; every controller hears it is removed, top first.
    void fClear();
    void fNotifyAll(void* argument);

    Ekr::tCameraControllerPtr fTop() const;
    Ekr::u32 fCount() const noexcept { return mControllers.fCount(); }
    bool fEmpty() const noexcept { return mControllers.fCount() == 0; }
    Ekr::tCameraController* operator[](Ekr::u32 index) const noexcept
    {
        return mControllers[index].fGetRawPtr();
    }

    // From the top down, the index of the first controller of the class; -1 when none is.
    Ekr::s32 fTopIndexOfClass(Ekr::u32 classId) const;
    // Removes every controller of the class, the others keeping their order; whether any was.
    bool fRemoveOfClass(Ekr::u32 classId);
    // Removes the controller's topmost entry; whether it was on the stack.
    bool fRemove(const Ekr::tCameraController* controller);

private:
    // After an insert or removal in the middle: the top is made active, each controller below
    // active exactly when the one directly above it does not block.
    void fActivityWalk();

    Ekr::tGrowableArray<Ekr::tCameraControllerPtr> mControllers;
};
} // namespace Gav
