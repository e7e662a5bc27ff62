#pragma once

// The game controllers, read through XInput once a frame. A gamepad is made for an XInput slot
// the first time a controller answers there and lives for the rest of the run. Each frame it
// reads its controller (at most once every few seconds while none answers), shapes the sticks
// through a radial dead zone, adds synthetic buttons for the triggers and the sticks, and
// appends the state to a ring of its 12 newest states, which every query reads. Buttons can be
// consumed, hiding a press from later readers until it is released. A shared null gamepad
// stands in wherever no gamepad is bound; it is never read and answers zeros. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tRingBuffer.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/input/tGamepadRumble.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tScriptVm;
class tUser;

// Button bits: the low word is the controller's own, the rest are made from the triggers and
// sticks.
enum eGamepadButton : u32
{
    GAMEPAD_BUTTON_DPAD_UP = 0x1,
    GAMEPAD_BUTTON_DPAD_DOWN = 0x2,
    GAMEPAD_BUTTON_DPAD_LEFT = 0x4,
    GAMEPAD_BUTTON_DPAD_RIGHT = 0x8,
    GAMEPAD_BUTTON_START = 0x10,
    GAMEPAD_BUTTON_SELECT = 0x20,
    GAMEPAD_BUTTON_LTHUMB = 0x40,
    GAMEPAD_BUTTON_RTHUMB = 0x80,
    GAMEPAD_BUTTON_LSHOULDER = 0x100,
    GAMEPAD_BUTTON_RSHOULDER = 0x200,
    GAMEPAD_BUTTON_A = 0x1000,
    GAMEPAD_BUTTON_B = 0x2000,
    GAMEPAD_BUTTON_X = 0x4000,
    GAMEPAD_BUTTON_Y = 0x8000,
    GAMEPAD_BUTTON_RTRIGGER = 0x10000,
    GAMEPAD_BUTTON_LTRIGGER = 0x20000,
    GAMEPAD_BUTTON_RTHUMB_MAXMAG = 0x40000,
    GAMEPAD_BUTTON_LTHUMB_MAXMAG = 0x80000,
    GAMEPAD_BUTTON_RTHUMB_MINMAG = 0x100000,
    GAMEPAD_BUTTON_LTHUMB_MINMAG = 0x200000,
    GAMEPAD_BUTTON_LSTICK_RIGHT = 0x400000,
    GAMEPAD_BUTTON_LSTICK_UP = 0x800000,
    GAMEPAD_BUTTON_LSTICK_LEFT = 0x1000000,
    GAMEPAD_BUTTON_LSTICK_DOWN = 0x2000000,
    GAMEPAD_BUTTON_RSTICK_RIGHT = 0x4000000,
    GAMEPAD_BUTTON_RSTICK_UP = 0x8000000,
    GAMEPAD_BUTTON_RSTICK_LEFT = 0x10000000,
    GAMEPAD_BUTTON_RSTICK_DOWN = 0x20000000,
};

enum eGamepadDirection : s32
{
    GAMEPAD_DIRECTION_NONE = 0,
    GAMEPAD_DIRECTION_LEFT = 1,
    GAMEPAD_DIRECTION_RIGHT = 2,
    GAMEPAD_DIRECTION_UP = 3,
    GAMEPAD_DIRECTION_DOWN = 4,
};

// One frame's reading. All zero: nothing pressed, sticks at rest.
struct tGamepadState
{
    // Direction scaled by the magnitude; y grows upwards.
    Math::tVec2f mLeftStick{0.0f, 0.0f};
    Math::tVec2f mRightStick{0.0f, 0.0f};
    // Of the direction, in [0, 2π); 0 at rest.
    f32 mLeftAngle = 0.0f;
    f32 mRightAngle = 0.0f;
    // The dead-zoned deflection, 0 to 1.
    f32 mLeftMagnitude = 0.0f;
    f32 mRightMagnitude = 0.0f;
    u32 mButtons = 0;
    u8 mLeftTrigger = 0;
    u8 mRightTrigger = 0;
};

class tGamepad : public tRefCounter
{
public:
    static constexpr u32 cSlotCount = 4;
    static constexpr u32 cHistorySize = 12;

    // The null gamepad's kind: never listed, never read.
    tGamepad();
    tGamepad(s32 userIndex, u32 historySize);
    // A gamepad reserved for a user, which other users cannot bind.
    tGamepad(tUser* owner, u32 historySize);
    ~tGamepad() override;

    // A gamepad for an XInput slot below 4; null otherwise.
    static tRefCounterPtr<tGamepad> fCreateForUser(s32 userIndex);
    static tRefCounterPtr<tGamepad> fCreateDefault();
    // The shared null gamepad.
    static tGamepad& fNull();
    // Every gamepad made for a slot or an owner, in the order made.
    static const tGrowableArray<tGamepad*>& fAllGamepads() noexcept;
    // The gamepad of an XInput slot, null until a controller answered there.
    static tGamepad* fSlot(u32 userIndex) noexcept;
    // Asks all four slots; makes a gamepad for a slot that answers the first time and follows
    // the connected flags. True when a gamepad was made or a flag changed.
    static bool fScanDevices();
    // Updates every listed gamepad; true when one's connected flag changed.
    static bool fUpdateAll(f32 frameTime, bool hasFocus);
    // Lets the slots' gamepads go (at shutdown, and between tests).
    static void fReleaseDevices();

