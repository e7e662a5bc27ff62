/*
 * Samples the cursor, buttons and wheel once a frame into a process-wide history, from which mice
 * build histories of their own and derive drags, clicks and double clicks. Wheel messages add to a
 * running total, `fCaptureFrame` takes a sample against the one before, and `fUpdate` copies the
 * newest sample and then tracks the buttons. Capture therefore has to precede the updates of a
 * frame; an update without a new capture takes the same sample, movement included, again. The
 * wheel total, the cursor lock and the lock point are shared by all mice.
 */
#include "engine/input/tMouse.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "platform/window/Cursor.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Counted in history states, one per update, and not in milliseconds. It also sets how long the
// histories have to be.
tDevVarU32 gDoubleClickTime("Input_Mouse_DoubleClickTime", 10);
tDevVarFloat gDoubleClickDistance("Input_Mouse_DoubleClickDistance", 20.0f, 0.0f, 100.0f, 0);
tDevVarFloat gDragThreshold("Input_Mouse_DragThreshold", 20.0f, 0.0f, 100.0f, 0);
tDevVarBool gMouseRequireFocus("Input_Mouse_RequireFocus", true);
tDevVarBool gCursorRestrict("Mouse_Cursor_Restrict", true);

// Only ever added to. Samples keep its low 16 bits and work out the movement from the difference.
s32 gWheelTotal = 0;
u32 gCursorLocked = 0;
s16 gLockX = -1;
s16 gLockY = -1;

// A ring of two states at (-1, -1), as the shared and per-mouse histories start.
void fStartHistory(tRingBuffer<tMouseState>& ring)
{
    // Two states from the start mean that the newest sample and the one before it can be read
    // before any capture has run.
    ring.fSetCapacity(2);
    ring.fPushBack(tMouseState{});
    ring.fPushBack(tMouseState{});
}

tRingBuffer<tMouseState>& fRawStates()
{
    static tNeverDestroyed<tRingBuffer<tMouseState>> states;
    // The static's initialiser runs the start-up once, on the first call; later calls go straight
    // to the ring.
    static const bool started = (fStartHistory(states.fGet()), true);
    (void)started;
    return states.fGet();
}

// Grows (never shrinks) a history to the current length, keeping its newest states.
void fGrowHistory(tRingBuffer<tMouseState>& ring)
{
    const u32 length = tMouse::fHistoryLength();
    if (ring.fCapacity() < length)
    {
        ring.fSetCapacity(length);
    }
}

struct tMouseButtonName
{
    tStringPtr mName;
    u32 mButton;
};

const tGrowableArray<tMouseButtonName>& fMouseButtonNames()
{
    static tNeverDestroyed<tGrowableArray<tMouseButtonName>> names;
    static const bool built = []
    {
        names.fGet().fPushBack({tStringPtr("L"), MOUSE_BUTTON_LEFT});
        names.fGet().fPushBack({tStringPtr("R"), MOUSE_BUTTON_RIGHT});
        names.fGet().fPushBack({tStringPtr("M"), MOUSE_BUTTON_MIDDLE});
        return true;
    }();
    (void)built;
    return names.fGet();
}

// Makes the shared history, the button names and the null mouse during static initialisation
// instead of in the middle of a frame.
[[maybe_unused]] const bool gMouseStarted = (fRawStates(), fMouseButtonNames(), tMouse::fNull(), true);

f32 fLength(const Math::tVec2f& v) noexcept
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

tMouse::tMouse()
{
    fStartHistory(mStates);
}

tMouse& tMouse::fInstance()
{
    static tNeverDestroyed<tRefCounterPtr<tMouse>> mouse(new tMouse);
    return *mouse.fGet();
}

tMouse& tMouse::fNull()
{
    static tNeverDestroyed<tRefCounterPtr<tMouse>> mouse(new tMouse);
    return *mouse.fGet();
}

void tMouse::fCaptureFrame(void* window, f32)
{
    tRingBuffer<tMouseState>& raw = fRawStates();
    fGrowHistory(raw);
    tMouseState sample;
    // The newest stored sample is the base for the movement, so it has to be read before the new
    // one is pushed.
    fSample(window, sample, raw[raw.fCount() - 1]);
    raw.fPushBack(sample);
}

