/*
 * Checks the controller's bindings, modes, sticks, key capture, cursor handling and script
 * interface against real input devices whose states the tests push by hand. The first fixture
 * binds a gamepad, keyboard and mouse to one user and wraps pairs of previous and current states
 * in helpers, since presses and releases are read from the change between two frames. The
 * application's side is answered by a fake services object whose hooks and records the tests use.
 * Screen size, cursor lock point and default controller are static, so tests that change them put
 * them back for the next one. The second fixture runs the same queries through a script machine.
 */
#include "game/controls/tGameController.hpp"
#include "game/controls/tFakeGameControllerServices_test.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "platform/window/Cursor.hpp"
#include "game/profile/tUserProfile.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Control profile and action used wherever a test needs just some bindable button. The
// localisation test at the end shows the names behind 0 and 24.
constexpr Ekr::u32 cCharacters = 0;
constexpr Ekr::u32 cJump = 24;

// A local user with a gamepad and a keyboard of its own; the tests push their states.
class tGameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mUser = new Ekr::tUser(false);
        mGamepad = new Ekr::tGamepad(nullptr, 2);
        mGamepad->fSetConnected(true);
        // An assertion rather than an expectation: without the gamepad bound, the tests that
        // follow would fail for misleading reasons.
        ASSERT_TRUE(mUser->fBindGamepad(mGamepad.fGetRawPtr()));
        mKeyboard = new Ekr::tKeyboard;
        mUser->fBindKeyboard(mKeyboard.fGetRawPtr());
        mMouse = new Ekr::tMouse;
        mUser->fBindMouse(mMouse.fGetRawPtr());
        // Two identical frames make both the previous and the newest state a still mouse at (0,
        // 0), so a test's first motion is measured from there.
        fMouse(0, 0, 0);
        fMouse(0, 0, 0);
    }
    void TearDown() override
    {
        mUser->fBindGamepad(nullptr);
        // The default controller is static and would otherwise survive into the next test, where
        // the default is expected to be the null controller.
        tGameController::fForgetDefaultGameController();
    }
    // The controller of a player whose user profile is `mProfile`.
    tGameControllerPtr fPlayerController()
    {
        // The controller is given the address of the fixture's user pointer and an opaque owner.
        // The function turns that owner back into the user profile; here the owner is the profile
        // itself, so the cast is all it takes.
        return tGameControllerPtr(new tGameController(
            &mUser, &mProfile,
            [](const void* owner) noexcept
            { return const_cast<tUserProfile*>(static_cast<const tUserProfile*>(owner)); }));
    }
    void fSetting(tUserProfile::eSetting bit, bool on)
    {
        // Set and commit go together here, so no test reads a setting that is still pending.
        mProfile.fSetSetting(bit, on);
        mProfile.fCommitSettings();
    }
    // The keys held in the previous and the current frame.
    void fKeys(std::initializer_list<Ekr::u32> before, std::initializer_list<Ekr::u32> now)
    {
        // Starts from all keys up, so keys missing from both lists are released. A key only in
        // `now` is a press, one only in `before` a release, and one in both is held.
        Ekr::tKeyStates states = {};
        for (const Ekr::u32 key : before)
        {
            states.mDownBefore[key] = 1;
        }
        for (const Ekr::u32 key : now)
        {
            states.mDown[key] = 1;
        }
        mKeyboard->fSetState(states);
    }
    // One mouse frame: the cursor at (x, y) with the button flags.
    void fMouse(Ekr::s16 x, Ekr::s16 y, Ekr::u16 flags)
    {
        Ekr::tMouseState state;
        // The motion is the distance from the last pushed position, so it has to be worked out
        // before the push. Calling this twice with the same position gives a mouse that has
        // stopped.
        const Ekr::tMouseState& last = mMouse->fNewestState();
        state.mX = x;
        state.mY = y;
        state.mDeltaX = static_cast<Ekr::s16>(x - last.mX);
        state.mDeltaY = static_cast<Ekr::s16>(y - last.mY);
        state.mFlags = flags;
        mMouse->fPushState(state);
    }

    // The gamepad's previous and current buttons.
    void fPad(Ekr::u32 before, Ekr::u32 now)
    {
        // Two pushes replace both frames, whatever the gamepad held before. The sticks and
        // triggers stay at their defaults.
        Ekr::tGamepadState state;
        state.mButtons = before;
        mGamepad->fPushState(state);
        state.mButtons = now;
        mGamepad->fPushState(state);
    }
    void fKey(Ekr::u32 key, bool before, bool now)
    {
        // Replaces the whole keyboard state, so any other key set earlier is up again.
        Ekr::tKeyStates states = {};
        states.mDownBefore[key] = before ? 1 : 0;
        states.mDown[key] = now ? 1 : 0;
        mKeyboard->fSetState(states);
    }

    // What the application would answer; each test starts from the answers of no application.
    tFakeGameControllerServices mServices;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::tRefCounterPtr<Ekr::tGamepad> mGamepad;
    Ekr::tRefCounterPtr<Ekr::tKeyboard> mKeyboard;
    Ekr::tRefCounterPtr<Ekr::tMouse> mMouse;
    tUserProfile mProfile;
};

TEST_F(tGameControllerTest, OutOfRangeReadsUnboundAndStoresNothing)
{
    tGameController controller(&mUser);
    // An unbound mouse binding reads 3, while unbound keys and gamepad masks read 0. An index out
    // of range gives the same answers as a fresh binding.
    EXPECT_EQ(controller.fGetMouseBinding(7, 0), 3);
    EXPECT_EQ(controller.fGetKeyboardBinding(0, 70), 0);
    EXPECT_EQ(controller.fGetGamepadBinding(0, 0), 0) << "fresh bindings are unbound";
    EXPECT_EQ(controller.fGetMouseBinding(0, 0), 3);
    // Profile 6 and action 69 are the last valid indices; 7 and 70 are the first that are refused.
    EXPECT_TRUE(controller.fSetKeyboardBinding(6, 69, 32));
    EXPECT_EQ(controller.fGetKeyboardBinding(6, 69), 32);
    EXPECT_FALSE(controller.fSetKeyboardBinding(7, 0, 32));
    controller.fSetMouseBinding(0, 70, 1);
    EXPECT_EQ(controller.fGetMouseBinding(0, 70), 3);
    // 0.5 is the default sensitivity, returned as well for a profile that does not exist.
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(7), 0.5f);
    controller.fSetMouseInverted(7, true);
    EXPECT_FALSE(controller.fGetMouseInverted(7));
    // Set before the clear to tell bindings from settings: the key bound above must vanish and
    // this value must stay.
    controller.fSetMouseSensitivity(2, 0.25f);
    controller.fClearGameControlsBindings();
    EXPECT_EQ(controller.fGetKeyboardBinding(6, 69), 0);
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(2), 0.25f) << "a clear keeps the settings";
    EXPECT_FALSE(controller.fButtonHeld(7, 0)) << "out of range: nothing bound";
}

