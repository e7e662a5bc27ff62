// The player's focus events: moments worth looking at, queued and shown one at a time through
// the focal prompt and a focus camera on the event's target.

#include "game/camera/tFocusEventCamera.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
namespace
{
// Only entities are queued as targets.
Ekr::tEntity* fTargetOf(const tFocusEvent& event) noexcept
{
    return static_cast<Ekr::tEntity*>(event.mTarget.fGetRawPtr());
}

// A null target or one deleted or queued for deletion is not live; the update loop passes over
// such an event without running its delay or starting it.
bool fTargetLive(const tFocusEvent& event)
{
    const Ekr::tEntity* const target = fTargetOf(event);
    return target != nullptr && !target->fIsDeletedOrQueued();
}

// A target that is a unit out of hit points ends its focus; any other target keeps it.
bool fTargetDead(const tFocusEvent& event)
{
    const tLevelUnit* const unit = tLevelUnit::fFromEntity(fTargetOf(event));
    return unit != nullptr && unit->fHitPoints() <= 0.0f;
}
} // namespace

// Takes an event only while nothing is queued and no focus is current; otherwise the event is
// dropped without notice. An accepted event waits for fUpdateFocusEvents, which runs its delay and
// starts it.
void tPlayer::fQueueFocusEvent(const tFocusEvent& event)
{
    tPlayerControlData& control = *mControl;
    // A running barrage holds the focus back, unless it is the bomber's.
    const tBarrage* const current = mBarrageController ? mBarrageController->fCurrent().fNative() : nullptr;
    const bool barrageRunning =
        mBarrageController &&
        (mBarrageController->fState() == tBarrageController::cActive ||
         mBarrageController->fState() == tBarrageController::cActiveUsable) &&
        !(current != nullptr && current->fIsBombingRun());
    if (control.mFocusCount != 0 || control.mHasCurrentFocus != 0 || !mBarrageController || barrageRunning)
    {
        return;
    }
    control.mFocusQueue[control.mFocusTail] = event;
    control.mFocusTail = (control.mFocusTail + 1) % tPlayerControlData::cFocusQueueSize;
    // The check above let only a count of 0 through, so 1 is the new count.
    control.mFocusCount = 1;
}

// Runs once a frame in a fixed order: the current focus expires first, so a waiting event can
// start in the same frame, and the view is handled last, so it can open in the frame its event
// starts.
void tPlayer::fUpdateFocusEvents(Ekr::f32 dt)
{
    tPlayerControlData& control = *mControl;
    if (control.mHasCurrentFocus != 0)
    {
        control.mFocusTimer -= dt;
        // The timer must fall below 0, not just reach it: a duration of 1 with frames of 0.25
        // reads 0 after four frames and ends in the fifth.
        if (control.mFocusTimer < 0.0f || fTargetDead(control.mFocusEvent))
        {
            fSetFocusMode(false);
        }
    }

    // The queue in its order; a started event leaves it and the later ones move up.
    for (Ekr::u32 visited = 0; visited < control.mFocusCount;)
    {
        const Ekr::u32 slot = (control.mFocusHead + visited) % tPlayerControlData::cFocusQueueSize;
        tFocusEvent& event = control.mFocusQueue[slot];
        if (!fTargetLive(event))
        {
            ++visited;
            continue;
        }
        if (event.mDelay > 0.0f)
        {
            event.mDelay -= dt;
        }
        if (event.mDelay > 0.0f || control.mHasCurrentFocus != 0)
        {
            ++visited;
            continue;
        }
        // Copied before the shift below, because event refers to a slot which that shift or the
        // reset may overwrite; fSetFocusMode(true) then reads the copy.
        control.mFocusEvent = event;
        // Closes the gap while the head stays put. With head 0, three events and visited 1, slot 2
        // moves to slot 1, the count and tail become 2, and slot 2 is cleared. visited does not
        // advance, since the next event now has that offset.
        for (Ekr::u32 later = visited + 1; later < control.mFocusCount; ++later)
        {
            control.mFocusQueue[(control.mFocusHead + later - 1) % tPlayerControlData::cFocusQueueSize] =
                control.mFocusQueue[(control.mFocusHead + later) % tPlayerControlData::cFocusQueueSize];
        }
        --control.mFocusCount;
        control.mFocusTail = (control.mFocusHead + control.mFocusCount) % tPlayerControlData::cFocusQueueSize;
        control.mFocusQueue[control.mFocusTail] = tFocusEvent();
        fSetFocusMode(true);
    }

    const bool buttonHeld = mGameController->fButtonHeld(tGameController::cProfileCamera, cFocusViewAction);
    // A manual word of 0 opens the view without the button and holds it open as long as the focus
    // lasts.
    const bool automatic = control.mHasCurrentFocus != 0 && control.mFocusEvent.mWord == 0;
    if (control.mFocusView == 0)
    {
        if (control.mHasCurrentFocus != 0 && (buttonHeld || automatic))
        {
            fSetFocusView(true);
        }
        return;
    }
    control.mViewTime += dt;
    if (buttonHeld || automatic || control.mViewTime <= cFocusViewMinSeconds)
    {
        return;
    }
    // An automatic focus has returned above, so a focus still current here is a manual one: it
    // ends with its view, even with time left on its timer.
    if (control.mHasCurrentFocus != 0)
    {
        fSetFocusMode(false);
    }
    fSetFocusView(false);
}