void tMouse::fSample(void* window, tMouseState& out, const tMouseState& previous)
{
    const Platform::tWindow handle = static_cast<Platform::tWindow>(window);
    s32 x = 0;
    s32 y = 0;
    Platform::fGetCursorPos(x, y);
    Platform::fScreenToClient(handle, x, y);
    const Platform::tRect client = Platform::fClientRect(handle);
    // Client coordinates run from 0 to the size minus one: in a window 800 wide, 799 is inside and
    // 800 outside.
    const bool outside = x < 0 || y < 0 || x >= client.fWidth() || y >= client.fHeight();
    const bool foreground = handle != nullptr && Platform::fForegroundWindow() == handle;
    if (!foreground)
    {
        out = tMouseState{};
        // The wheel total is still recorded in the background, so wheel turns made meanwhile do
        // not arrive as one jump when the window returns to the front.
        out.mWheel = static_cast<s16>(gWheelTotal);
        // The position rests at the middle of the client area, (400, 300) for 800 × 600, and the
        // first sample back in the foreground measures its movement from there.
        out.mX = static_cast<s16>(static_cast<s16>(client.mRight) / 2);
        out.mY = static_cast<s16>(static_cast<s16>(client.mBottom) / 2);
        return;
    }
    out.mDeltaX = static_cast<s16>(x - previous.mX);
    out.mDeltaY = static_cast<s16>(y - previous.mY);
    out.mX = static_cast<s16>(x);
    out.mY = static_cast<s16>(y);
    // Subtracting as unsigned 16-bit values survives a wrap: from 32760 to a total of 32880, which
    // is stored as -32656, the result is still 120.
    out.mWheelDelta = static_cast<s16>(static_cast<u16>(gWheelTotal) - static_cast<u16>(previous.mWheel));
    out.mWheel = static_cast<s16>(gWheelTotal);

    // With swapped buttons the left flag is read from the right button's key and the reverse, so
    // the rest of the code deals only in logical buttons.
    const bool swapped = Platform::fMouseButtonsSwapped();
    const auto down = [](u32 key) { return (Platform::fMouseButtonState(key) & 0x8000) != 0; };
    u16 flags = 0;
    flags |= down(swapped ? Platform::cVkRButton : Platform::cVkLButton) ? tMouseState::cLeft : 0;
    flags |= down(Platform::cVkMButton) ? tMouseState::cMiddle : 0;
    flags |= down(swapped ? Platform::cVkLButton : Platform::cVkRButton) ? tMouseState::cRight : 0;
    flags |= outside ? 0 : tMouseState::cInside;
    out.mFlags = flags;

    if (gCursorLocked != 0)
    {
        // Back to the lock point, or to the centre when the cursor got out of the window. The
        // movement stays what was measured before the warp.
        s32 lockX = gLockX;
        s32 lockY = gLockY;
        if (outside)
        {
            lockX = (client.mLeft + client.mRight) / 2;
            lockY = (client.mTop + client.mBottom) / 2;
        }
        // Separate copies, because the conversion changes its arguments in place and the client
        // coordinates are needed again below.
        s32 screenX = lockX;
        s32 screenY = lockY;
        Platform::fClientToScreen(handle, screenX, screenY);
        Platform::fSetCursorPos(screenX, screenY);
        // Storing the point the cursor was sent to makes it the base for the next sample: locked
        // at 400 and then read at 412, the mouse has moved 12. Storing the position before the
        // warp would count the way back as movement.
        out.mX = static_cast<s16>(lockX);
        out.mY = static_cast<s16>(lockY);
    }
}

// The high half of wParam holds the turn as a signed 16-bit number, so 0xFF88 there adds -120. The
// sum is done unsigned because signed overflow is undefined in C++.
void tMouse::fOnWheelMessage(void*, std::uintptr_t wParam, std::intptr_t) noexcept
{
    // Wrapping on overflow, as the 16-bit deltas taken from the total expect.
    gWheelTotal =
        static_cast<s32>(static_cast<u32>(gWheelTotal) +
                         static_cast<u32>(static_cast<s32>(static_cast<s16>((wParam >> 16) & 0xFFFF))));
}

s32 tMouse::fWheelTotal() noexcept
{
    return gWheelTotal;
}

// Acts only on a change of state, so repeated calls hide or show the cursor once. While
// "Mouse_Cursor_Restrict" is off, the call does nothing in either direction.
void tMouse::fLockCursor(bool lock) noexcept
{
    if (!gCursorRestrict)
    {
        return;
    }
    // A real window's cursor is held by the window system's relative mode, which reports
    // movement beyond the screen's edges; the capture reads and warps it as it does any other.
    if (lock && gCursorLocked == 0)
    {
        gCursorLocked = 1;
        Platform::fShowCursor(false);
        Platform::fSetRelativeMouseMode(true);
    }
    else if (!lock && gCursorLocked != 0)
    {
        gCursorLocked = 0;
        Platform::fSetRelativeMouseMode(false);
        Platform::fShowCursor(true);
    }
}

