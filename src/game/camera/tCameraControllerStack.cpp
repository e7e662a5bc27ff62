/*
 * Keeps an ordered stack of reference-counted camera controllers, the last one on top, and tells
 * them when they become active, inactive or are removed. Ticks and notifications run from bottom
 * to top and reach inactive controllers too. fPush and fPop change activity themselves, while
 * inserting lower down and removing at an index edit the list first and then run fActivityWalk.
 * Removal by class or by pointer goes through fRemoveAt.
 */
#include "game/camera/tCameraControllerStack.hpp"

namespace Gav
{
// Clearing here gives controllers still on the stack their fOnRemoved call.
tCameraControllerStack::~tCameraControllerStack()
{
    fClear();
}

void tCameraControllerStack::fTick(Ekr::f32 dt)
{
    if (fEmpty())
    {
        return;
    }
    // A controller may change the stack while it ticks: the count is read again every step.
    for (Ekr::u32 i = 0; i < mControllers.fCount(); ++i)
    {
        // The counted copy keeps the controller alive to the end of its tick, even if it takes
        // itself off the stack.
        const Ekr::tCameraControllerPtr controller = mControllers[i];
        controller->fOnTick(dt);
    }
    // Checked for empty again, since the ticks may have removed everything. An overlay on top
    // lasts until the end of the tick, and one goes each tick: two stacked overlays need two
    // ticks.
    if (!fEmpty() && mControllers.fBack()->fIsOverlay())
    {
        fPop();
    }
}

void tCameraControllerStack::fPush(Ekr::tCameraController* controller)
{
    if (controller == nullptr)
    {
        return;
    }
    const Ekr::tCameraControllerPtr held(controller);
    // A controller that does not block leaves the activity of those below as it was.
    if (controller->fBlocksBelow())
    {
        for (Ekr::u32 i = 0; i < mControllers.fCount(); ++i)
        {
            if (mControllers[i]->fIsActive())
            {
                mControllers[i]->fSetActive(false);
            }
        }
    }
    mControllers.fPushBack(held);
    controller->fSetActive(true);
}

void tCameraControllerStack::fInsert(Ekr::tCameraController* controller, Ekr::u32 index)
{
    if (controller == nullptr)
    {
        return;
    }
    // An index at or past the end means the top: with 3 controllers, 3 and 9 both push.
    if (index >= mControllers.fCount())
    {
        fPush(controller);
        return;
    }
    mControllers.fInsert(index, Ekr::tCameraControllerPtr(controller));
    fActivityWalk();
}

void tCameraControllerStack::fPop()
{
    if (fEmpty())
    {
        return;
    }
    // Holds the controller through its callbacks and past its erasure from the list.
    const Ekr::tCameraControllerPtr top = mControllers.fBack();
    top->fSetActive(false);
    top->fOnRemoved();
    mControllers.fEraseOrdered(mControllers.fCount() - 1);
    // Wakes controllers from the new top down to the first that blocks, that one included. With A,
    // B, C from the bottom and B blocking, C and B are switched on and A is not touched.
    for (Ekr::u32 i = mControllers.fCount(); i-- > 0;)
    {
        Ekr::tCameraController* const below = mControllers[i].fGetRawPtr();
        if (!below->fIsActive())
        {
            below->fSetActive(true);
        }
        if (below->fBlocksBelow())
        {
            break;
        }
    }
}

void tCameraControllerStack::fRemoveAt(Ekr::u32 index)
{
    if (index >= mControllers.fCount())
    {
        return;
    }
    const Ekr::tCameraControllerPtr removed = mControllers[index];
    if (removed->fIsActive())
    {
        // A controller that is already inactive is not told so a second time; fOnRemoved is called
        // either way.
        removed->fSetActive(false);
    }
    removed->fOnRemoved();
    mControllers.fEraseOrdered(index);
    fActivityWalk();
}

void tCameraControllerStack::fClear()
{
    if (fEmpty())
    {
        return;
    }
    // Held apart so that a controller that reaches the stack while it leaves finds it empty.
    Ekr::tGrowableArray<Ekr::tCameraControllerPtr> leaving;
    for (const Ekr::tCameraControllerPtr& controller : mControllers)
    {
        leaving.fPushBack(controller);
    }
    mControllers.fDeleteArray();
    leaving.fBack()->fSetActive(false);
    // Controllers are told of their removal from the top down, the reverse of the order in the
    // list.
    for (Ekr::u32 i = leaving.fCount(); i-- > 0;)
    {
        leaving[i]->fOnRemoved();
    }
}

void tCameraControllerStack::fNotifyAll(void* argument)
{
    for (Ekr::u32 i = 0; i < mControllers.fCount(); ++i)
    {
        mControllers[i]->fOnNotify(argument);
    }
}

Ekr::tCameraControllerPtr tCameraControllerStack::fTop() const
{
    // An empty stack gives a null pointer, which callers must expect.
    return fEmpty() ? Ekr::tCameraControllerPtr() : mControllers[mControllers.fCount() - 1];
}

// Searches from the top, so the highest match wins; -1 means there is none.
Ekr::s32 tCameraControllerStack::fTopIndexOfClass(Ekr::u32 classId) const
{
    for (Ekr::u32 i = mControllers.fCount(); i-- > 0;)
    {
        if (mControllers[i]->fQueryDerived(classId) != nullptr)
        {
            return static_cast<Ekr::s32>(i);
        }
    }
    return -1;
}

bool tCameraControllerStack::fRemoveOfClass(Ekr::u32 classId)
{
    bool removed = false;
    // Going downwards, erasing entry i shifts only entries already checked, so no match is
    // skipped.
    for (Ekr::u32 i = mControllers.fCount(); i-- > 0;)
    {
        if (mControllers[i]->fQueryDerived(classId) != nullptr)
        {
            fRemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

bool tCameraControllerStack::fRemove(const Ekr::tCameraController* controller)
{
    for (Ekr::u32 i = mControllers.fCount(); i-- > 0;)
    {
        if (mControllers[i].fGetRawPtr() == controller)
        {
            fRemoveAt(i);
            // Stops at the topmost match: a controller that is on the stack twice keeps its lower
            // entry.
            return true;
        }
    }
    return false;
}

void tCameraControllerStack::fActivityWalk()
{
    bool on = true;
    for (Ekr::u32 i = mControllers.fCount(); i-- > 0;)
    {
        Ekr::tCameraController* const controller = mControllers[i].fGetRawPtr();
        // Only a change is passed on, so a controller already in the wanted state gets no repeated
        // call.
        if (controller->fIsActive() != on)
        {
            controller->fSetActive(on);
        }
        on = !controller->fBlocksBelow();
    }
}
} // namespace Gav
