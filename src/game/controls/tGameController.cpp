#include "game/controls/tGameController.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
bool gDefaultsLoaded = false;

// The two controllers without owner live to the end of the process.
tGameController& fStaticController(u32 which)
{
    static tGameController* const controllers[2] = {new tGameController, new tGameController};
    return *controllers[which];
}
} // namespace

tGameController::tGameController(const tRefCounterPtr<tUser>* userSlot, s32 mode)
    : mUserSlot(userSlot), mMode(mode)
{
    fClearGameControlsBindings();
}

s32 tGameController::fGetKeyboardBinding(u32 profile, u32 action) const noexcept
{
    return fInRange(profile, action) ? mProfiles[profile].mKeyboardBindings[action] : cNoKey;
}

s32 tGameController::fGetMouseBinding(u32 profile, u32 action) const noexcept
{
    return fInRange(profile, action) ? mProfiles[profile].mMouseBindings[action] : cNoMouseButton;
}

s32 tGameController::fGetGamepadBinding(u32 profile, u32 action) const noexcept
{
    return fInRange(profile, action) ? mProfiles[profile].mGamepadBindings[action] : cNoGamepadButton;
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

s32 tGameController::fSetGamepadBinding(u32 profile, u32 action, s32 mask) noexcept
{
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
    return profile < cProfileCount ? mProfiles[profile].mSensitivity : 0.5f;
}

void tGameController::fSetMouseSensitivity(u32 profile, f32 value) noexcept
{
    if (profile < cProfileCount)
    {
        mProfiles[profile].mSensitivity = value;
    }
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
            out[count++] = stick;
        }
    }
    return count;
}

bool tGameController::fButtonHeld(u32 profile, u32 action, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return false;
    }
    if (fIsUsingGamePad())
    {
        std::array<u32, 16> masks{};
        const u32 count = fGamepadButtonList(profile, action, masks);
        const tGamepad& gamepad = user->fFilteredGamepad(level);
        for (u32 i = 0; i < count; ++i)
        {
            if (gamepad.fButtonHeld(masks[i]) != 0)
            {
                return true;
            }
        }
        return false;
    }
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
        std::array<u32, 16> masks{};
        const u32 count = fGamepadButtonList(profile, action, masks);
        const tGamepad& gamepad = user->fFilteredGamepad(level);
        u32 wentDown = 0;
        u32 held = 0;
        for (u32 i = 0; i < count; ++i)
        {
            wentDown += gamepad.fButtonDown(masks[i]) ? 1u : 0u;
            held += gamepad.fButtonHeld(masks[i]) != 0 ? 1u : 0u;
        }
        return wentDown != 0 && wentDown == held;
    }
    const s32 key = fGetKeyboardBinding(profile, action);
    if (key != cNoKey && user->fFilteredKeyboard(level).fButtonDown(static_cast<u32>(key)))
    {
        return true;
    }
    const s32 button = fGetMouseBinding(profile, action);
    return button != cNoMouseButton && user->fFilteredMouse(level).fButtonDown(static_cast<u32>(button));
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
        std::array<u32, 16> masks{};
        const u32 count = fGamepadButtonList(profile, action, masks);
        const tGamepad& gamepad = user->fFilteredGamepad(level);
        u32 released = 0;
        u32 held = 0;
        for (u32 i = 0; i < count; ++i)
        {
            released += gamepad.fButtonUp(masks[i]) ? 1u : 0u;
            held += gamepad.fButtonHeld(masks[i]) != 0 ? 1u : 0u;
        }
        return released != 0 && held == 0;
    }
    const s32 key = fGetKeyboardBinding(profile, action);
    if (key != cNoKey && user->fFilteredKeyboard(level).fButtonUp(static_cast<u32>(key)))
    {
        return true;
    }
    const s32 button = fGetMouseBinding(profile, action);
    return button != cNoMouseButton && user->fFilteredMouse(level).fButtonUp(static_cast<u32>(button));
}

tGameController& tGameController::fNullGameController() noexcept
{
    return fStaticController(0);
}

tGameController& tGameController::fDefaultGameController() noexcept
{
    return gDefaultsLoaded ? fStaticController(1) : fNullGameController();
}

tGameController& tGameController::fLoadDefaultGameController() noexcept
{
    gDefaultsLoaded = true;
    return fStaticController(1);
}
} // namespace Gav
