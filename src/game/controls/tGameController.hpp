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
// menus before any player exists. The owner (a player) also gives the controller its user
// profile, whose southpaw settings swap the sticks' gamepad masks, and the application says which
// owner is the primary player: only that controller follows the device last used.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/user/tUser.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tScriptVm;
class tXmlReader;
class tXmlWriter;
} // namespace Ekr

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

class tUserProfile;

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
    static constexpr Ekr::u32 cMoveMinMag = 49;
    static constexpr Ekr::u32 cAimMinMag = 51;
    // Unbound codes: no key, no mouse button (the buttons are 0 left, 1 middle, 2 right), no
    // gamepad mask.
    static constexpr Ekr::s32 cNoKey = 0;
    static constexpr Ekr::s32 cNoMouseButton = 3;
    static constexpr Ekr::s32 cNoGamepadButton = 0;
    // Input modes.
    static constexpr Ekr::s32 cModeGamepad = 0;
    static constexpr Ekr::s32 cModeKeyboardMouse = 1;
    static constexpr const char* cBindingsFileName = "keybindings.xml";
    static constexpr const char* cBindingsRootName = "EkrKeyBindings";

    // The owner's user profile, or null.
    using tProfileOf = tUserProfile* (*)(const void* owner) noexcept;

    // `userSlot` is the owner's user (null for a controller without owner); `mode` the input
    // mode it starts in. Every binding starts unbound.
    explicit tGameController(const Ekr::tRefCounterPtr<Ekr::tUser>* userSlot = nullptr,
                             Ekr::s32 mode = cModeGamepad);
    // A player's controller: it starts in keyboard-and-mouse mode when the owner is the primary
    // player, loads the default bindings, then the user's file over them, and writes the result
    // back to that file.
    tGameController(const Ekr::tRefCounterPtr<Ekr::tUser>* userSlot, const void* owner, tProfileOf profileOf);

    // The user profile settings of a control profile: inversion and southpaw.
    static Ekr::u32 fInversionSetting(Ekr::u32 profile) noexcept;
    static Ekr::u32 fSouthpawSetting(Ekr::u32 profile) noexcept;
    // The profile's inversion setting of a control profile (the UI profile's is never set).
    static bool fInversion(const tUserProfile& userProfile, Ekr::u32 profile) noexcept;
    // The twin of a stick mask on the other stick; other masks unchanged.
    static Ekr::u32 fSouthpawButton(Ekr::u32 mask) noexcept;
    tUserProfile* fUserProfile() const noexcept;

    Ekr::tUser* fUser() const noexcept { return mUserSlot != nullptr ? mUserSlot->fGetRawPtr() : nullptr; }
    // The user's raw devices; the engine's shared null devices without a user.
    const Ekr::tKeyboard& fKeyboard() const noexcept
    {
        const Ekr::tUser* const user = fUser();
        return user != nullptr ? user->fRawKeyboard() : Ekr::tKeyboard::fNull();
    }
    const Ekr::tGamepad& fGamepad() const noexcept
    {
        const Ekr::tUser* const user = fUser();
        return user != nullptr ? user->fRawGamepad() : Ekr::tGamepad::fNull();
    }
    const Ekr::tMouse& fMouse() const noexcept
    {
        const Ekr::tUser* const user = fUser();
        return user != nullptr ? user->fRawMouse() : Ekr::tMouse::fNull();
    }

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
    // A sensitivity is a finite number from 0 to 1 (the aim's gain runs from its floor at 0 to
    // floor + range at 1); any other value is refused (false) and the profile keeps its own.
    static bool fIsMouseSensitivity(Ekr::f32 value) noexcept;
    bool fSetMouseSensitivity(Ekr::u32 profile, Ekr::f32 value) noexcept;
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

    // In gamepad mode, a press of the action's own binding this frame is taken off the raw
    // gamepad for the rest of the frame (the UI profile's stick directions are left alone); in
    // keyboard-and-mouse mode a press of the action's key is hidden from the rest of the frame
    // (its mouse button is left alone), so that what a press did is not done again by another
    // reader of that key in the same frame.
    void fConsumeButtonDown(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level = 0) noexcept;
    // 0 to 1: in keyboard-and-mouse mode 1 while the key bound to ACCELERATE (DECCELERATE) is
    // down or held, in gamepad mode the right (left) trigger. 0 without user profile.
    Ekr::f32 fAccelerateValue(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    Ekr::f32 fDecelerateValue(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    bool fAnyInput() const noexcept;

    Ekr::s32 fGetMode() const noexcept { return mMode; }
    bool fIsUsingGamePad() const noexcept { return mMode == cModeGamepad; }
    // A button mask's position in the engine's gamepad name table (-1 when it is none) and back
    // (0 out of range), for the UI.
    static Ekr::s32 fGamepadButtonToIndex(Ekr::u32 mask) noexcept
    {
        return Ekr::tGamepad::fIndexFromButtons(mask);
    }
    static Ekr::u32 fGamepadIndexToButton(Ekr::u32 index) noexcept
    {
        return Ekr::tGamepad::fButtonsFromIndex(index);
    }
    bool fIsKeyboardMouse() const noexcept { return mMode == cModeKeyboardMouse; }
    // Tells the UI when the mode changes.
    void fSetMode(Ekr::s32 mode);
    bool fGamepadConnected() const noexcept;
    bool fCursorHidden() const noexcept { return mCursorHidden != 0; }
    // Set while a camera owns the cursor. When it is given back, the engine's mouse lock
    // position becomes the cursor's current position, so the cursor reappears where it was.
    void fSetCursorHidden(bool hidden) noexcept;
    // The player (or other owner) the controller belongs to; null for the two static ones.
    const void* fOwner() const noexcept { return mOwner; }
    // Set while the strategy camera drives the RTS cursor (cleared while it looks around or a
    // unit is controlled).
    bool fRtsCursorMode() const noexcept { return mRtsCursorMode != 0; }
    void fSetRtsCursorMode(bool on) noexcept { mRtsCursorMode = on ? 1 : 0; }

    // Once a frame, by the owner: key capture, the gamepad connection notice and, for the
    // primary player, the mode switch to the device set used this frame (the gamepad wins).
    void fUpdate();

    // Key capture for the binding menu: the next key of the capturable set, else mouse button,
    // that goes down on the user's raw devices.
    bool fCaptureNextKeyPress() noexcept;
    bool fCancelCaptureNextKeyPress() noexcept;
    Ekr::s32 fGetKeyPressCaptured() const noexcept;
    bool fIsCapturedKeyAMouseButton() const noexcept { return mCapturedMouseButton < cNoMouseButton; }
    bool fCapturing() const noexcept { return mCapturing != 0; }

    // The bindings document ("keybindings.xml"): read applies it over the current bindings,
    // write fills it from them. A value the reader refuses is named in a warning line with the
    // document's name (`source`) and the line of its entry.
    static void fSerializeBindings(Ekr::tXmlReader& reader, tGameController& controller,
                                   const char* source = "the bindings document");
    static void fSerializeBindings(Ekr::tXmlWriter& writer, tGameController& controller);
    // Loads the data tree's defaults into this controller (and, the first time, into the
    // default controller). Always true.
    bool fLoadDefaultGameControlsBindings();
    // Writes the bindings to the user's file; false without user settings folder or when the
    // file could not be written.
    bool fSaveGameControlsBindings();
    // The defaults, then the user's saved file over them. Always true.
    bool fRevertGameControlsBindings();
    // False without the file; a file that is no bindings document is named in a warning line
    // and changes nothing.
    bool fLoadUserBindings();
    bool fLoadFromXmlText(std::string_view text, const char* source = "the bindings document");

    // Sticks. In gamepad mode the gamepad's own (southpaw swaps them; inversion flips the aim's
    // y); in keyboard-and-mouse mode the movement keys make the movement stick (the strategy
    // camera adds the screen edge under the cursor) and mouse motion the aim stick (the
    // camera's y is the wheel). Zero without user or user profile.
    Ekr::Math::tVec2f fMoveStick(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    Ekr::f32 fMoveStickMagnitude(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    Ekr::Math::tVec2f fAimStick(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    Ekr::f32 fAimStickMagnitude(Ekr::u32 profile, Ekr::s32 level = 0) const noexcept;
    // The menu keys of the UI profile, else the gamepad's left stick whatever the southpaw.
    Ekr::Math::tVec2f fMenuStick(Ekr::s32 level = 0) const noexcept;
    Ekr::Math::tVec2f fKeysAsStick(Ekr::u32 profile, Ekr::s32 level) const noexcept;
    Ekr::Math::tVec2f fMouseAsStick(Ekr::u32 profile, Ekr::s32 level) const noexcept;
    bool fEdgeScroll(Ekr::s32 level, Ekr::Math::tVec2f& stick) const noexcept;
    // The stick actions (moves and aims) raised by movement keys and mouse motion.
    bool fEmulatedButtonDown(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level) const noexcept;
    bool fEmulatedButtonUp(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level) const noexcept;
    // The cursor in the 1280 x 720 space of the UI, a 16:9 area centred on the screen.
    Ekr::Math::tVec2f fUIMousePos(Ekr::s32 level = 0) const noexcept;
    Ekr::Math::tVec2f fUIMouseDelta(Ekr::s32 level = 0) const noexcept;
    bool fUIMouseHeld(Ekr::u32 button, Ekr::s32 level = 0) const noexcept;
    bool fUIMouseClicked(Ekr::u32 button, Ekr::s32 level = 0) const noexcept;
    // The screen's size in pixels, shared by every controller; every construction of a
    // player's controller and every update takes it from the screen hook.
    static void fSetScreenSize(Ekr::s32 width, Ekr::s32 height) noexcept;
    static void fRefreshScreenSize();

    // The names the binding menu shows. The value string of a control profile in the bindings
    // document and in localisation ids ("ProfileCharacters" ... "ProfileUI"), empty above 6.
    static const char* fProfileValueString(Ekr::u32 profile) noexcept;
    // "KeyBinding_" + profile value string + "_" + the action's full name.
    static std::string fLocStringId(Ekr::u32 profile, Ekr::u32 action);
    // The localised text of that id, or the empty text when no table has it.
    static Ekr::tLocalizedString fGameControlsLocString(Ekr::u32 profile, Ekr::u32 action);
    // The key's name in the user's keyboard layout (the empty text for key 0 or a key without
    // a name), kept in the controller until the next call.
    const Ekr::tLocalizedString& fKeyboardButtonToAscii(Ekr::s32 key);
    const Ekr::tLocalizedString& fGameControlsKeyboardBinding(Ekr::u32 profile, Ekr::u32 action)
    {
        return fKeyboardButtonToAscii(fGetKeyboardBinding(profile, action));
    }
    // "KeyBinding_Mouse_LMB", "_MMB" or "_RMB" localised; the empty text when unbound.
    Ekr::tLocalizedString fGameControlsMouseBinding(Ekr::u32 profile, Ekr::u32 action) const;

    // The controller on which every query is false.
    static tGameController& fNullGameController() noexcept;
    // The default bindings' controller once they are loaded, else the null controller.
    static tGameController& fDefaultGameController() noexcept;
    // Back to the state before the first load of the defaults (a test's clean start).
    static void fForgetDefaultGameController() noexcept;
    // Where the default bindings are loaded into; marks them loaded.
    static tGameController& fLoadDefaultGameController() noexcept;
    // The script class "GameController" and the GAMECONTROLLER_MODE_ constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The UI's classes: "GameControllerTranslator" (class and instance), the controller's class
    // and the user profile's "inversion".
    static void fExportFuiInterface();
    static constexpr const char* cDataStoreName = "class Gav::tGameController";
    static constexpr const char* cTranslatorDataStoreName = "class Gav::tGameControllerTranslator";
    // The UI's event code of an action.
    static constexpr Ekr::s32 fEventInputCode(Ekr::s32 action) noexcept { return action + 256; }

private:
    static bool fInRange(Ekr::u32 profile, Ekr::u32 action) noexcept
    {
        return profile < cProfileCount && action < cActionCount;
    }

    bool fSouthpaw(Ekr::u32 profile) const noexcept;
    bool fEmulatedEdge(Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level, bool down) const noexcept;
    static tGameController& fStaticDefaultController() noexcept;
    static bool fDefaultsLoaded() noexcept;
    static void fMarkDefaultsLoaded() noexcept;
    static void fPostInputConfigChanged();
    static Ekr::tFilePathPtr fUserBindingsPath();

    std::array<tControlProfileBindings, cProfileCount> mProfiles;
    const Ekr::tRefCounterPtr<Ekr::tUser>* mUserSlot = nullptr;
    const void* mOwner = nullptr;
    tProfileOf mProfileOf = nullptr;
    Ekr::s32 mCursorHidden = 0;
    Ekr::s32 mRtsCursorMode = 0;
    Ekr::tLocalizedString mKeyNameText;
    Ekr::s32 mCapturing = 0;
    Ekr::s32 mCapturedKey = 0;
    Ekr::s32 mCapturedMouseButton = cNoMouseButton;
    Ekr::s32 mGamepadConnected = 0;
    Ekr::s32 mMode = cModeGamepad;
};
using tGameControllerPtr = Ekr::tRefCounterPtr<tGameController>;
} // namespace Gav
