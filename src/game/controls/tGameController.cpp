/*
 * Answers action queries by looking up the key, mouse button or gamepad mask bound to a profile
 * and action, then asking the user's device, as seen at the caller's filter level, about that
 * code. The current mode picks the device family, and the per-frame update may change it as its
 * last step, after key capture, cursor and connection checks have run with the old one. Gamepad
 * masks go through the southpaw swap both when stored and when read, so callers deal in the
 * player's own layout. Two ownerless controllers and one file-wide flag serve callers that have no
 * player.
 */
#include "game/controls/tGameController.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/base/debug/Log.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/controls/tGameControllerServices.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Decides whether fDefaultGameController hands out the default controller or the null one. It says
// nothing about the bindings themselves: it is set by whoever starts or finishes loading them.
bool gDefaultsLoaded = false;

// The two controllers without owner live to the end of the process.
tGameController& fStaticController(u32 which)
{
    // Both are built on the first call and never deleted, so references to them stay valid until
    // the process ends. Index 0 is the null controller and 1 the default one; the index is not
    // checked, so it must be one of these.
    static tGameController* const controllers[2] = {new tGameController, new tGameController};
    return *controllers[which];
}
} // namespace

// The owner and the profile callback stay null here, so fUserProfile gives null, southpaw is off
// and the pedals read 0 for such a controller.
tGameController::tGameController(const tRefCounterPtr<tUser>* userSlot, s32 mode)
    : mUserSlot(userSlot), mMode(mode)
{
    // Needed because the binding arrays start as zeros, and 0 is a real mouse button (left); the
    // unbound mouse code is 3.
    fClearGameControlsBindings();
}

// The order matters: clear, then defaults, then the user's file over them, then save, so that the
// file ends up holding the merged set.
tGameController::tGameController(const tRefCounterPtr<tUser>* userSlot, const void* owner,
                                 tProfileOf profileOf)
    : mUserSlot(userSlot), mOwner(owner), mProfileOf(profileOf)
{
    tGameControllerServices& services = tGameControllerServices::fGet();
    mMode = services.fIsPrimaryOwner(owner) ? cModeKeyboardMouse : cModeGamepad;
    fClearGameControlsBindings();
    fLoadDefaultGameControlsBindings();
    if (!services.fUserSettingsFolder().fEmpty())
    {
        fLoadUserBindings();
    }
    fSaveGameControlsBindings();
    fRefreshScreenSize();
    // Seeds the remembered state, so the first fUpdate posts a change notice only if the
    // connection really changed since construction.
    mGamepadConnected = fGamepadConnected() ? 1 : 0;
}

u32 tGameController::fInversionSetting(u32 profile) noexcept
{
    return tUserProfile::fInversionSetting(profile);
}

u32 tGameController::fSouthpawSetting(u32 profile) noexcept
{
    return tUserProfile::fSouthPawSetting(profile);
}

// Compares whole masks, so a value that combines several buttons matches no pair and comes back
// unchanged. Applying the swap twice gives the original mask, which is what lets the getter and
// the setter of a gamepad binding share it.
u32 tGameController::fSouthpawButton(u32 mask) noexcept
{
    static constexpr u32 cPairs[][2] = {
        {GAMEPAD_BUTTON_LTHUMB, GAMEPAD_BUTTON_RTHUMB},
        {GAMEPAD_BUTTON_LTHUMB_MINMAG, GAMEPAD_BUTTON_RTHUMB_MINMAG},
        {GAMEPAD_BUTTON_LTHUMB_MAXMAG, GAMEPAD_BUTTON_RTHUMB_MAXMAG},
        {GAMEPAD_BUTTON_LSTICK_UP, GAMEPAD_BUTTON_RSTICK_UP},
        {GAMEPAD_BUTTON_LSTICK_DOWN, GAMEPAD_BUTTON_RSTICK_DOWN},
        {GAMEPAD_BUTTON_LSTICK_LEFT, GAMEPAD_BUTTON_RSTICK_LEFT},
        {GAMEPAD_BUTTON_LSTICK_RIGHT, GAMEPAD_BUTTON_RSTICK_RIGHT},
    };
    for (const auto& pair : cPairs)
    {
        if (mask == pair[0])
        {
            return pair[1];
        }
        if (mask == pair[1])
        {
            return pair[0];
        }
    }
    return mask;
}