// Menus follow the left stick; a second mask of the same action does not press it again, and
// it is released only once both are.
TEST_F(tGameControllerTest, GamepadModeCountsEveryMaskOfTheAction)
{
    // Built with a user alone, the controller starts in gamepad mode.
    tGameController controller(&mUser);
    controller.fSetGamepadBinding(tGameController::cProfileUI, tGameController::cMenuUp,
                                  Ekr::GAMEPAD_BUTTON_DPAD_UP);
    const Ekr::u32 ui = tGameController::cProfileUI;
    const Ekr::u32 up = tGameController::cMenuUp;
    // Nothing is bound to the stick: menu up answers to it besides its own binding, the
    // directional pad.
    fPad(0, Ekr::GAMEPAD_BUTTON_LSTICK_UP);
    EXPECT_TRUE(controller.fButtonDown(ui, up));
    EXPECT_FALSE(controller.fButtonDown(cCharacters, up)) << "the stick counts in menus only";
    // The pad's up button is a new press, but the action was already held through the stick, so
    // the action as a whole did not go down.
    fPad(Ekr::GAMEPAD_BUTTON_LSTICK_UP, Ekr::GAMEPAD_BUTTON_LSTICK_UP | Ekr::GAMEPAD_BUTTON_DPAD_UP);
    EXPECT_FALSE(controller.fButtonDown(ui, up)) << "the stick was already held";
    EXPECT_TRUE(controller.fButtonHeld(ui, up));
    // The mirror case: one of the two masks comes up while the other still holds the action.
    fPad(Ekr::GAMEPAD_BUTTON_LSTICK_UP | Ekr::GAMEPAD_BUTTON_DPAD_UP, Ekr::GAMEPAD_BUTTON_LSTICK_UP);
    EXPECT_FALSE(controller.fButtonUp(ui, up)) << "the stick is still held";
    fPad(Ekr::GAMEPAD_BUTTON_LSTICK_UP, 0);
    EXPECT_TRUE(controller.fButtonUp(ui, up));
    EXPECT_FALSE(controller.fButtonHeld(ui, up));
}

// The mode decides which devices answer; a closed filter level or a missing user answers
// nothing.
TEST_F(tGameControllerTest, EachModeReadsOnlyItsOwnDevices)
{
    tGameController controller(&mUser);
    controller.fSetKeyboardBinding(cCharacters, cJump, 'J');
    controller.fSetGamepadBinding(cCharacters, cJump, Ekr::GAMEPAD_BUTTON_A);
    // Key pressed and gamepad idle, so any press reported in gamepad mode could only come from the
    // keyboard.
    fKey('J', false, true);
    fPad(0, 0);
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "gamepad mode ignores the key";
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    EXPECT_TRUE(controller.fButtonDown(cCharacters, cJump));
    EXPECT_TRUE(controller.fButtonHeld(cCharacters, cJump));
    EXPECT_FALSE(controller.fButtonUp(cCharacters, cJump));
    // Raising the filter level closes the lower ones. A reader has to pass the level it was given
    // to go on receiving input, as the two checks below show.
    const Ekr::s32 menu = mUser->fIncInputFilterLevel();
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "the base level is closed";
    EXPECT_TRUE(controller.fButtonDown(cCharacters, cJump, menu));
    mUser->fDecInputFilterLevel(menu);
    // In the same frame the gamepad button goes down and the key comes up, so the two devices
    // would give opposite answers.
    fPad(0, Ekr::GAMEPAD_BUTTON_A);
    fKey('J', true, false);
    EXPECT_TRUE(controller.fButtonUp(cCharacters, cJump));
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "keyboard mode ignores the pad";

    // The controller holds a pointer to a user pointer that is itself empty. It must answer false
    // even though the key is bound and the mode fits.
    Ekr::tRefCounterPtr<Ekr::tUser> none;
    tGameController userless(&none, tGameController::cModeKeyboardMouse);
    userless.fSetKeyboardBinding(cCharacters, cJump, 'J');
    fKey('J', false, true);
    EXPECT_FALSE(userless.fButtonDown(cCharacters, cJump));
    // The shared null controller takes the same queries, so callers need not test for it.
    EXPECT_FALSE(tGameController::fNullGameController().fButtonHeld(cCharacters, cJump));

    // The devices it reads: the user's own, or the engine's null devices without a user.
    EXPECT_EQ(&controller.fKeyboard(), mKeyboard.fGetRawPtr());
    EXPECT_EQ(&controller.fGamepad(), mGamepad.fGetRawPtr());
    EXPECT_EQ(&controller.fMouse(), mMouse.fGetRawPtr());
    // Compared by address: without a user the accessors still return usable references, to the
    // shared null devices.
    EXPECT_EQ(&userless.fKeyboard(), &Ekr::tKeyboard::fNull());
    EXPECT_EQ(&userless.fGamepad(), &Ekr::tGamepad::fNull());
    EXPECT_EQ(&userless.fMouse(), &Ekr::tMouse::fNull());
}

