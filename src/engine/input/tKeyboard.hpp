#pragma once

// The keyboard, read by polling every virtual key once a frame rather than from key messages.
// `fPollSharedState` fills one process-wide key-state block; each `tKeyboard` copies it for the
// frame, or reads all keys up while the application lacks focus and "Input_Keyboard_RequireFocus"
// is set. Key bindings name keys through the key-name table. Typed characters arrive by another
// road: the window procedure hands every character message to `tKeyboard::fOnCharMessage`,
// which passes it to the listeners of the character broadcast. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tScriptVm;

// The key-state block: three tables of 256 bytes indexed by virtual-key code.
struct tKeyStates
{
    u8 mDown[256];       // 1 while down at the latest poll
    u8 mDownBefore[256]; // the down table before the latest poll
    u8 mHeldFrames[256]; // polls in a row the key was down, up to 255
};
static_assert(sizeof(tKeyStates) == 768, "the key-state block is 768 bytes");

class tKeyboard : public tRefCounter
{
public:
    tKeyboard() noexcept;

    // The shared keyboard, made on first use.
    static tKeyboard& fInstance();
    // A keyboard that is never updated, handed out where no keyboard may be read: every query
    // on it answers false and 0.
    static tKeyboard& fNull();
    // The application's once-a-frame capture, before the keyboards' updates: polls the
    // process-wide block. The frame time is not used.
    static void fCaptureFrame(f32 frameTime) noexcept;
    // The KEYBOARD_BUTTON_ constants, one per key name ("KEYBOARD_BUTTON_A" is 65), except
    // that "SUBTRACT", "ADD" and "RETURN" are given as "MINUS", "EQUALS" and "ENTER".
    static void fExportScriptConstants(tScriptVm& vm);

    // Takes the frame's state: the polled block, or nothing held without focus while focus is
    // required. The frame time is not used.
    void fUpdate(f32 frameTime, bool hasFocus) noexcept;

    bool fButtonHeld(u32 key) const noexcept { return key < 256 && mStates.mDown[key] != 0; }
    // Went down at the latest poll.
    bool fButtonDown(u32 key) const noexcept
    {
        return key < 256 && mStates.mDown[key] != 0 && mStates.mDownBefore[key] == 0;
    }
    // Went up at the latest poll.
    bool fButtonUp(u32 key) const noexcept
    {
        return key < 256 && mStates.mDown[key] == 0 && mStates.mDownBefore[key] != 0;
    }
    // Hides a press of the key from the rest of the frame: it reads as held, not as gone down,
    // as though it had been down at the poll before (a key that is not down is left alone).
    void fConsumeButtonDown(u32 key) noexcept
    {
        if (key < 256 && mStates.mDown[key] != 0)
        {
            mStates.mDownBefore[key] = 1;
        }
    }
    // Frames the key has been held, 0 to 255.
    u8 fButtonRepeat(u32 key) const noexcept { return key < 256 ? mStates.mHeldFrames[key] : 0; }
    // Whether any key of the key-name table is held.
    bool fAnyNamedKeyHeld() const noexcept;

    const tKeyStates& fTables() const noexcept { return mStates; }
    void fSetState(const tKeyStates& states) noexcept { mStates = states; }

    // The window procedure's handler of a character message: the character (wParam) goes to
    // every listener of the character broadcast.
    static void fOnCharMessage(void* window, std::uintptr_t wParam, std::intptr_t lParam);
    // The broadcast of typed characters (UTF-16 units); listeners attach with fConnect.
    static tCallbackEvent<u32>& fCharBroadcast();

private:
    tKeyStates mStates;
};

// A new keyboard of its own, one reference taken.
tRefCounterPtr<tKeyboard> fCreateKeyboard();

// The once-a-frame poll of the process-wide block.
void fPollSharedState() noexcept;
void fCopySharedState(tKeyStates& destination) noexcept;

// The key-name table: 104 names in a fixed order ("A" is 65, "NUMPADSUBTRACT" 109 ...), built before the
// program starts.
u32 fKeyFromName(const tStringPtr& name) noexcept;
// The first name of a code; the empty name when it has none.
const tStringPtr& fNameFromKey(u32 code) noexcept;
u32 fKeyNameCount() noexcept;
const tStringPtr& fKeyNameAt(u32 index) noexcept;
u32 fKeyCodeAt(u32 index) noexcept;
} // namespace Ekr