// Needs the callback and a current user together; a player whose user slot is empty has no profile
// here, even if the callback could name one.
tUserProfile* tGameController::fUserProfile() const noexcept
{
    return mProfileOf != nullptr && fUser() != nullptr ? mProfileOf(mOwner) : nullptr;
}

bool tGameController::fSouthpaw(u32 profile) const noexcept
{
    const tUserProfile* const userProfile = fUserProfile();
    return userProfile != nullptr && userProfile->fGetSetting(fSouthpawSetting(profile));
}

s32 tGameController::fGetKeyboardBinding(u32 profile, u32 action) const noexcept
{
    return fInRange(profile, action) ? mProfiles[profile].mKeyboardBindings[action] : cNoKey;
}

s32 tGameController::fGetMouseBinding(u32 profile, u32 action) const noexcept
{
    return fInRange(profile, action) ? mProfiles[profile].mMouseBindings[action] : cNoMouseButton;
}

// Returns the mask as the player feels it: with southpaw on, a stored left stick mask reads as its
// right stick twin. The stored value itself is not touched, so switching the setting takes effect
// at the next query.
s32 tGameController::fGetGamepadBinding(u32 profile, u32 action) const noexcept
{
    if (!fInRange(profile, action))
    {
        return cNoGamepadButton;
    }
    const s32 mask = mProfiles[profile].mGamepadBindings[action];
    return fSouthpaw(profile) ? static_cast<s32>(fSouthpawButton(static_cast<u32>(mask))) : mask;
}

bool tGameController::fSetKeyboardBinding(u32 profile, u32 action, s32 key) noexcept
{
    if (!fInRange(profile, action))
    {
        return false;
    }
    mProfiles[profile].mKeyboardBindings[action] = key;
    return true;
}

void tGameController::fSetMouseBinding(u32 profile, u32 action, s32 button) noexcept
{
    if (fInRange(profile, action))
    {
        mProfiles[profile].mMouseBindings[action] = button;
    }
}

// Undoes in advance the swap the getter will make. With southpaw on, setting GAMEPAD_BUTTON_LTHUMB
// stores GAMEPAD_BUTTON_RTHUMB, and the getter turns that back into GAMEPAD_BUTTON_LTHUMB. The
// return value is the mask after the swap, in the form it is stored, and it is returned even when
// the range check drops the store.
s32 tGameController::fSetGamepadBinding(u32 profile, u32 action, s32 mask) noexcept
{
    if (fSouthpaw(profile))
    {
        mask = static_cast<s32>(fSouthpawButton(static_cast<u32>(mask)));
    }
    if (fInRange(profile, action))
    {
        mProfiles[profile].mGamepadBindings[action] = mask;
    }
    return mask;
}

void tGameController::fClearGameControlsBindings() noexcept
{
    for (tControlProfileBindings& profile : mProfiles)
    {
        profile.mKeyboardBindings.fill(cNoKey);
        profile.mMouseBindings.fill(cNoMouseButton);
        profile.mGamepadBindings.fill(cNoGamepadButton);
    }
}

f32 tGameController::fGetMouseSensitivity(u32 profile) const noexcept
{
    // The fallback for a profile out of range equals the value each profile starts with.
    return profile < cProfileCount ? mProfiles[profile].mSensitivity : 0.5f;
}