// The southpaw setting of a profile swaps the sticks' masks both ways: what is stored is the
// twin, what is read back is what was set, until the setting changes.
TEST_F(tGameControllerTest, SouthpawSwapsStickMasksBothWays)
{
    const tGameControllerPtr controller = fPlayerController();
    fSetting(tUserProfile::SETTINGS_CHARACTERSOUTHPAW, true);
    // The setter returns the mask it stored, here the right thumb button; the getter swaps it
    // back, so the caller sees its own left thumb button.
    EXPECT_EQ(controller->fSetGamepadBinding(cCharacters, cJump, Ekr::GAMEPAD_BUTTON_LTHUMB),
              Ekr::GAMEPAD_BUTTON_RTHUMB);
    EXPECT_EQ(controller->fGetGamepadBinding(cCharacters, cJump), Ekr::GAMEPAD_BUTTON_LTHUMB);
    controller->fSetGamepadBinding(cCharacters, cJump + 1, Ekr::GAMEPAD_BUTTON_A);
    EXPECT_EQ(controller->fGetGamepadBinding(cCharacters, cJump + 1), Ekr::GAMEPAD_BUTTON_A) << "no twin";
    // Profile 1 has its own southpaw setting, still off, so its stick mask is stored unswapped.
    controller->fSetGamepadBinding(1, cJump, Ekr::GAMEPAD_BUTTON_LSTICK_UP);
    EXPECT_EQ(controller->fGetGamepadBinding(1, cJump), Ekr::GAMEPAD_BUTTON_LSTICK_UP)
        << "the camera's own setting is off";
    fSetting(tUserProfile::SETTINGS_CHARACTERSOUTHPAW, false);
    // Turning the setting off does not rewrite the stored bindings. The right thumb button stored
    // above is now read without a swap.
    EXPECT_EQ(controller->fGetGamepadBinding(cCharacters, cJump), Ekr::GAMEPAD_BUTTON_RTHUMB);

    struct tPair
    {
        Ekr::u32 mLeft;
        Ekr::u32 mRight;
    };
    const tPair pairs[] = {
        {Ekr::GAMEPAD_BUTTON_LTHUMB, Ekr::GAMEPAD_BUTTON_RTHUMB},
        {Ekr::GAMEPAD_BUTTON_LTHUMB_MINMAG, Ekr::GAMEPAD_BUTTON_RTHUMB_MINMAG},
        {Ekr::GAMEPAD_BUTTON_LTHUMB_MAXMAG, Ekr::GAMEPAD_BUTTON_RTHUMB_MAXMAG},
        {Ekr::GAMEPAD_BUTTON_LSTICK_UP, Ekr::GAMEPAD_BUTTON_RSTICK_UP},
        {Ekr::GAMEPAD_BUTTON_LSTICK_DOWN, Ekr::GAMEPAD_BUTTON_RSTICK_DOWN},
        {Ekr::GAMEPAD_BUTTON_LSTICK_LEFT, Ekr::GAMEPAD_BUTTON_RSTICK_LEFT},
        {Ekr::GAMEPAD_BUTTON_LSTICK_RIGHT, Ekr::GAMEPAD_BUTTON_RSTICK_RIGHT},
    };
    // Tested in both directions because storing and reading use the same swap: applied twice, it
    // has to give back the original mask.
    for (const tPair& pair : pairs)
    {
        EXPECT_EQ(tGameController::fSouthpawButton(pair.mLeft), pair.mRight);
        EXPECT_EQ(tGameController::fSouthpawButton(pair.mRight), pair.mLeft);
    }
    // Only the stick masks have a twin. The shoulder buttons have a left and a right one too, but
    // stay where they are.
    EXPECT_EQ(tGameController::fSouthpawButton(Ekr::GAMEPAD_BUTTON_LSHOULDER), Ekr::GAMEPAD_BUTTON_LSHOULDER);
    // The setting numbers are looked up per profile. A profile out of range falls back to setting
    // 13 for inversion.
    EXPECT_EQ(tGameController::fSouthpawSetting(0), 11u);
    EXPECT_EQ(tGameController::fInversionSetting(6), 16u);
    EXPECT_EQ(tGameController::fInversionSetting(7), 13u);
}

// The binding menu catches the first capturable key that goes down, before any mouse button.
TEST_F(tGameControllerTest, CaptureTakesTheKeyBeforeTheMouseButton)
{
    tGameController controller(&mUser);
    EXPECT_TRUE(controller.fCaptureNextKeyPress());
    // Key and left button go down in the same frame, so the order in which the capture looks at
    // the devices decides.
    fKey('A', false, true);
    fMouse(0, 0, Ekr::tMouseState::cLeft);
    controller.fUpdate();
    EXPECT_EQ(controller.fGetKeyPressCaptured(), 65);
    EXPECT_FALSE(controller.fIsCapturedKeyAMouseButton());
    EXPECT_FALSE(controller.fCapturing());

    // The capture ended with its first catch, so it has to be armed again for each key.
    controller.fCaptureNextKeyPress();
    EXPECT_EQ(controller.fGetKeyPressCaptured(), 0) << "arming clears the last catch";
    fKey(91, false, true);
    // The left button was already down in the previous frame, so it is no new press and the
    // capture has nothing to take but key 91.
    fMouse(0, 0, Ekr::tMouseState::cLeft);
    controller.fUpdate();
    EXPECT_TRUE(controller.fCapturing()) << "the Windows key is not capturable";
    EXPECT_EQ(controller.fGetKeyPressCaptured(), 0);
    fKey(91, true, true);
    // Only the right button is new here; the left one is still held and is not caught. The code 2
    // belongs to a mouse button, which is why callers must ask fIsCapturedKeyAMouseButton to tell
    // it from key 2.
    fMouse(0, 0, Ekr::tMouseState::cLeft | Ekr::tMouseState::cRight);
    controller.fUpdate();
    EXPECT_EQ(controller.fGetKeyPressCaptured(), 2);
    EXPECT_TRUE(controller.fIsCapturedKeyAMouseButton());
    // Cancelling also clears the last catch.
    EXPECT_TRUE(controller.fCancelCaptureNextKeyPress());
    EXPECT_EQ(controller.fGetKeyPressCaptured(), 0);
}