bool tMouse::fCursorLocked() noexcept
{
    return gCursorLocked != 0;
}

// In client coordinates. The point takes effect at the next capture made while the cursor is
// locked.
void tMouse::fSetLockPosition(s16 x, s16 y) noexcept
{
    gLockX = x;
    gLockY = y;
}

void tMouse::fLockPosition(s16& x, s16& y) noexcept
{
    x = gLockX;
    y = gLockY;
}

// At least two, whatever the setting, because changes are found by comparing the newest state with
// the one before.
u32 tMouse::fHistoryLength() noexcept
{
    return std::max<u32>(gDoubleClickTime, 2);
}

u32 tMouse::fButtonFromName(const tStringPtr& name) noexcept
{
    for (const tMouseButtonName& entry : fMouseButtonNames())
    {
        if (entry.mName == name)
        {
            return entry.mButton;
        }
    }
    // One past the last button, so an unknown name cannot be mistaken for a real button;
    // `fNameFromButton` has no name for it.
    return MOUSE_BUTTON_COUNT;
}

const tStringPtr& tMouse::fNameFromButton(u32 button) noexcept
{
    static tNeverDestroyed<tStringPtr> empty("");
    for (const tMouseButtonName& entry : fMouseButtonNames())
    {
        if (entry.mButton == button)
        {
            return entry.mName;
        }
    }
    return empty.fGet();
}

void tMouse::fUpdate(f32, bool hasFocus)
{
    fGrowHistory(mStates);
    const tRingBuffer<tMouseState>& raw = fRawStates();
    // A copy, so clearing the flags for this mouse leaves the shared sample intact for the others.
    tMouseState sample = raw[raw.fCount() - 1];
    if (!hasFocus && gMouseRequireFocus)
    {
        // Drops the buttons and the inside flag together; position, movement and wheel still come
        // through.
        sample.mFlags = 0;
    }
    mStates.fPushBack(sample);
    // Has to follow the push, since it reads the new sample as `fState(0)`.
    fTrackButtons();
    // The "Input" log group tells what the game's mouse sees: presses and releases where they
    // happen, and the wheel.
    if (this != &fInstance() || !fLogGroupEnabled(LOG_GROUP_INPUT))
    {
        return;
    }
    const tMouseState& now = fState(0);
    for (u32 button = 0; button < MOUSE_BUTTON_COUNT; ++button)
    {
        if (fButtonDown(button) || fButtonUp(button))
        {
            fLogPrint(LOG_GROUP_INPUT, "Input: mouse %s %s at %d,%d\n", fNameFromButton(button).fCStr(),
                      fButtonDown(button) ? "down" : "up", now.mX, now.mY);
        }
    }
    if (now.mWheelDelta != 0)
    {
        fLogPrint(LOG_GROUP_INPUT, "Input: mouse wheel %+d at %d,%d\n", now.mWheelDelta, now.mX, now.mY);
    }
}

// Takes client coordinates of this mouse's window. The jump is not marked in any way, so a later
// capture counts it as movement.
void tMouse::fSetPosition(s32 x, s32 y) noexcept
{
    Platform::fClientToScreen(static_cast<Platform::tWindow>(mWindow), x, y);
    Platform::fSetCursorPos(x, y);
}

tMouse::~tMouse()
{
    // Gives back a hide this mouse still holds, so the cursor does not stay hidden after the mouse
    // is gone.
    if (mCursorHidden != 0)
    {
        Platform::fShowCursor(true);
    }
}

// `mCursorHidden` remembers this mouse's own request, so asking twice for the same thing reaches
// the platform once. The null mouse never touches the cursor.
void tMouse::fShowCursor(bool show) noexcept
{
    const u32 hidden = show ? 0u : 1u;
    if (fIsNull() || hidden == mCursorHidden)
    {
        return;
    }
    mCursorHidden = hidden;
    Platform::fShowCursor(show);
}

Math::tVec2f tMouse::fPosition() const noexcept
{
    return {static_cast<f32>(fState(0).mX), static_cast<f32>(fState(0).mY)};
}