bool tGameController::fIsMouseSensitivity(f32 value) noexcept
{
    // Both ends are accepted; NaN and the infinities are refused.
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

bool tGameController::fSetMouseSensitivity(u32 profile, f32 value) noexcept
{
    if (profile >= cProfileCount || !fIsMouseSensitivity(value))
    {
        return false;
    }
    mProfiles[profile].mSensitivity = value;
    return true;
}

bool tGameController::fGetMouseInverted(u32 profile) const noexcept
{
    return profile < cProfileCount && mProfiles[profile].mInverted != 0;
}

void tGameController::fSetMouseInverted(u32 profile, bool inverted) noexcept
{
    if (profile < cProfileCount)
    {
        mProfiles[profile].mInverted = inverted ? 1 : 0;
    }
}

// Writes two entries at most: the binding, already swapped for southpaw, and a left stick
// direction that is never swapped. The entries past the returned count are left as the caller had
// them.
u32 tGameController::fGamepadButtonList(u32 profile, u32 action, std::array<u32, 16>& out) const noexcept
{
    u32 count = 0;
    const u32 binding = static_cast<u32>(fGetGamepadBinding(profile, action));
    if (binding != 0)
    {
        out[count++] = binding;
    }
    if (profile == cProfileUI)
    {
        u32 stick = 0;
        switch (action)
        {
            case cMenuUp:
                stick = GAMEPAD_BUTTON_LSTICK_UP;
                break;
            case cMenuDown:
                stick = GAMEPAD_BUTTON_LSTICK_DOWN;
                break;
            case cMenuLeft:
                stick = GAMEPAD_BUTTON_LSTICK_LEFT;
                break;
            case cMenuRight:
                stick = GAMEPAD_BUTTON_LSTICK_RIGHT;
                break;
            default:
                break;
        }
        if (stick != 0)
        {
            // If the action is bound to this same direction, the mask is listed twice. The press
            // test still holds, since the held and down counts then grow together, for example to
            // 2 and 2.
            out[count++] = stick;
        }
    }
    return count;
}

namespace
{
// How many of an action's gamepad masks are held, went down and went up this frame.
struct tPadCounts
{
    u32 mHeld = 0;
    u32 mDown = 0;
    u32 mUp = 0;
};

// Counts instead of stopping at the first hit, because fButtonDown must compare how many masks
// went down with how many are held.
tPadCounts fCountPad(const tGameController& controller, const tGamepad& gamepad, u32 profile,
                     u32 action) noexcept
{
    std::array<u32, 16> masks{};
    const u32 count = controller.fGamepadButtonList(profile, action, masks);
    tPadCounts counts;
    for (u32 i = 0; i < count; ++i)
    {
        counts.mHeld += gamepad.fButtonHeld(masks[i]) != 0 ? 1u : 0u;
        counts.mDown += gamepad.fButtonDown(masks[i]) ? 1u : 0u;
        counts.mUp += gamepad.fButtonUp(masks[i]) ? 1u : 0u;
    }
    return counts;
}

// Whether the action's key, else its mouse button, shows the edge `edge` asks of a device.
template <typename tEdge>
bool fKeyOrMouseEdge(const tGameController& controller, const tUser& user, u32 profile, u32 action, s32 level,
                     tEdge edge) noexcept
{
    const s32 key = controller.fGetKeyboardBinding(profile, action);
    // A bound key without the edge does not end the search: the mouse button is still asked. This
    // differs from fButtonHeld, where a bound key settles the answer.
    if (key != tGameController::cNoKey && edge(user.fFilteredKeyboard(level), static_cast<u32>(key)))
    {
        return true;
    }
    const s32 button = controller.fGetMouseBinding(profile, action);
    return button != tGameController::cNoMouseButton &&
           edge(user.fFilteredMouse(level), static_cast<u32>(button));
}
} // namespace

bool tGameController::fButtonHeld(u32 profile, u32 action, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return false;
    }
    if (fIsUsingGamePad())
    {
        return fCountPad(*this, user->fFilteredGamepad(level), profile, action).mHeld != 0;
    }
    // A bound key answers alone; the mouse button counts only for an action without one.
    const s32 key = fGetKeyboardBinding(profile, action);
    if (key != cNoKey)
    {
        return user->fFilteredKeyboard(level).fButtonHeld(static_cast<u32>(key));
    }
    const s32 button = fGetMouseBinding(profile, action);
    return button != cNoMouseButton && user->fFilteredMouse(level).fButtonHeld(static_cast<u32>(button));
}

