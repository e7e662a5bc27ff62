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

namespace
{
// How many of an action's gamepad masks are held, went down and went up this frame.
struct tPadCounts
{
    u32 mHeld = 0;
    u32 mDown = 0;
    u32 mUp = 0;
};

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
        return counts.mDown != 0 && counts.mDown == counts.mHeld;
    }
    return fKeyOrMouseEdge(*this, *user, profile, action, level,
                           [](const auto& device, u32 code) { return device.fButtonDown(code); });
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
        return counts.mUp != 0 && counts.mHeld == 0;
    }
    return fKeyOrMouseEdge(*this, *user, profile, action, level,
                           [](const auto& device, u32 code) { return device.fButtonUp(code); });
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