Math::tVec2f tMouse::fDelta() const noexcept
{
    return {static_cast<f32>(fState(0).mDeltaX), static_cast<f32>(fState(0).mDeltaY)};
}

// Works in two passes over the newest state: the first measures the drag from the point of the
// press, the second turns it into drag and click flags. The release frame still measures the drag,
// because that is when a click is decided.
void tMouse::fTrackButtons()
{
    const Math::tVec2f position = fPosition();
    for (u32 button = 0; button < MOUSE_BUTTON_COUNT; ++button)
    {
        tMouseButtonTrack& track = mButtonTracks[button];
        const bool held = fButtonHeld(button);
        const bool wentUp = fButtonUp(button);
        if (held || wentUp)
        {
            if (fButtonDown(button))
            {
                // Set before the subtraction below, so a drag starts at (0, 0) in the frame of the
                // press.
                track.mPressPos = position;
            }
            track.mDrag = {position.x - track.mPressPos.x, position.y - track.mPressPos.y};
        }
        else
        {
            track.mDrag = {0.0f, 0.0f};
        }
    }
    for (u32 button = 0; button < MOUSE_BUTTON_COUNT; ++button)
    {
        tMouseButtonTrack& track = mButtonTracks[button];
        const bool held = fButtonHeld(button);
        // Once begun, a drag lasts until the release. With a threshold of 20, moving 25 away and
        // back to 3 still ends as a drag and gives no click. A distance of exactly 20 is not yet a
        // drag.
        const bool dragging = (track.mClickFlags & tMouseButtonTrack::cDragging) != 0 ||
                              (held && fLength(track.mDrag) > gDragThreshold);
        // Overwrites the flags as a whole, so clicked and double-clicked last for one update only.
        track.mClickFlags = dragging ? tMouseButtonTrack::cDragging : 0;
        if (fButtonUp(button))
        {
            if (!dragging)
            {
                track.mClickFlags |= tMouseButtonTrack::cClicked;
                // A double click carries the clicked flag as well. The distance is the drag of the
                // second press, measured from where that press began.
                if (fEarlierClick(button) && fLength(track.mDrag) < gDoubleClickDistance)
                {
                    track.mClickFlags |= tMouseButtonTrack::cDoubleClicked;
                }
            }
        }
        else if (!held || fButtonDown(button))
        {
            // Also needed on a press: when it directly follows the release of a drag, the old
            // dragging flag would otherwise pass to the new press.
            track.mClickFlags = 0;
        }
    }
}

bool tMouse::fEarlierClick(u32 button) const noexcept
{
    // A press, a release and the next press, in that order, among the states before the
    // newest two (the release and the last held state).
    const s32 count = static_cast<s32>(mStates.fCount());
    // Counts back from the newest state by the setting, not by the ring's capacity, which does not
    // shrink when the setting is lowered. The signed arithmetic lets a short history go below zero
    // and be clamped. With a setting of 2 or less the range is empty and no double click is found.
    const s32 first = std::max(count - static_cast<s32>(static_cast<u32>(gDoubleClickTime)), 0);
    const s32 last = std::max(count - 2, 0);
    u32 phase = 0;
    // With ten states, oldest first, 0 1 1 0 0 0 1 1 1 0, the loop covers the first eight: the
    // press at 1 and the release at 3 advance the phase, and the press at 6 returns true.
    for (s32 j = first; j < last; ++j)
    {
        // Relies on button n being bit n of the flags.
        const bool set = (mStates[static_cast<u32>(j)].mFlags & (1u << button)) != 0;
        if ((phase == 0 && set) || (phase == 1 && !set))
        {
            ++phase;
        }
        else if (phase == 2 && set)
        {
            return true;
        }
    }
    return false;
}

// Compares the two newest states in full, so crossing the window's edge counts as a change through
// the inside flag.
bool tMouse::fStateChanged() const noexcept
{
    const tMouseState& a = fState(0);
    const tMouseState& b = fState(1);
    return a.mX != b.mX || a.mY != b.mY || a.mWheel != b.mWheel || a.mDeltaX != b.mDeltaX ||
           a.mDeltaY != b.mDeltaY || a.mWheelDelta != b.mWheelDelta || a.mFlags != b.mFlags;
}

bool tMouse::fIsActive() const noexcept
{
    // A button held on a still mouse changes nothing between states, so the buttons are asked
    // separately.
    return fStateChanged() || fButtonHeld(0) || fButtonHeld(1) || fButtonHeld(2);
}
} // namespace Ekr