bool tGameController::fButtonDown(u32 profile, u32 action, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return false;
    }
    if (fIsUsingGamePad())
    {
        // A press counts only while no other mask of the action was already held.
        const tPadCounts counts = fCountPad(*this, user->fFilteredGamepad(level), profile, action);
        // Relies on a mask that has just gone down also counting as held. Stick held since earlier
        // and bound button pressed now: 1 down, 2 held, no press. Both pressed in the same frame:
        // 2 down, 2 held, one press.
        return counts.mDown != 0 && counts.mDown == counts.mHeld;
    }
    if (fKeyOrMouseEdge(*this, *user, profile, action, level,
                        [](const auto& device, u32 code) { return device.fButtonDown(code); }))
    {
        return true;
    }
    // The strategy camera takes only the starts of movement and aim from the emulation.
    if (profile == cProfileCamera && action != cMoveMinMag && action != cAimMinMag)
    {
        return false;
    }
    // Reached when neither key nor mouse button gave the edge; movement keys and mouse motion may
    // still raise a stick action.
    return fEmulatedButtonDown(profile, action, level);
}

bool tGameController::fButtonUp(u32 profile, u32 action, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return false;
    }
    if (fIsUsingGamePad())
    {
        // A release counts only once no mask of the action is held.
        const tPadCounts counts = fCountPad(*this, user->fFilteredGamepad(level), profile, action);
        // With two masks held, letting go of one gives 1 up and 1 held, so no release; letting go
        // of the other gives 1 up and 0 held, and the action is released once.
        return counts.mUp != 0 && counts.mHeld == 0;
    }
    if (fKeyOrMouseEdge(*this, *user, profile, action, level,
                        [](const auto& device, u32 code) { return device.fButtonUp(code); }))
    {
        return true;
    }
    // The strategy camera gets no emulated releases at all, not even for the two actions whose
    // emulated presses it accepts.
    return profile != cProfileCamera && fEmulatedButtonUp(profile, action, level);
}

tGameController& tGameController::fNullGameController() noexcept
{
    return fStaticController(0);
}

tGameController& tGameController::fDefaultGameController() noexcept
{
    return gDefaultsLoaded ? fStaticController(1) : fNullGameController();
}

// Only marks the defaults as loaded and hands back the controller; filling in the bindings is left
// to the caller. From this call on, fDefaultGameController returns the same object, whatever it
// holds so far.
tGameController& tGameController::fLoadDefaultGameController() noexcept
{
    gDefaultsLoaded = true;
    return fStaticController(1);
}

// The object is kept and only emptied, so references taken earlier remain usable and simply find
// nothing bound.
void tGameController::fForgetDefaultGameController() noexcept
{
    gDefaultsLoaded = false;
    fStaticController(1).fClearGameControlsBindings();
}

tGameController& tGameController::fStaticDefaultController() noexcept
{
    return fStaticController(1);
}

bool tGameController::fDefaultsLoaded() noexcept
{
    return gDefaultsLoaded;
}

void tGameController::fMarkDefaultsLoaded() noexcept
{
    gDefaultsLoaded = true;
}

void tGameController::fPostInputConfigChanged()
{
    tGameControllerServices::fGet().fPostInputConfigChanged();
}

// The press is looked for on the device filtered at the caller's level, but taken off the raw
// device. A caller whose level does not show the press therefore removes nothing.
void tGameController::fConsumeButtonDown(u32 profile, u32 action, s32 level) noexcept
{
    tUser* const user = fUser();
    if (user == nullptr)
    {
        return;
    }
    if (!fIsUsingGamePad())
    {
        const s32 key = fGetKeyboardBinding(profile, action);
        if (key != cNoKey && user->fFilteredKeyboard(level).fButtonDown(static_cast<u32>(key)))
        {
            user->fRawKeyboard().fConsumeButtonDown(static_cast<u32>(key));
        }
        return;
    }
    const u32 mask = static_cast<u32>(fGetGamepadBinding(profile, action));
    if (mask != 0 && user->fFilteredGamepad(level).fButtonDown(mask))
    {
        user->fRawGamepad().fConsumeButtons(mask);
    }
}