// Switching on expects mFocusEvent to be filled in already. Switching off leaves an open view
// alone; fUpdateFocusEvents closes it once its minimum time is over and the button is up.
void tPlayer::fSetFocusMode(bool on)
{
    tPlayerControlData& control = *mControl;
    Gui::tFocalPrompt* const prompt = control.mFocalPrompt.fGetRawPtr();
    if (!on)
    {
        control.mFocusEvent = tFocusEvent();
        control.mHasCurrentFocus = 0;
        if (prompt != nullptr)
        {
            prompt->fHide(1);
        }
        return;
    }
    control.mHasCurrentFocus = 1;
    control.mFocusTimer = control.mFocusEvent.mDuration;
    // A view left open by an earlier event is closed and reopened, so that its camera is made for
    // the new target and its time restarts at 0. mHasCurrentFocus must be set by now, or the
    // reopening would be refused.
    if (control.mFocusView != 0)
    {
        fSetFocusView(false);
        fSetFocusView(true);
    }
    if (prompt == nullptr)
    {
        return;
    }
    if (control.mFocusEvent.mWord == 0)
    {
        prompt->fShow(control.mFocusEvent.mPrompt);
        // The view is already open, so the opening that normally hides the prompt will not come
        // again.
        if (control.mFocusView != 0)
        {
            prompt->fHide(1);
        }
    }
    else
    {
        prompt->fHide(1);
    }
}

// Opening needs a current focus and a closed view, and closing a closed view does nothing, so
// repeated calls are harmless.
void tPlayer::fSetFocusView(bool open)
{
    tPlayerControlData& control = *mControl;
    tCameraControllerStack& stack = control.mCameraStack;
    if (!open)
    {
        if (control.mFocusView != 0)
        {
            stack.fRemoveOfClass(tFocusEventCamera::fClassId());
            control.mFocusView = 0;
        }
        return;
    }
    if (control.mHasCurrentFocus == 0 || control.mFocusView != 0)
    {
        return;
    }
    control.mViewTime = 0.0f;
    control.mFocusView = 1;
    // Removed before the top camera is looked up, so that the lookup finds the camera beneath and
    // not an old focus camera.
    stack.fRemoveOfClass(tFocusEventCamera::fClassId());
    if (tUseUnitCamera* const top =
            fTopCameraSlot() != nullptr ? fTopCameraSlot()->fCast<tRTSCamera>() : nullptr)
    {
        top->mUpdateFlags |= tUseUnitCamera::cFollowFocus;
    }
    Ekr::tUser* const user = fUserPtr();
    if (user != nullptr && user->fViewport() != nullptr)
    {
        // A blend length below 0: the camera measures its blend from how far it turns.
        fPushCamera(new tFocusEventCamera(user->fViewport(), this, fTargetOf(control.mFocusEvent), -1.0f));
    }
    fHideFocusPrompt(1);
}

void tPlayer::fHideFocusPrompt(Ekr::s32 flag)
{
    if (Gui::tFocalPrompt* const prompt = mControl->mFocalPrompt.fGetRawPtr())
    {
        prompt->fHide(flag);
    }
}
} // namespace Gav