    // Appends this frame's state: read from the controller unless focus is required and
    // missing.
    void fUpdate(f32 frameTime, bool hasFocus);
    // Fills the state from the controller, sending the rumble on the way; waits out the query
    // delay of a controller that did not answer.
    void fReadDevice(tGamepadState& state, f32 frameTime);
    // Appends a state made elsewhere.
    void fPushState(const tGamepadState& state) { mStates.fPushBack(state); }
    // A ring of at least two states, keeping the newest; always full, the oldest states
    // zeroed when it grows.
    void fSetCapacity(u32 capacity);

    // The k-th newest state (0 the newest).
    const tGamepadState& fState(u32 history = 0) const noexcept
    {
        return mStates[mStates.fCount() - 1 - history];
    }
    u32 fButtonHeld(u32 mask) const noexcept { return mask & fState(0).mButtons; }
    bool fButtonDown(u32 mask) const noexcept
    {
        return (mask & fState(0).mButtons) != 0 && (mask & fState(1).mButtons) == 0;
    }
    bool fButtonUp(u32 mask) const noexcept
    {
        return (mask & fState(0).mButtons) == 0 && (mask & fState(1).mButtons) != 0;
    }
    // Held in each of the n + 1 newest states; n = -1 is always true.
    bool fButtonHeldFor(u32 mask, s32 frames) const noexcept;
    // Hides the buttons from this state on, until a read finds them released.
    void fConsumeButtons(u32 mask) noexcept;

    f32 fLeftTrigger() const noexcept { return static_cast<f32>(fState(0).mLeftTrigger) / 255.0f; }
    bool fLeftTriggerHeld() const noexcept { return fState(0).mLeftTrigger != 0; }
    bool fLeftTriggerDown() const noexcept
    {
        return fState(0).mLeftTrigger != 0 && fState(1).mLeftTrigger == 0;
    }
    bool fLeftTriggerUp() const noexcept
    {
        return fState(0).mLeftTrigger == 0 && fState(1).mLeftTrigger != 0;
    }
    f32 fRightTrigger() const noexcept { return static_cast<f32>(fState(0).mRightTrigger) / 255.0f; }
    bool fRightTriggerHeld() const noexcept { return fState(0).mRightTrigger != 0; }
    bool fRightTriggerDown() const noexcept
    {
        return fState(0).mRightTrigger != 0 && fState(1).mRightTrigger == 0;
    }
    bool fRightTriggerUp() const noexcept
    {
        return fState(0).mRightTrigger == 0 && fState(1).mRightTrigger != 0;
    }

    Math::tVec2f fLeftStick(u32 history = 0) const noexcept { return fState(history).mLeftStick; }
    f32 fLeftMagnitude(u32 history = 0) const noexcept { return fState(history).mLeftMagnitude; }
    f32 fLeftAngle(u32 history = 0) const noexcept { return fState(history).mLeftAngle; }
    Math::tVec2f fRightStick(u32 history = 0) const noexcept { return fState(history).mRightStick; }
    f32 fRightMagnitude(u32 history = 0) const noexcept { return fState(history).mRightMagnitude; }
    f32 fRightAngle(u32 history = 0) const noexcept { return fState(history).mRightAngle; }

    // The D-pad on the frame it goes down (left, right, up, down first), else the left stick's
    // main axis; eGamepadDirection.
    s32 fDirection() const noexcept;
    // Buttons, triggers or stick components differ between the two newest states.
    bool fStateChanged() const noexcept;
    bool fIsActive() const noexcept { return fStateChanged() || fState(0).mButtons != 0; }

    tGamepadRumble& fRumble() noexcept { return *mRumble; }
    bool fConnected() const noexcept { return mConnected != 0; }
    void fSetConnected(bool connected) noexcept { mConnected = connected ? 1 : 0; }
    s32 fUserIndex() const noexcept { return mUserIndex; }
    tUser* fOwner() const noexcept { return mOwner; }
    u32 fHistorySize() const noexcept { return mStates.fCapacity(); }

    // The radial dead zone of a raw stick.
    static Math::tVec2f fShapeStick(s16 rawX, s16 rawY) noexcept;
    // Circular near the centre, square at full deflection (for cameras and vehicles).
    static Math::tVec2f fCircleToSquare(const Math::tVec2f& vector, u32 power) noexcept;

    // Names under which key bindings store buttons, and their positions (the button indices
    // of the game's controls).
    static u32 fButtonsFromName(const tStringPtr& name) noexcept;
    static const tStringPtr& fNameFromButtons(u32 buttons) noexcept;
    static s32 fIndexFromButtons(u32 buttons) noexcept;
    static u32 fButtonsFromIndex(u32 index) noexcept;
    static constexpr u32 cButtonNameCount = 28;
    // One line of debug output: "[2] = { CONNECTED    Id=null } VA =X".
    void fDumpStatus(tFixedString& text) const noexcept;

    // The script class "Gamepad" in "Input" and the GAMEPAD_ constants.
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fFinishState(tGamepadState& state) noexcept;
    void fAddToList();

    tUser* mOwner = nullptr;
    tRingBuffer<tGamepadState> mStates;
    s32 mUserIndex = 0;
    u8 mConnected = 0;
    bool mListed = false;
    f32 mQueryDelay = 0.0f;
    u32 mConsumed = 0;
    tRefCounterPtr<tGamepadRumble> mRumble;
};
} // namespace Ekr