namespace
{
// The gamepad branch reads the trigger directly and ignores what the action is bound to. In the
// other mode only the key counts, so an action bound just to a mouse button gives 0.
f32 fPedal(const tGameController& controller, u32 profile, u32 action, s32 level, bool right) noexcept
{
    const tUser* const user = controller.fUser();
    if (user == nullptr || controller.fUserProfile() == nullptr)
    {
        return 0.0f;
    }
    if (controller.fIsUsingGamePad())
    {
        const tGamepad& pad = user->fFilteredGamepad(level);
        return right ? pad.fRightTrigger() : pad.fLeftTrigger();
    }
    const s32 key = controller.fGetKeyboardBinding(profile, action);
    const tKeyboard& keyboard = user->fFilteredKeyboard(level);
    return key != tGameController::cNoKey && (keyboard.fButtonDown(static_cast<u32>(key)) ||
                                              keyboard.fButtonHeld(static_cast<u32>(key)))
               ? 1.0f
               : 0.0f;
}
} // namespace

f32 tGameController::fAccelerateValue(u32 profile, s32 level) const noexcept
{
    // Action 29 is accelerate and 30, below, is decelerate; the last argument picks the right or
    // left trigger.
    return fPedal(*this, profile, 29, level, true);
}

f32 tGameController::fDecelerateValue(u32 profile, s32 level) const noexcept
{
    return fPedal(*this, profile, 30, level, false);
}

bool tGameController::fAnyInput() const noexcept
{
    if (fUser() == nullptr)
    {
        return false;
    }
    if (fIsUsingGamePad())
    {
        return fGamepad().fIsActive();
    }
    return fMouse().fIsActive() || fKeyboard().fAnyNamedKeyHeld();
}

// The new mode is stored before anyone is told, so a listener that reads it back sees the new
// value. fUpdate calls this in each frame with device activity, and the early return keeps those
// repeated calls silent.
void tGameController::fSetMode(s32 mode)
{
    const s32 old = mMode;
    mMode = mode;
    if (old == mode)
    {
        return;
    }
    fPostInputConfigChanged();
    // The movie's flag runs opposite to the mode's own numbering: gamepad is mode 0 but is sent as
    // 1.0.
    tGameControllerServices::fGet().fCallMovie("GameControllerChanged", mode == cModeGamepad ? 1.0 : 0.0);
}

bool tGameController::fGamepadConnected() const noexcept
{
    const tUser* const user = fUser();
    return user != nullptr && user->fRawGamepad().fConnected();
}

namespace
{
// The keys the binding menu can catch, in the order they are looked at.
constexpr u8 cCapturableKeys[] = {
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,                           // '0'-'9'
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,            // 'A'-'M'
    78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,            // 'N'-'Z'
    38,  37,  39,  40,                                                         // arrows
    189, 187, 9,   219, 221,                                                   // - + tab [ ]
    162, 163, 164, 165, 160, 161,                                              // control, alt, shift
    32,  36,  33,  35,  34,  45,  46,  13,                                     // space ... return
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,                          // numeric pad
    110, 109, 107, 106, 111,                                                   // pad operators
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, // F1-F15
};
// Each entry is one byte, so the size is the number of keys: 10 digits, 26 letters, 4 arrows, 5 +
// 6 + 8 others, 10 pad digits, 5 pad operators and 15 function keys make 89. Adding or removing a
// key means changing this number too.
static_assert(sizeof(cCapturableKeys) == 89);
} // namespace