// Only the primary player's controller follows the device last used; the gamepad wins a frame
// in which both are used, and each switch is told once.
TEST_F(tGameControllerTest, PrimaryPlayerFollowsTheLastDeviceUsed)
{
    tFakeGameControllerServices& hooks = mServices;
    const void* primary = &mProfile;
    // Ownership is decided by comparing the opaque owner pointers. The controller owned by
    // `mProfile` is the primary player's; `other` below never matches.
    hooks.mIsPrimaryOwner = [primary](const void* owner) { return owner == primary; };
    const tGameControllerPtr controller = fPlayerController();
    // The primary player's controller begins with keyboard and mouse, while the second one, with
    // another owner, begins with the gamepad.
    EXPECT_TRUE(controller->fIsKeyboardMouse());

    tUserProfile other;
    tGameController secondary(&mUser, &other, nullptr);
    EXPECT_TRUE(secondary.fIsUsingGamePad());
    secondary.fSetKeyboardBinding(cCharacters, cJump, 'J');
    fKey('J', false, true);
    fPad(0, 0);
    EXPECT_FALSE(secondary.fButtonDown(cCharacters, cJump));
    // Leaves the keyboard idle, so that the updates below see only the mouse and the gamepad.
    fKey('J', true, true);
    fKey('J', false, false);

    controller->fSetMode(tGameController::cModeGamepad);
    // The records are cleared after the mode is set, so that only the switches made by fUpdate are
    // counted from here on.
    hooks.mRecordedInputConfigChanged = 0;
    hooks.mRecordedMovieCalls.clear();
    // Mouse motion and a gamepad press in one frame. The mode is already gamepad and stays so,
    // hence this update reports nothing.
    fMouse(10, 0, 0);
    fPad(0, Ekr::GAMEPAD_BUTTON_A);
    controller->fUpdate();
    secondary.fUpdate();
    EXPECT_TRUE(controller->fIsUsingGamePad()) << "the gamepad wins the frame";
    // The second call makes the previous frame idle as well, so the gamepad no longer counts as
    // used and the mouse can take over.
    fPad(0, 0);
    fPad(0, 0);
    fMouse(20, 0, 0);
    controller->fUpdate();
    EXPECT_TRUE(controller->fIsKeyboardMouse());
    // More motion in a mode that is already keyboard and mouse must not be reported again. The
    // single record checked below is from the update before.
    fMouse(30, 0, 0);
    controller->fUpdate();
    secondary.fUpdate();
    EXPECT_TRUE(secondary.fIsUsingGamePad()) << "other players keep their mode";
    EXPECT_EQ(hooks.mRecordedInputConfigChanged, 1u);
    ASSERT_EQ(hooks.mRecordedMovieCalls.size(), 1u);
    EXPECT_EQ(hooks.mRecordedMovieCalls[0].mFunction, "GameControllerChanged");
    EXPECT_EQ(hooks.mRecordedMovieCalls[0].mValue, 0.0);

    // The mode is keyboard and mouse already, yet losing the gamepad is reported. The second
    // update shows that it is the change that counts and not the missing device.
    mGamepad->fSetConnected(false);
    controller->fUpdate();
    EXPECT_EQ(hooks.mRecordedInputConfigChanged, 2u) << "a lost gamepad is told";
    controller->fUpdate();
    EXPECT_EQ(hooks.mRecordedInputConfigChanged, 2u);
}

