#pragma once

// The mouse, sampled once a frame rather than followed through messages. The application's
// capture takes one raw sample (cursor position in the window, movement, wheel, buttons, and
// whether the cursor is inside) into a shared history; each mouse's update copies the newest
// sample into its own history and derives press positions, drags, clicks and double clicks
// per button. Only the wheel comes by message: the window procedure adds each wheel delta to a
// running total. The mouse can also hide and lock the cursor, which the capture then warps
// back to the lock point every frame. Main thread only.

#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <cstdint>

namespace Ekr
{
class tScriptVm;

enum eMouseButton : u32
{
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_MIDDLE = 1,
    MOUSE_BUTTON_RIGHT = 2,
    MOUSE_BUTTON_COUNT = 3,
};

// One sample, in client pixels of the application window.
struct tMouseState
{
    static constexpr u16 cLeft = 0x1;
    static constexpr u16 cMiddle = 0x2;
    static constexpr u16 cRight = 0x4;
    static constexpr u16 cInside = 0x8;

    s16 mX = -1;
    s16 mY = -1;
    // The low 16 bits of the wheel total.
    s16 mWheel = 0;
    s16 mDeltaX = 0;
    s16 mDeltaY = 0;
    s16 mWheelDelta = 0;
    u16 mFlags = 0;
};

struct tMouseButtonTrack
{
    static constexpr u16 cDragging = 0x1;
    static constexpr u16 cClicked = 0x2;
    static constexpr u16 cDoubleClicked = 0x4;

    Math::tVec2f mPressPos{0.0f, 0.0f};
    // From the press position, while held and on the frame of the release.
    Math::tVec2f mDrag{0.0f, 0.0f};
    u16 mClickFlags = 0;
};

class tMouse : public tRefCounter
{
public:
    tMouse();
    // A cursor this mouse hid is shown again.
    ~tMouse() override;

    // The mouse of the process, made on first use.
    static tMouse& fInstance();
    // Never updated: every query answers (-1, -1), no movement, no buttons.
    static tMouse& fNull();
    bool fIsNull() const noexcept { return this == &fNull(); }

    // Once a frame, before the updates: one raw sample into the shared history.
    static void fCaptureFrame(void* window, f32 frameTime);
    // One raw sample measured against the previous one.
    static void fSample(void* window, tMouseState& out, const tMouseState& previous);
    // Adds the signed high word of wParam to the wheel total.
    static void fOnWheelMessage(void* window, std::uintptr_t wParam, std::intptr_t lParam) noexcept;
    static s32 fWheelTotal() noexcept;
    // Hides the cursor and holds it at the lock position (or shows and frees it); nothing
    // happens while "Mouse_Cursor_Restrict" is off.
    static void fLockCursor(bool lock) noexcept;
    static bool fCursorLocked() noexcept;
    static void fSetLockPosition(s16 x, s16 y) noexcept;
    static void fLockPosition(s16& x, s16& y) noexcept;
    // "Input_Mouse_DoubleClickTime", at least 2.
    static u32 fHistoryLength() noexcept;
    // Names under which key bindings store buttons: "L", "R", "M"; 3 for any other name.
    static u32 fButtonFromName(const tStringPtr& name) noexcept;
    static const tStringPtr& fNameFromButton(u32 button) noexcept;
    // The script class "Mouse" in "Input" and the MOUSE_BUTTON_ constants.
    static void fExportScriptInterface(tScriptVm& vm);

    // Takes the frame's sample; without focus (while focus is required) it has no buttons.
    void fUpdate(f32 frameTime, bool hasFocus);
    void fSetWindow(void* window) noexcept { mWindow = window; }
    // Moves the cursor to client coordinates of the window.
    void fSetPosition(s32 x, s32 y) noexcept;
    // Shows or hides the system cursor for this mouse. The system keeps a display counter;
    // this mouse moves it only when its own wish changes, so it may be asked every frame. The
    // null mouse leaves the cursor alone.
    void fShowCursor(bool show) noexcept;
    bool fCursorShownByMe() const noexcept { return mCursorHidden == 0; }

    const tMouseState& fNewestState() const noexcept { return fState(0); }
    const tMouseState& fPreviousState() const noexcept { return fState(1); }
    // Appends a state as a frame's update does (scripted input).
    void fPushState(const tMouseState& state)
    {
        mStates.fPushBack(state);
        fTrackButtons();
    }
    Math::tVec2f fPosition() const noexcept;
    Math::tVec2f fDelta() const noexcept;
    f32 fWheelDelta() const noexcept { return fState(0).mWheelDelta; }
    bool fCursorInside() const noexcept { return (fState(0).mFlags & tMouseState::cInside) != 0; }
    bool fButtonHeld(u32 button) const noexcept { return button < MOUSE_BUTTON_COUNT && fBit(0, button); }
    bool fButtonDown(u32 button) const noexcept
    {
        return button < MOUSE_BUTTON_COUNT && fBit(0, button) && !fBit(1, button);
    }
    bool fButtonUp(u32 button) const noexcept
    {
        return button < MOUSE_BUTTON_COUNT && !fBit(0, button) && fBit(1, button);
    }
    bool fDragging(u32 button) const noexcept { return fTrackFlag(button, tMouseButtonTrack::cDragging); }
    bool fClicked(u32 button) const noexcept { return fTrackFlag(button, tMouseButtonTrack::cClicked); }
    bool fDoubleClicked(u32 button) const noexcept
    {
        return fTrackFlag(button, tMouseButtonTrack::cDoubleClicked);
    }
    const tMouseButtonTrack& fTrack(u32 button) const noexcept { return mButtonTracks[button]; }
    bool fStateChanged() const noexcept;
    bool fIsActive() const noexcept;
    u32 fHistoryCapacity() const noexcept { return mStates.fCapacity(); }

private:
    const tMouseState& fState(u32 history) const noexcept { return mStates[mStates.fCount() - 1 - history]; }
    bool fBit(u32 history, u32 button) const noexcept
    {
        return (fState(history).mFlags & (1u << button)) != 0;
    }
    bool fTrackFlag(u32 button, u16 flag) const noexcept
    {
        return button < MOUSE_BUTTON_COUNT && (mButtonTracks[button].mClickFlags & flag) != 0;
    }
    void fTrackButtons();
    bool fEarlierClick(u32 button) const noexcept;

    tMouseButtonTrack mButtonTracks[MOUSE_BUTTON_COUNT];
    tRingBuffer<tMouseState> mStates;
    void* mWindow = nullptr;
    u32 mCursorHidden = 0;
};
} // namespace Ekr