// Does nothing without a user, so a pending capture simply waits until there is one.
void tGameController::fUpdate()
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return;
    }
    fRefreshScreenSize();
    // Reads the raw devices, so the capture does not depend on the user's input filter level.
    if (mCapturing != 0)
    {
        const tKeyboard& keyboard = user->fRawKeyboard();
        for (const u8 key : cCapturableKeys)
        {
            if (keyboard.fButtonDown(key))
            {
                mCapturedKey = key;
                mCapturing = 0;
                // The first match in table order wins: if '0' and 'A' go down in the same frame,
                // '0' is captured.
                break;
            }
        }
        // The loop condition tests the capture flag, so a key found above rules out the mouse
        // buttons, and the first button found ends the loop.
        for (u32 button = 0; mCapturing != 0 && button < 3; ++button)
        {
            if (user->fRawMouse().fButtonDown(button))
            {
                mCapturedMouseButton = static_cast<s32>(button);
                mCapturing = 0;
            }
        }
    }
    // The cursor shows while nothing above the game holds the user's input and no camera owns
    // it; a gamepad player's cursor is left as it is.
    if (fIsKeyboardMouse() && user->fIsLocal())
    {
        // Uses the mode from before this frame's switch below, so a change of device affects the
        // cursor one frame later.
        user->fRawMouse().fShowCursor(user->fInputFilterLevel() == 0 &&
                                      user->fWarningInputFilterCount() == 0 && mCursorHidden == 0);
    }
    const s32 connected = fGamepadConnected() ? 1 : 0;
    if (connected != mGamepadConnected)
    {
        mGamepadConnected = connected;
        fPostInputConfigChanged();
    }
    // Other players' controllers keep their mode here; only an outside call to fSetMode changes
    // it.
    if (mOwner != nullptr && tGameControllerServices::fGet().fIsPrimaryOwner(mOwner))
    {
        // The "Input" log group tells which menu actions the primary player's bindings raise.
        if (fLogGroupEnabled(LOG_GROUP_INPUT))
        {
            for (u32 action = 0; action < cActionCount; ++action)
            {
                if (fButtonDown(cProfileUI, action, user->fInputFilterLevel()))
                {
                    fLogPrint(LOG_GROUP_INPUT, "Input: action %s down\n",
                              GAME_CONTROLSEnumToString(action).fCStr());
                }
            }
        }
        // When both device sets are active, the gamepad is chosen; when neither is, the mode stays
        // as it was.
        if (user->fRawGamepad().fIsActive())
        {
            fSetMode(cModeGamepad);
        }
        else if (user->fRawMouse().fIsActive() || user->fRawKeyboard().fAnyNamedKeyHeld())
        {
            fSetMode(cModeKeyboardMouse);
        }
    }
}

// The lock position moves only on the change from hidden to shown. Repeated calls with false leave
// it alone, as does a call made without a user.
void tGameController::fSetCursorHidden(bool hidden) noexcept
{
    const tUser* const user = fUser();
    if (mCursorHidden != 0 && !hidden && user != nullptr)
    {
        const tMouseState& now = user->fRawMouse().fNewestState();
        tMouse::fSetLockPosition(now.mX, now.mY);
    }
    mCursorHidden = hidden ? 1 : 0;
}

// Clears the last result before arming. Otherwise an earlier captured mouse button would hide a
// newly captured key, since fGetKeyPressCaptured looks at the button first.
bool tGameController::fCaptureNextKeyPress() noexcept
{
    fCancelCaptureNextKeyPress();
    mCapturing = 1;
    return true;
}

// Also drops a finished capture, so read the result before calling this. Afterwards
// fGetKeyPressCaptured returns 0 and fIsCapturedKeyAMouseButton is false.
bool tGameController::fCancelCaptureNextKeyPress() noexcept
{
    mCapturing = 0;
    mCapturedKey = 0;
    mCapturedMouseButton = cNoMouseButton;
    return true;
}

// A result of 0 can mean the left mouse button or no key yet, so ask fIsCapturedKeyAMouseButton
// which kind of code this is, and fCapturing whether the capture is still waiting.
s32 tGameController::fGetKeyPressCaptured() const noexcept
{
    return mCapturedMouseButton < cNoMouseButton ? mCapturedMouseButton : mCapturedKey;
}
} // namespace Gav
