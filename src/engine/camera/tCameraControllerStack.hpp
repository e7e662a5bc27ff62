#pragma once

// A user's stack of camera controllers: index 0 is the bottom, the last entry the top. The top
// controller drives the viewport; a non-exclusive controller lets the ones below it stay active
// too. The stack decides which controllers are active (telling each through fSetActive only where
// its state changes), ticks them all every frame and pops the top once it reports finished. Every
// controller leaving the stack gets fOnRemoved exactly once, after its deactivation. Main thread
// only.

#include "engine/camera/tCameraController.hpp"

namespace Ekr
{
class tCameraControllerStack
{
public:
    tCameraControllerStack() = default;
    ~tCameraControllerStack();
    tCameraControllerStack(const tCameraControllerStack&) = delete;
    tCameraControllerStack& operator=(const tCameraControllerStack&) = delete;

    // An exclusive controller first deactivates every active one; it is then appended and
    // activated.
    void fPush(tCameraController* controller);
    // At an index below the top, then each controller from the top down is made active while
    // every controller above it is non-exclusive. An index at or past the top pushes.
    void fInsert(tCameraController* controller, u32 index);
    // The top is deactivated, told and let go; then the controllers from the new top down are
    // activated up to the first exclusive one. Nothing when empty.
    void fPop();
    // The controller at the index leaves as the top would, and the activity is walked again.
    void fRemoveAt(u32 index);
    // The top is deactivated; every controller, from the top down, is told; all are let go.
    void fClear();
    // Every controller from the bottom up gets the frame step, active or not; then the top is
    // popped when it reports finished.
    void fTick(f32 dt);
    // The controllers' notification hook, bottom to top.
    void fNotifyAll(uintptr_t argument);

    u32 fCount() const noexcept { return mControllers.fCount(); }
    tCameraController* fAt(u32 index) const noexcept { return mControllers[index].fGetRawPtr(); }
    // Null when empty.
    tCameraController* fTop() const noexcept;
    // The topmost controller of the class (or derived from it), -1 when none.
    s32 fTopIndexOfClass(Rtti::tClassId id) const;

private:
    void fWalkActivity();
    void fLeave(u32 index);

    tGrowableArray<tCameraControllerPtr> mControllers;
};
} // namespace Ekr
