/*
 * Holds controllers by counted reference and keeps the active ones a run from the top down to the
 * first exclusive one. fPush restores that run by switching off what an exclusive newcomer hides;
 * fPop wakes what its top had hidden; fInsert and fRemoveAt leave it to fWalkActivity. fPop and
 * fLeave deactivate a controller, then call its fOnRemoved, then erase it, so it hears of its end
 * while still on the stack.
 */
#include "engine/camera/tCameraControllerStack.hpp"

namespace Ekr
{
tCameraControllerStack::~tCameraControllerStack()
{
    // Controllers still on the stack get their fOnRemoved call this way too.
    fClear();
}

tCameraController* tCameraControllerStack::fTop() const noexcept
{
    return mControllers.fCount() != 0 ? mControllers[mControllers.fCount() - 1].fGetRawPtr() : nullptr;
}

void tCameraControllerStack::fPush(tCameraController* controller)
{
    if (controller->fIsExclusive())
    {
        for (const tCameraControllerPtr& held : mControllers)
        {
            if (held->fIsActive())
            {
                held->fSetActive(false);
            }
        }
    }
    mControllers.fPushBack(tCameraControllerPtr(controller));
    controller->fSetActive(true);
}

void tCameraControllerStack::fInsert(tCameraController* controller, u32 index)
{
    if (index >= mControllers.fCount())
    {
        fPush(controller);
        return;
    }
    mControllers.fInsert(index, tCameraControllerPtr(controller));
    fWalkActivity();
}

void tCameraControllerStack::fWalkActivity()
{
    // The top is always on; below the first exclusive controller the flag turns false and stays
    // so. With B exclusive, M not and T exclusive, bottom to top, only T is on; once T has left, M
    // and B both are.
    bool on = true;
    for (u32 i = mControllers.fCount(); i-- > 0;)
    {
        tCameraController& controller = *mControllers[i];
        if (controller.fIsActive() != on)
        {
            controller.fSetActive(on);
        }
        on = on && !controller.fIsExclusive();
    }
}

void tCameraControllerStack::fLeave(u32 index)
{
    // Held until it has been told and taken off the stack.
    const tCameraControllerPtr leaving = mControllers[index];
    if (leaving->fIsActive())
    {
        leaving->fSetActive(false);
    }
    leaving->fOnRemoved();
    mControllers.fEraseOrdered(index);
}

void tCameraControllerStack::fPop()
{
    if (mControllers.fCount() == 0)
    {
        return;
    }
    // The copy keeps the controller alive through both calls and the erase.
    const tCameraControllerPtr top = mControllers.fBack();
    top->fSetActive(false);
    top->fOnRemoved();
    mControllers.fEraseOrdered(mControllers.fCount() - 1);
    // Whatever lies below the first exclusive controller was inactive already and stays so.
    for (u32 i = mControllers.fCount(); i-- > 0;)
    {
        tCameraController& controller = *mControllers[i];
        if (!controller.fIsActive())
        {
            controller.fSetActive(true);
        }
        if (controller.fIsExclusive())
        {
            break;
        }
    }
}

void tCameraControllerStack::fRemoveAt(u32 index)
{
    if (index >= mControllers.fCount())
    {
        return;
    }
    fLeave(index);
    fWalkActivity();
}

void tCameraControllerStack::fClear()
{
    if (mControllers.fCount() == 0)
    {
        return;
    }
    mControllers.fBack()->fSetActive(false);
    for (u32 i = mControllers.fCount(); i-- > 0;)
    {
        mControllers[i]->fOnRemoved();
    }
    mControllers.fDeleteArray();
}

void tCameraControllerStack::fTick(f32 dt)
{
    // A controller's tick may change the stack: the count is read again at every step.
    for (u32 i = 0; i < mControllers.fCount(); ++i)
    {
        // Counted, so that a controller whose own tick takes it off the stack lives until that
        // tick returns.
        const tCameraControllerPtr controller = mControllers[i];
        controller->fOnTick(dt);
    }
    if (tCameraController* top = fTop(); top != nullptr && top->fIsFinished())
    {
        fPop();
    }
}

void tCameraControllerStack::fNotifyAll(uintptr_t argument)
{
    for (u32 i = 0; i < mControllers.fCount(); ++i)
    {
        mControllers[i]->fOnNotify(argument);
    }
}

s32 tCameraControllerStack::fTopIndexOfClass(Rtti::tClassId id) const
{
    for (u32 i = mControllers.fCount(); i-- > 0;)
    {
        if (mControllers[i]->fQueryDerived(id) != nullptr)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}
} // namespace Ekr