// Keyboard and mouse as sticks: the movement keys (a later key overwriting an earlier one on its
// axis, diagonals of length 1), mouse motion scaled by the profile's gain, the camera's screen
// edge, the UI's 16:9 area.
TEST_F(tGameControllerTest, KeyboardAndMouseMakeTheSticks)
{
    const tGameControllerPtr controller = fPlayerController();
    controller->fSetMode(tGameController::cModeKeyboardMouse);
    const Ekr::u32 up = 47, down = 48, left = 45, right = 46;
    // Profile 1, the camera, gets the same keys as profile 0, so that the two differ only in the
    // edge scrolling tested further down.
    for (const Ekr::u32 profile : {0u, 1u})
    {
        controller->fSetKeyboardBinding(profile, up, 'W');
        controller->fSetKeyboardBinding(profile, down, 'S');
        controller->fSetKeyboardBinding(profile, left, 'A');
        controller->fSetKeyboardBinding(profile, right, 'D');
    }
    fKeys({}, {'W', 'D'});
    EXPECT_NEAR(controller->fMoveStick(0).x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(controller->fMoveStick(0).y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(controller->fMoveStickMagnitude(0), 1.0f, 1e-5f);
    // Down is tested after up and overwrites it, so opposite keys give -1 instead of cancelling to
    // 0.
    fKeys({'W'}, {'W', 'S'});
    EXPECT_EQ(controller->fMoveStick(0), Ekr::Math::tVec2f(0.0f, -1.0f));
    // All keys up, or they would hide the edge scrolling below, which is added to the keys' stick.
    fKeys({}, {});

    // 25 / 50 x 10 and 100 / 100 x 10 at the default sensitivity 0.5.
    const Ekr::u32 turrets = 2;
    fMouse(25, 0, 0);
    EXPECT_FLOAT_EQ(controller->fAimStick(turrets).x, 5.0f);
    fMouse(125, 0, 0);
    EXPECT_FLOAT_EQ(controller->fAimStick(turrets).x, 10.0f);
    // A motion of 10 divided by 50 at gain 10 is 2, negative because mouse y grows downwards.
    fMouse(125, 10, 0);
    EXPECT_FLOAT_EQ(controller->fAimStick(turrets).y, -2.0f) << "moving the mouse down pulls the stick down";
    // A bindings file's "nan" or 3.3e34 is no sensitivity: the gain stays the default's.
    Ekr::s16 x = 125;
    for (const char* refused : {"nan", "3.3e34"})
    {
        ASSERT_TRUE(controller->fLoadFromXmlText(
            std::string("<EkrKeyBindings><MouseSettings><i><ControlProfile>ProfileTurrets</ControlProfile>"
                        "<Sensitivity>") +
            refused + "</Sensitivity></i></MouseSettings></EkrKeyBindings>"));
        // Another step of 25 for each refused value: the same 5.0 as before proves that the
        // sensitivity is still 0.5.
        x = static_cast<Ekr::s16>(x + 25);
        fMouse(x, 10, 0);
        EXPECT_FLOAT_EQ(controller->fAimStick(turrets).x, 5.0f) << refused;
    }

    // The camera's edge bands are 5% of the width, 96 pixels on a 1920-pixel screen.
    tGameController::fSetScreenSize(1920, 1080);
    struct tEdge
    {
        Ekr::s16 mX, mY;
        Ekr::f32 mStickX, mStickY;
    };
    // Pixel pairs on either side of a band: x = 96 is in the left one and 97 is not; y = 984,
    // which is 1080 - 96, is in the bottom one and 983 is not. The right band begins at 1824.
    // Cursors in line with the centre give pure directions.
    const tEdge edges[] = {
        {96, 540, -1.0f, 0.0f}, {97, 540, 0.0f, 0.0f},   {960, 96, 0.0f, 1.0f}, {960, 984, 0.0f, -1.0f},
        {960, 983, 0.0f, 0.0f}, {1824, 540, 1.0f, 0.0f}, {0, 540, 0.0f, 0.0f},
    };
    for (const tEdge& edge : edges)
    {
        // Pushed twice so the mouse stands still: scrolling depends on where the cursor is, not on
        // its motion.
        fMouse(edge.mX, edge.mY, 0);
        fMouse(edge.mX, edge.mY, 0);
        const Ekr::Math::tVec2f stick = controller->fMoveStick(1);
        EXPECT_NEAR(stick.x, edge.mStickX, 1e-5f) << edge.mX << "," << edge.mY;
        EXPECT_NEAR(stick.y, edge.mStickY, 1e-5f) << edge.mX << "," << edge.mY;
        EXPECT_EQ(controller->fMoveStick(0), Ekr::Math::tVec2f(0.0f, 0.0f)) << "only the camera scrolls";
    }

    // The camera's aim y is this frame's wheel movement: a notch turns it once, not every frame
    // after (the running total stays where the notch left it).
    Ekr::tMouseState wheel = mMouse->fNewestState();
    // The copied state's motion is cleared, which leaves the wheel as the only thing that can move
    // the aim stick.
    wheel.mDeltaX = 0;
    wheel.mDeltaY = 0;
    wheel.mWheel = 120;
    wheel.mWheelDelta = 120;
    mMouse->fPushState(wheel);
    // The wheel delta arrives unscaled, 120 rather than a stick value cut to the profile's gain.
    EXPECT_FLOAT_EQ(controller->fAimStick(1).y, 120.0f);
    EXPECT_FLOAT_EQ(controller->fAimStickMagnitude(1), 120.0f);
    // The total in mWheel stays at 120 while the delta returns to 0, so reading the total by
    // mistake would fail here.
    wheel.mWheelDelta = 0;
    mMouse->fPushState(wheel);
    EXPECT_FLOAT_EQ(controller->fAimStick(1).y, 0.0f);
    EXPECT_FLOAT_EQ(controller->fAimStickMagnitude(1), 0.0f);

    // 1280 / 1920 x 1920 = 1280 and 720 / 1080 x 540 = 360: a 16:9 screen has no bars.
    fMouse(1920, 540, 0);
    EXPECT_EQ(controller->fUIMousePos(), Ekr::Math::tVec2f(1280.0f, 360.0f));
    tGameController::fSetScreenSize(1920, 1200);
    // On 1920 x 1200 the 16:9 area begins 60 pixels down, so the cursor at y = 60 is at the top of
    // the UI.
    fMouse(0, 60, 0);
    EXPECT_EQ(controller->fUIMousePos(), Ekr::Math::tVec2f(0.0f, 0.0f));
    // Puts the static size back to unknown for other tests, and shows that a zero size gives the
    // origin instead of a division by zero.
    tGameController::fSetScreenSize(0, 0);
    EXPECT_EQ(controller->fUIMousePos(), Ekr::Math::tVec2f(0.0f, 0.0f));
}

// Mouse motion starts and ends the aim actions: AIM_MINMAG ends only after a motion with both
// components non-zero.
TEST_F(tGameControllerTest, MouseMotionRaisesTheAimActions)
{
    const tGameControllerPtr controller = fPlayerController();
    controller->fSetMode(tGameController::cModeKeyboardMouse);
    const Ekr::u32 aimMinMag = 51, aimRight = 54, aimLeft = 53;
    fMouse(0, 0, 0);
    // A still mouse followed by 3 pixels to the right starts both the direction and the general
    // aim action.
    fMouse(3, 0, 0);
    EXPECT_TRUE(controller->fButtonDown(0, aimRight));
    EXPECT_TRUE(controller->fButtonDown(0, aimMinMag));
    EXPECT_FALSE(controller->fButtonDown(0, aimLeft));
    EXPECT_FALSE(controller->fButtonDown(1, aimRight)) << "the camera takes only the starts";
    EXPECT_TRUE(controller->fButtonDown(1, aimMinMag));
    // The same position again means no motion, so the frame ends the move to the right. The motion
    // before had no y component, so cAimMinMag does not end.
    fMouse(3, 0, 0);
    EXPECT_TRUE(controller->fButtonUp(0, aimRight));
    EXPECT_FALSE(controller->fButtonUp(0, aimMinMag));
    EXPECT_FALSE(controller->fButtonUp(1, aimRight));
    // This time the motion is (3, 2), with both components non-zero, and the stop after it ends
    // both actions.
    fMouse(6, 2, 0);
    fMouse(6, 2, 0);
    EXPECT_TRUE(controller->fButtonUp(0, aimRight));
    EXPECT_TRUE(controller->fButtonUp(0, aimMinMag));
    // The mouse states are the same as in the check just passed; only the mode has changed.
    controller->fSetMode(tGameController::cModeGamepad);
    EXPECT_FALSE(controller->fButtonUp(0, aimMinMag)) << "no emulation in gamepad mode";
}

// Southpaw swaps the sticks but not the menu's; two inversions cancel.
TEST_F(tGameControllerTest, SouthpawAndInversionShapeTheSticks)
{
    const tGameControllerPtr controller = fPlayerController();
    const Ekr::u32 vehicles = 4;
    Ekr::tGamepadState state;
    state.mLeftStick = Ekr::Math::tVec2f(0.5f, 0.0f);
    state.mRightStick = Ekr::Math::tVec2f(0.0f, 0.25f);
    mGamepad->fPushState(state);
    // Pushed twice so that the previous and the newest state carry the same sticks.
    mGamepad->fPushState(state);
    EXPECT_EQ(controller->fMoveStick(vehicles), state.mLeftStick);
    EXPECT_EQ(controller->fAimStick(vehicles), state.mRightStick);
    fSetting(tUserProfile::SETTINGS_VEHICLESSOUTHPAW, true);
    EXPECT_EQ(controller->fMoveStick(vehicles), state.mRightStick);
    EXPECT_EQ(controller->fAimStick(vehicles), state.mLeftStick);
    // Menu navigation stays on the left stick whatever the profiles' southpaw settings are.
    EXPECT_EQ(controller->fMenuStick(), state.mLeftStick);
    EXPECT_EQ(controller->fMoveStick(0), state.mLeftStick) << "another profile's setting";
    // Southpaw is still on, so inversion acts on the left stick, which now aims. Its y is 0, and
    // -0.0 compares equal to 0.0: only x shows which stick was read.
    fSetting(tUserProfile::SETTINGS_VEHICLESINVERSION, true);
    EXPECT_EQ(controller->fAimStick(vehicles), Ekr::Math::tVec2f(0.5f, -0.0f));

    controller->fSetMode(tGameController::cModeKeyboardMouse);
    const Ekr::u32 planes = 3;
    // 10 pixels down at gain 10 and divisor 50 give -2. The checks below reuse this one motion and
    // change only the settings, so just the sign may differ.
    fMouse(0, 10, 0);
    EXPECT_FLOAT_EQ(controller->fAimStick(planes).y, -2.0f);
    fSetting(tUserProfile::SETTINGS_PLANESINVERSION, true);
    EXPECT_FLOAT_EQ(controller->fAimStick(planes).y, 2.0f);
    controller->fSetMouseInverted(planes, true);
    EXPECT_FLOAT_EQ(controller->fAimStick(planes).y, -2.0f) << "the two inversions cancel";
    fSetting(tUserProfile::SETTINGS_PLANESINVERSION, false);
    EXPECT_FLOAT_EQ(controller->fAimStick(planes).y, 2.0f);
    // It has a user and the right mode but no user profile, without which the aim stick is not
    // read at all.
    tGameController bare(&mUser, tGameController::cModeKeyboardMouse);
    EXPECT_EQ(bare.fAimStick(planes), Ekr::Math::tVec2f(0.0f, 0.0f)) << "no user profile";
}

// The accessors the script and the UI read beside the controller: the profile's inversion per
// control profile and the user's current filter level.
TEST_F(tGameControllerTest, InversionAndFilterLevelAccessors)
{
    for (Ekr::u32 bit = 0; bit < 16; ++bit)
    {
        // Every setting from 0 to 15 is written, leaving just 2 and 13 on, so a true below can
        // only come from one of those two.
        fSetting(static_cast<tUserProfile::eSetting>(bit), bit == 13 || bit == 2);
    }
    // The UI profile reads setting 16, beyond the ones written by the loop.
    EXPECT_FALSE(tGameController::fInversion(mProfile, 6)) << "the UI profile's setting is never set";
    EXPECT_TRUE(tGameController::fInversion(mProfile, 7)) << "an unknown profile reads setting 13";
    EXPECT_TRUE(tGameController::fInversion(mProfile, 2));
    EXPECT_FALSE(tGameController::fInversion(mProfile, 0));

    EXPECT_EQ(mUser->fInputFilterLevel(), 0) << "the null base level";
    // Two nested levels: closing the inner one must bring back the outer level and not the base.
    const Ekr::s32 first = mUser->fIncInputFilterLevel();
    const Ekr::s32 second = mUser->fIncInputFilterLevel();
    mUser->fDecInputFilterLevel(second);
    EXPECT_EQ(mUser->fInputFilterLevel(), first);
    mUser->fDecInputFilterLevel(first);
}

// Pedals follow the triggers or the bound keys; a consumed press reads as neither held nor down
// for the rest of the frame.
TEST_F(tGameControllerTest, PedalsAndConsumedPresses)
{
    const tGameControllerPtr controller = fPlayerController();
    const Ekr::u32 vehicles = 4, accelerate = 29, decelerate = 30;
    Ekr::tGamepadState state;
    // Triggers run from 0 to 255 and pedals from 0 to 1: 51 / 255 = 0.2.
    state.mRightTrigger = 255;
    state.mLeftTrigger = 51;
    mGamepad->fPushState(state);
    EXPECT_FLOAT_EQ(controller->fAccelerateValue(vehicles), 1.0f);
    EXPECT_FLOAT_EQ(controller->fDecelerateValue(vehicles), 0.2f);
    // The same user and gamepad without a user profile: the trigger is fully pressed, yet the
    // pedal reads 0.
    EXPECT_FLOAT_EQ(tGameController(&mUser).fAccelerateValue(vehicles), 0.0f) << "no user profile";
    controller->fSetKeyboardBinding(vehicles, accelerate, 'W');
    controller->fSetKeyboardBinding(vehicles, decelerate, 'S');
    controller->fSetMode(tGameController::cModeKeyboardMouse);
    // A key has no travel, so a pressed pedal key counts as 1 and a released one as 0.
    fKeys({}, {'W'});
    EXPECT_FLOAT_EQ(controller->fAccelerateValue(vehicles), 1.0f);
    EXPECT_FLOAT_EQ(controller->fDecelerateValue(vehicles), 0.0f);

    controller->fSetMode(tGameController::cModeGamepad);
    controller->fSetGamepadBinding(cCharacters, cJump, Ekr::GAMEPAD_BUTTON_A);
    // A is bound to the action and B is not. Consuming the action must take away A alone.
    fPad(0, Ekr::GAMEPAD_BUTTON_A | Ekr::GAMEPAD_BUTTON_B);
    controller->fConsumeButtonDown(cCharacters, cJump);
    EXPECT_FALSE(controller->fButtonDown(cCharacters, cJump));
    EXPECT_FALSE(controller->fButtonHeld(cCharacters, cJump));
    EXPECT_NE(mGamepad->fButtonHeld(Ekr::GAMEPAD_BUTTON_B), 0u) << "only the binding is consumed";

    // With the keyboard the press of the bound key is hidden from every later reader of the
    // key this frame (another profile's action on it too); the key still reads as held, and
    // another key's press stays.
    controller->fSetMode(tGameController::cModeKeyboardMouse);
    const Ekr::u32 pause = 3, escape = 27;
    controller->fSetKeyboardBinding(cCharacters, pause, static_cast<Ekr::s32>(escape));
    // A second profile binds the same key, to show below that the press is consumed on the
    // keyboard itself and not per profile.
    controller->fSetKeyboardBinding(tGameController::cProfileUI, pause, static_cast<Ekr::s32>(escape));
    fKeys({}, {escape, 'W'});
    ASSERT_TRUE(controller->fButtonDown(tGameController::cProfileUI, pause));
    controller->fConsumeButtonDown(cCharacters, pause);
    EXPECT_FALSE(controller->fButtonDown(tGameController::cProfileUI, pause));
    EXPECT_TRUE(controller->fButtonHeld(tGameController::cProfileUI, pause));
    EXPECT_TRUE(mKeyboard->fButtonDown('W'));
    // The key is held without a new press. The consumed press must not come back as a late one.
    fKeys({escape}, {escape});
    EXPECT_FALSE(controller->fButtonDown(tGameController::cProfileUI, pause)) << "held on, no new press";
    // A new state with the key up before and down now is a fresh press; the consumption did not
    // outlast its frame.
    fKeys({}, {escape});
    EXPECT_TRUE(controller->fButtonDown(tGameController::cProfileUI, pause)) << "the next press counts";
}

// Each update takes the screen's size from the application and shows the cursor only while the
// game holds the user's input and no camera owns it; giving the cursor back puts the lock point
// where the cursor is. A gamepad player's cursor is left alone.
TEST_F(tGameControllerTest, UpdateFollowsTheScreenAndShowsTheCursor)
{
    tFakeGameControllerServices& hooks = mServices;
    hooks.mScreenSize = [](Ekr::s32& width, Ekr::s32& height)
    {
        // Reports a 16:9 screen. The size is passed on only because the hook returns true.
        width = 1920;
        height = 1080;
        return true;
    };
    tGameController controller(&mUser, tGameController::cModeKeyboardMouse);
    fMouse(1920, 540, 0);
    controller.fUpdate();
    EXPECT_EQ(controller.fUIMousePos(), Ekr::Math::tVec2f(1280.0f, 360.0f));
    // Writes no size and returns false, so fUpdate has to keep 1920 x 1080, and the cursor's UI
    // position stays the same.
    hooks.mScreenSize = [](Ekr::s32&, Ekr::s32&) { return false; };
    controller.fUpdate();
    EXPECT_EQ(controller.fUIMousePos(), Ekr::Math::tVec2f(1280.0f, 360.0f)) << "no screen: the size stays";
    // The static size is reset as soon as the size checks are done. With the hook still returning
    // false, the updates below leave it at zero.
    tGameController::fSetScreenSize(0, 0);

    // Taken before the first check of a shown cursor, for comparison once the cursor has been
    // hidden and shown again.
    const bool shownBefore = Platform::fCursorShowing();
    controller.fUpdate();
    EXPECT_TRUE(mMouse->fCursorShownByMe());
    // With a menu's level open, the game is no longer the one that holds the input, so the cursor
    // shown for the game is withdrawn.
    const Ekr::s32 menu = mUser->fIncInputFilterLevel();
    controller.fUpdate();
    EXPECT_FALSE(mMouse->fCursorShownByMe()) << "a menu holds the input";
    mUser->fDecInputFilterLevel(menu);
    // Warnings have an input level of their own, opened and closed by separate calls, and it must
    // hide the cursor just as a menu does.
    const Ekr::s32 warning = mUser->fIncWarningInputFilterLevel();
    controller.fUpdate();
    EXPECT_FALSE(mMouse->fCursorShownByMe()) << "a warning is open";
    mUser->fDecInputFilterLevel(warning);
    controller.fUpdate();
    EXPECT_TRUE(mMouse->fCursorShownByMe());
    EXPECT_EQ(Platform::fCursorShowing(), shownBefore) << "the display counter is back where it was";

    controller.fSetCursorHidden(true);
    controller.fUpdate();
    EXPECT_FALSE(mMouse->fCursorShownByMe()) << "a camera owns the cursor";
    // Moves the cursor while it is hidden, so that the lock point read below can only come from
    // the moment it is given back.
    fMouse(300, 200, 0);
    controller.fSetCursorHidden(false);
    Ekr::s16 x = 0, y = 0;
    // The lock point belongs to the mouse class and not to one mouse, so it is read without an
    // instance.
    Ekr::tMouse::fLockPosition(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    controller.fSetMode(tGameController::cModeGamepad);
    // The cursor was given back but not yet shown again by an update. In gamepad mode the update
    // leaves it that way; the next one in keyboard mode shows it.
    controller.fUpdate();
    EXPECT_FALSE(mMouse->fCursorShownByMe()) << "gamepad mode leaves the cursor as it was";
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    controller.fUpdate();
    EXPECT_TRUE(mMouse->fCursorShownByMe());
    // The lock point is static, so the test's 300, 200 must not stay behind.
    Ekr::tMouse::fSetLockPosition(-1, -1);
}

TEST(tGameControllerStatics, DefaultIsNullUntilLoaded)
{
    // Holds only while nothing has loaded the defaults, which is why the first fixture forgets
    // them after each test.
    EXPECT_EQ(&tGameController::fDefaultGameController(), &tGameController::fNullGameController());
    tGameController& defaults = tGameController::fLoadDefaultGameController();
    EXPECT_NE(&defaults, &tGameController::fNullGameController());
    // Loading also installs the result: later calls return the same object.
    EXPECT_EQ(&tGameController::fDefaultGameController(), &defaults);
    // Event codes are the action number plus 256, so the last action, 69, has 325.
    EXPECT_EQ(tGameController::fEventInputCode(0), 256);
    EXPECT_EQ(tGameController::fEventInputCode(69), 325);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
class tGameControllerScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base class has to set up first, because both exports below need its script machine.
        // The vector types are exported too, as the sticks come back as vectors.
        tScriptTestVm::SetUp();
        Ekr::Math::fExportScriptInterface(fVm());
        tGameController::fExportScriptInterface(fVm());
    }
};

// Either argument count reaches the same query; out-of-range arguments read unbound codes.
TEST_F(tGameControllerScript, ScriptsAskTheControllerForActionsAndBindings)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    Ekr::tRefCounterPtr<Ekr::tKeyboard> keyboard(new Ekr::tKeyboard);
    user->fBindKeyboard(keyboard.fGetRawPtr());
    Ekr::tKeyStates states = {};
    // The previous frame's keys stay at zero, so J is a new press: both held and down, but not up.
    states.mDown[int('J')] = 1;
    keyboard->fSetState(states);
    tGameController controller(&user, tGameController::cModeKeyboardMouse);
    // Script works on this local controller by pointer, so what it binds is seen by the later
    // queries on `ctl`.
    fVm().fRootTable().fBind("ctl", Ekr::fMakeScriptInstance(fSq(), &controller));

    // 74 is the code of J. The setter answers 1 or 0, and profile 7 is out of range.
    EXPECT_EQ(fEval<Ekr::s32>("ctl.SetKeyboardBinding(0, 35, 74)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.SetKeyboardBinding(7, 35, 74)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetKeyboardBinding(0, 35)"), 'J');
    // Leaving out the last argument must mean the base level 0, so both forms give the same
    // answer.
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonHeld(0, 35)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonHeld(0, 35, 0)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonDown(0, 35, 0)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonUp(0, 35)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetMode()"), fEval<Ekr::s32>("GAMECONTROLLER_MODE_KEYBOARDMOUSE"));
    // A negative index from script is treated like one that is too large: the unbound mouse code
    // 3.
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetMouseBinding(-1, 0)"), 3);
    EXPECT_EQ(fEval<Ekr::s32>("GameController.NullGameController().ButtonHeld(0, 35)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("GAMECONTROLLER_MODE_GAMEPAD"), 0);
}

// The sticks and the UI mouse reach script as vectors and flags, with or without the level.
TEST_F(tGameControllerScript, ScriptsReadTheSticksAndTheUIMouse)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    Ekr::tRefCounterPtr<Ekr::tKeyboard> keyboard(new Ekr::tKeyboard);
    Ekr::tRefCounterPtr<Ekr::tMouse> mouse(new Ekr::tMouse);
    user->fBindKeyboard(keyboard.fGetRawPtr());
    user->fBindMouse(mouse.fGetRawPtr());
    tUserProfile profile;
    tGameController controller(&user, &profile,
                               [](const void* owner) noexcept {
                                   return const_cast<tUserProfile*>(static_cast<const tUserProfile*>(owner));
                               });
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    const Ekr::u32 moveUp = 47, menuLeft = 7;
    controller.fSetKeyboardBinding(0, moveUp, 'W');
    // A is bound in the UI profile only, so it moves the menu stick and leaves the movement stick
    // of profile 0 pointing straight up.
    controller.fSetKeyboardBinding(tGameController::cProfileUI, menuLeft, 'A');
    Ekr::tKeyStates states = {};
    states.mDown[int('W')] = 1;
    states.mDown[int('A')] = 1;
    keyboard->fSetState(states);
    Ekr::tMouseState state;
    state.mX = 0;
    state.mY = 0;
    // This fixture has no helper for the mouse, so the two frames are pushed by hand and the
    // second carries its motion explicitly.
    mouse->fPushState(state);
    state.mX = 960;
    state.mY = 540;
    state.mDeltaX = 960;
    state.mDeltaY = 540;
    state.mFlags = Ekr::tMouseState::cLeft;
    mouse->fPushState(state);
    tGameController::fSetScreenSize(1920, 1080);
    fVm().fRootTable().fBind("ctl", Ekr::fMakeScriptInstance(fSq(), &controller));

    EXPECT_EQ(fEval<Ekr::f32>("ctl.MoveStick(0).y"), 1.0f);
    EXPECT_EQ(fEval<Ekr::f32>("ctl.MoveStick(0, 0).y"), 1.0f);
    // From here on a call without a level reads the closed base level and gets zero; the same call
    // with `menu` gets the input.
    const Ekr::s32 menu = user->fIncInputFilterLevel();
    EXPECT_EQ(fEval<Ekr::f32>("ctl.MoveStick(0).y"), 0.0f) << "the base level is closed";
    EXPECT_EQ(fEval<Ekr::f32>("ctl.MenuStick(" + std::to_string(menu) + ").x"), -1.0f);
    EXPECT_EQ(fEval<Ekr::f32>("ctl.MenuStick().x"), 0.0f);
    // 960 x 1280 / 1920 = 640, while the delta is raw mouse motion and stays 540.
    EXPECT_EQ(fEval<Ekr::f32>("ctl.UIMousePos(" + std::to_string(menu) + ").x"), 640.0f);
    EXPECT_EQ(fEval<Ekr::f32>("ctl.UIMouseDelta(" + std::to_string(menu) + ").y"), 540.0f);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.UIMouseHeld(0, " + std::to_string(menu) + ")"), 1);
    // The button has only just gone down. A click is counted on release, so it is held but not
    // clicked.
    EXPECT_EQ(fEval<Ekr::s32>("ctl.UIMouseClicked(0, " + std::to_string(menu) + ")"), 0);
    // A motion longer than the 50-pixel divisor is divided by its own length (1101.45), at the
    // gain 10.
    EXPECT_NEAR(fEval<Ekr::f32>("ctl.AimStick(0, " + std::to_string(menu) + ").x"), 8.7158f, 1e-3f);
    user->fDecInputFilterLevel(menu);
    // The static screen size goes back to zero for other tests.
    tGameController::fSetScreenSize(0, 0);
}

// The binding menu's texts: localisation ids made of the profile's and the action's names, and
// key names of the keyboard layout, the navigation block named as such.
TEST_F(tGameControllerScript, BindingMenuTextsAndNullInstance)
{
    EXPECT_EQ(tGameController::fLocStringId(0, 24), "KeyBinding_ProfileCharacters_GAME_CONTROLS__JUMP");
    EXPECT_EQ(tGameController::fLocStringId(6, 69), "KeyBinding_ProfileUI_GAME_CONTROLS_MENU_LAST_SUBPAGE");
    // Names out of range are empty while the prefix and both underscores remain, so the result is
    // still a well-formed id that matches no binding.
    EXPECT_EQ(tGameController::fLocStringId(7, 70), "KeyBinding__");
    // Built without a user: key names and bindings can be read with no devices at all.
    tGameController controller;
    const auto text = [&](Ekr::s32 key)
    {
        const Ekr::tLocalizedString& name = controller.fKeyboardButtonToAscii(key);
        return std::u16string(name.fView());
    };
    EXPECT_EQ(text(0), u"");
    // 38 is the arrow key and 104 the 8 of the number pad, which must not share a name although
    // both can mean up.
    EXPECT_EQ(text(38), u"Up");
    EXPECT_EQ(text(104), u"Num 8");
    EXPECT_EQ(text(33), u"Page Up");
    EXPECT_EQ(text(165), u"Right Alt");
    EXPECT_EQ(text(65), u"A");
    // A code below zero gives an empty name, just as 0 does for an unbound key.
    EXPECT_EQ(text(-5), u"");
    controller.fSetKeyboardBinding(0, 24, 32);
    EXPECT_EQ(std::u16string(controller.fGameControlsKeyboardBinding(0, 24).fView()), u"Space");
    // The action has a key but no mouse button, so the mouse text is empty.
    EXPECT_EQ(controller.fGameControlsMouseBinding(0, 24).fView(), std::u16string_view());

    fVm().fRootTable().fBind("ctl", Ekr::fMakeScriptInstance(fSq(), &controller));
    EXPECT_EQ(fEval<Ekr::s32>("ctl.CaptureNextKeyPress()"), 1);
    // Armed, but no update has run yet, so nothing can have been caught.
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetKeyPressCaptured()"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.IsCapturedKeyAMouseButton()"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.SaveKeyBindingsLocalAppData()"), 0) << "no settings folder";
    EXPECT_TRUE(fRun("ctl.KeyboardtButtonToAscii(38); ctl.GameControlsKeyboardBinding(0, 24);"));
    // An instance created by script has no controller behind it. The call must fail as a script
    // error with a message in the log, not crash.
    EXPECT_FALSE(fRun("GameController().ButtonHeld(0, 35);"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}
} // namespace
} // namespace Gav
