/*
 * Turns the platform's momentary key states into per-frame tables of down, down before and frames
 * held. `fPollSharedState` advances one process-wide block, and `tKeyboard::fUpdate` copies it, so
 * keyboards updated after the same poll agree with one another. The poll has to run once a frame
 * and before the updates: a second poll overwrites the press and release edges of the first. The
 * key-name table is filled during static initialisation and only read afterwards.
 */
#include "engine/input/tKeyboard.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "platform/window/Cursor.hpp"
#include "platform/window/Window.hpp"

#include <cstring>
#include <string>

namespace Ekr
{
namespace
{
tDevVarBool gKeyboardRequireFocus("Input_Keyboard_RequireFocus", true);

// Starts all zero, so a key already down at the first poll shows as a fresh press.
tKeyStates gKeyStates = {};

struct tKeyName
{
    tStringPtr mName;
    u32 mCode;
};

// Made on the first call, so the table exists whenever static initialisation reaches
// `fBuildKeyNames`.
tGrowableArray<tKeyName>& fKeyNames()
{
    static tNeverDestroyed<tGrowableArray<tKeyName>> names;
    return names.fGet();
}

void fAddKeyName(const std::string& name, u32 code)
{
    fKeyNames().fPushBack({tStringPtr(name), code});
}

// The names under which key bindings store keys, in their fixed order.
bool fBuildKeyNames()
{
    for (u32 digit = 0; digit < 10; ++digit)
    {
        fAddKeyName(std::string(1, static_cast<char>('0' + digit)), 48 + digit);
    }
    for (u32 letter = 0; letter < 26; ++letter)
    {
        fAddKeyName(std::string(1, static_cast<char>('A' + letter)), 65 + letter);
    }
    // The codes are Windows virtual-key codes. Shift, control and alt appear only as left and
    // right keys (160 to 165), so the side-neutral codes 16 to 18 have no name. The table comes to
    // 10 + 26 + 38 + 10 + 5 + 15 = 104 entries.
    const struct
    {
        const char* mName;
        u32 mCode;
    } keys[] = {
        {"UP", 38},         {"DOWN", 40},    {"LEFT", 37},          {"RIGHT", 39},      {"ESCAPE", 27},
        {"SUBTRACT", 189},  {"ADD", 187},    {"BACKSPACE", 8},      {"TAB", 9},         {"LBRACKET", 219},
        {"RBRACKET", 221},  {"RETURN", 13},  {"LCTRL", 162},        {"RCTRL", 163},     {"LALT", 164},
        {"RALT", 165},      {"LSHIFT", 160}, {"RSHIFT", 161},       {"SPACE", 32},      {"CAPSLOCK", 20},
        {"NUMLOCK", 144},   {"SCROLL", 145}, {"HOME", 36},          {"PRIOR", 33},      {"END", 35},
        {"NEXT", 34},       {"INSERT", 45},  {"DELETE", 46},        {"LWIN", 91},       {"RWIN", 92},
        {"PAUSE", 19},      {"COMMA", 188},  {"PERIOD", 190},       {"SEMICOLON", 186}, {"QUOTE", 222},
        {"BACKSLASH", 220}, {"TILDE", 192},  {"QUESTIONMARK", 191},
    };
    for (const auto& key : keys)
    {
        fAddKeyName(key.mName, key.mCode);
    }
    for (u32 digit = 0; digit < 10; ++digit)
    {
        fAddKeyName("NUMPAD" + std::to_string(digit), 96 + digit);
    }
    fAddKeyName("NUMPADDECIMAL", 110);
    fAddKeyName("NUMPADSUBTRACT", 109);
    fAddKeyName("NUMPADADD", 107);
    fAddKeyName("NUMPADMULTIPLY", 106);
    fAddKeyName("NUMPADDIVIDE", 111);
    for (u32 key = 1; key <= 15; ++key)
    {
        // F1 is 111 + 1 = 112 and F15 is 126.
        fAddKeyName("F" + std::to_string(key), 111 + key);
    }
    return true;
}

// The initialiser is what runs the build. It must happen once only, because another call would
// append all the names a second time.
[[maybe_unused]] const bool gKeyNamesBuilt = fBuildKeyNames();
[[maybe_unused]] const tKeyboard& gNullKeyboardMade = tKeyboard::fNull();
} // namespace

tKeyboard::tKeyboard() noexcept
{
    std::memset(&mStates, 0, sizeof(mStates));
}

tKeyboard& tKeyboard::fInstance()
{
    static tNeverDestroyed<tRefCounterPtr<tKeyboard>> keyboard(new tKeyboard);
    return *keyboard.fGet();
}

tKeyboard& tKeyboard::fNull()
{
    static tNeverDestroyed<tRefCounterPtr<tKeyboard>> keyboard(new tKeyboard);
    return *keyboard.fGet();
}

void tKeyboard::fCaptureFrame(f32) noexcept
{
    fPollSharedState();
}

void tKeyboard::fUpdate(f32, bool hasFocus) noexcept
{
    // Kept for the log, which compares this keyboard's own successive states. When focus is lost
    // with a key held, the log prints "up" although `fButtonUp` stays false.
    const tKeyStates before = mStates;
    if (hasFocus || !gKeyboardRequireFocus)
    {
        mStates = gKeyStates;
    }
    else
    {
        // Clears the down-before table too, so losing focus raises no release. When focus returns,
        // the block already has a held key as down before, so no press appears either.
        std::memset(&mStates, 0, sizeof(mStates));
    }
    // The "Input" log group tells what the game's keyboard sees: each key that goes down or up.
    // The mouse's buttons, which the key states hold too, are the mouse's to tell, by their names.
    if (this != &fInstance() || !fLogGroupEnabled(LOG_GROUP_INPUT))
    {
        return;
    }
    for (u32 key = 0; key < 256; ++key)
    {
        if ((before.mDown[key] != 0) != (mStates.mDown[key] != 0) && !Platform::fIsMouseButtonKey(key))
        {
            const tStringPtr& name = fNameFromKey(key);
            fLogPrint(LOG_GROUP_INPUT, "Input: key %u (%s) %s\n", key,
                      name.fEmpty() ? "unnamed" : name.fCStr(), mStates.mDown[key] != 0 ? "down" : "up");
        }
    }
}

// The lowest code in the table is 8, so mouse buttons, which share the key states, do not count
// here.
bool tKeyboard::fAnyNamedKeyHeld() const noexcept
{
    for (const tKeyName& key : fKeyNames())
    {
        if (fButtonHeld(key.mCode))
        {
            return true;
        }
    }
    return false;
}

void tKeyboard::fOnCharMessage(void*, std::uintptr_t wParam, std::intptr_t)
{
    fCharBroadcast().fFire(static_cast<u32>(wParam));
}

tCallbackEvent<u32>& tKeyboard::fCharBroadcast()
{
    static tNeverDestroyed<tCallbackEvent<u32>> broadcast;
    return broadcast.fGet();
}

tRefCounterPtr<tKeyboard> fCreateKeyboard()
{
    return tRefCounterPtr<tKeyboard>(new tKeyboard);
}

void fPollSharedState() noexcept
{
    // Has to come before the loop: once `mDown` is overwritten, presses and releases can no longer
    // be told.
    std::memcpy(gKeyStates.mDownBefore, gKeyStates.mDown, sizeof(gKeyStates.mDown));
    for (u32 key = 0; key < 256; ++key)
    {
        // The top bit means down at this moment; the other bits of the result are ignored.
        if ((Platform::fAsyncKeyState(key) & 0x8000) != 0)
        {
            gKeyStates.mDown[key] = 1;
            // Stops at 255, as one more step would wrap the byte to 0 while the key is still held.
            if (gKeyStates.mHeldFrames[key] != 255)
            {
                ++gKeyStates.mHeldFrames[key];
            }
        }
        else
        {
            gKeyStates.mDown[key] = 0;
            gKeyStates.mHeldFrames[key] = 0;
        }
    }
}

void fCopySharedState(tKeyStates& destination) noexcept
{
    destination = gKeyStates;
}

// Compares names exactly, so "numpadsubtract" is not found. No key in the table has code 0, which
// leaves 0 free to mean unknown.
u32 fKeyFromName(const tStringPtr& name) noexcept
{
    for (const tKeyName& key : fKeyNames())
    {
        if (key.mName == name)
        {
            return key.mCode;
        }
    }
    return 0;
}

u32 fKeyNameCount() noexcept
{
    return fKeyNames().fCount();
}

// The index must be below `fKeyNameCount()`; it is not checked here. The same holds for
// `fKeyCodeAt`.
const tStringPtr& fKeyNameAt(u32 index) noexcept
{
    return fKeyNames()[index].mName;
}

u32 fKeyCodeAt(u32 index) noexcept
{
    return fKeyNames()[index].mCode;
}

const tStringPtr& fNameFromKey(u32 code) noexcept
{
    // Static because the function returns a reference, which has to outlive the call.
    static tNeverDestroyed<tStringPtr> empty("");
    for (const tKeyName& key : fKeyNames())
    {
        if (key.mCode == code)
        {
            return key.mName;
        }
    }
    return empty.fGet();
}
} // namespace Ekr
