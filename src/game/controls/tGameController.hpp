#pragma once

// A player's game controller: it turns the keyboard, mouse and gamepad of the player's user into
// the game's actions. For each of 7 control profiles (the situation the player acts in: on foot,
// the strategy camera, a turret, a plane, a vehicle, a shell camera, a menu) and each of 70
// actions it keeps one key, one mouse button and one gamepad button mask. It answers from the
// devices of its input mode only: the gamepad, or keyboard and mouse.
//
// The controller reaches its devices through the user slot of its owner (a player's control
// data), so it always sees the owner's current user; without one every query is false. Two
// controllers have no owner: the null controller, on which every query is false, and the
// default controller, which holds the default bindings once they are loaded and serves the
// menus before any player exists. Key capture, the cursor, stick emulation, the bindings file
// and the per-frame mode switch come with the rest of the controls.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/user/tUser.hpp"

#include <array>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
// One control profile's bindings and mouse settings.
struct tControlProfileBindings
{
    static constexpr Ekr::u32 cActionCount = 70;

    Ekr::f32 mSensitivity = 0.5f;
    Ekr::s32 mInverted = 0;
    std::array<Ekr::s32, cActionCount> mKeyboardBindings{};
    std::array<Ekr::s32, cActionCount> mMouseBindings{};
    std::array<Ekr::s32, cActionCount> mGamepadBindings{};
};

class tGameController : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cProfileCount = 7;
    static constexpr Ekr::u32 cActionCount = tControlProfileBindings::cActionCount;
    // Control profiles and actions the controller itself reads.
    static constexpr Ekr::u32 cProfileCamera = 1;
    static constexpr Ekr::u32 cProfileUI = 6;
    static constexpr Ekr::u32 cMenuUp = 5;
    static constexpr Ekr::u32 cMenuDown = 6;
    static constexpr Ekr::u32 cMenuLeft = 7;
    static constexpr Ekr::u32 cMenuRight = 8;
    // Unbound codes: no key, no mouse button (the buttons are 0 left, 1 middle, 2 right), no
    // gamepad mask.
    static constexpr Ekr::s32 cNoKey = 0;
    static constexpr Ekr::s32 cNoMouseButton = 3;
    static constexpr Ekr::s32 cNoGamepadButton = 0;
    // Input modes.
    static constexpr Ekr::s32 cModeGamepad = 0;
    static constexpr Ekr::s32 cModeKeyboardMouse = 1;

    // `userSlot` is the owner's user (null for a controller without owner); `mode` the input
    // mode it starts in. Every binding starts unbound.
    explicit tGameController(const Ekr::tRefCounterPtr<Ekr::tUser>* userSlot = nullptr,
                             Ekr::s32 mode = cModeGamepad);

    Ekr::tUser* fUser() const noexcept { return mUserSlot != nullptr ? mUserSlot->fGetRawPtr() : nullptr; }

    // Bindings: out of range (profile above 6, action above 69) reads the unbound code, and a
    // store out of range is ignored.
    Ekr::s32 fGetKeyboardBinding(Ekr::u32 profile, Ekr::u32 action) const noexcept;
    Ekr::s32 fGetMouseBinding(Ekr::u32 profile, Ekr::u32 action) const noexcept;
    Ekr::s32 fGetGamepadBinding(Ekr::u32 profile, Ekr::u32 action) const noexcept;
    bool fSetKeyboardBinding(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 key) noexcept;
    void fSetMouseBinding(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 button) noexcept;
    Ekr::s32 fSetGamepadBinding(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 mask) noexcept;
    // Every binding of every profile unbound; sensitivity and inversion stay.
    void fClearGameControlsBindings() noexcept;
    Ekr::f32 fGetMouseSensitivity(Ekr::u32 profile) const noexcept;
    void fSetMouseSensitivity(Ekr::u32 profile, Ekr::f32 value) noexcept;
    bool fGetMouseInverted(Ekr::u32 profile) const noexcept;
    void fSetMouseInverted(Ekr::u32 profile, bool inverted) noexcept;

    // The gamepad masks an action answers to: its binding, and in the UI profile the left stick's
    // direction of a menu move, so that menus follow the stick whatever the bindings. Zero masks
    // are left out; returns the count.
    Ekr::u32 fGamepadButtonList(Ekr::u32 profile, Ekr::u32 action,
                                std::array<Ekr::u32, 16>& out) const noexcept;

    // Action queries on the user's devices seen at an input filter level: held, went down this
    // frame, released this frame. In gamepad mode a press does not count while another mask of
    // the same action is already held, and a release only once none is.
    bool fButtonHeld(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level = 0) const noexcept;
    bool fButtonDown(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level = 0) const noexcept;
    bool fButtonUp(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level = 0) const noexcept;

    Ekr::s32 fGetMode() const noexcept { return mMode; }
    bool fIsUsingGamePad() const noexcept { return mMode == cModeGamepad; }
    bool fIsKeyboardMouse() const noexcept { return mMode == cModeKeyboardMouse; }
    void fSetMode(Ekr::s32 mode) noexcept { mMode = mode; }

    // The controller on which every query is false.
    static tGameController& fNullGameController() noexcept;
    // The default bindings' controller once they are loaded, else the null controller.
    static tGameController& fDefaultGameController() noexcept;
    // Where the default bindings are loaded into; marks them loaded.
    static tGameController& fLoadDefaultGameController() noexcept;
    // The script class "GameController" and the GAMECONTROLLER_MODE_ constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The UI's event code of an action.
    static constexpr Ekr::s32 fEventInputCode(Ekr::s32 action) noexcept { return action + 256; }

private:
    static bool fInRange(Ekr::u32 profile, Ekr::u32 action) noexcept
    {
        return profile < cProfileCount && action < cActionCount;
    }

    std::array<tControlProfileBindings, cProfileCount> mProfiles;
    const Ekr::tRefCounterPtr<Ekr::tUser>* mUserSlot = nullptr;
    Ekr::s32 mMode = cModeGamepad;
};
using tGameControllerPtr = Ekr::tRefCounterPtr<tGameController>;
} // namespace Gav
