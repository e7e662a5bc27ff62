#include "game/controls/tGameController.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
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
        ASSERT_TRUE(mUser->fBindGamepad(mGamepad.fGetRawPtr()));
        mKeyboard = new Ekr::tKeyboard;
        mUser->fBindKeyboard(mKeyboard.fGetRawPtr());
    }
    void TearDown() override { mUser->fBindGamepad(nullptr); }

    // The gamepad's previous and current buttons.
    void fPad(Ekr::u32 before, Ekr::u32 now)
    {
        Ekr::tGamepadState state;
        state.mButtons = before;
        mGamepad->fPushState(state);
        state.mButtons = now;
        mGamepad->fPushState(state);
    }
    void fKey(Ekr::u32 key, bool before, bool now)
    {
        Ekr::tKeyStates states = {};
        states.mDownBefore[key] = before ? 1 : 0;
        states.mDown[key] = now ? 1 : 0;
        mKeyboard->fSetState(states);
    }

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::tRefCounterPtr<Ekr::tGamepad> mGamepad;
    Ekr::tRefCounterPtr<Ekr::tKeyboard> mKeyboard;
};

TEST_F(tGameControllerTest, OutOfRangeReadsUnboundAndStoresNothing)
{
    tGameController controller(&mUser);
    EXPECT_EQ(controller.fGetMouseBinding(7, 0), 3);
    EXPECT_EQ(controller.fGetKeyboardBinding(0, 70), 0);
    EXPECT_EQ(controller.fGetGamepadBinding(0, 0), 0) << "fresh bindings are unbound";
    EXPECT_EQ(controller.fGetMouseBinding(0, 0), 3);
    EXPECT_TRUE(controller.fSetKeyboardBinding(6, 69, 32));
    EXPECT_EQ(controller.fGetKeyboardBinding(6, 69), 32);
    EXPECT_FALSE(controller.fSetKeyboardBinding(7, 0, 32));
    controller.fSetMouseBinding(0, 70, 1);
    EXPECT_EQ(controller.fGetMouseBinding(0, 70), 3);
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(7), 0.5f);
    controller.fSetMouseInverted(7, true);
    EXPECT_FALSE(controller.fGetMouseInverted(7));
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
    tGameController controller(&mUser);
    controller.fSetGamepadBinding(tGameController::cProfileUI, tGameController::cMenuUp,
                                  Ekr::GAMEPAD_BUTTON_DPAD_UP);
    const Ekr::u32 ui = tGameController::cProfileUI;
    const Ekr::u32 up = tGameController::cMenuUp;
    fPad(0, Ekr::GAMEPAD_BUTTON_LSTICK_UP);
    EXPECT_TRUE(controller.fButtonDown(ui, up));
    EXPECT_FALSE(controller.fButtonDown(cCharacters, up)) << "the stick counts in menus only";
    fPad(Ekr::GAMEPAD_BUTTON_LSTICK_UP, Ekr::GAMEPAD_BUTTON_LSTICK_UP | Ekr::GAMEPAD_BUTTON_DPAD_UP);
    EXPECT_FALSE(controller.fButtonDown(ui, up)) << "the stick was already held";
    EXPECT_TRUE(controller.fButtonHeld(ui, up));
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
    fKey('J', false, true);
    fPad(0, 0);
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "gamepad mode ignores the key";
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    EXPECT_TRUE(controller.fButtonDown(cCharacters, cJump));
    EXPECT_TRUE(controller.fButtonHeld(cCharacters, cJump));
    EXPECT_FALSE(controller.fButtonUp(cCharacters, cJump));
    const Ekr::s32 menu = mUser->fIncInputFilterLevel();
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "the base level is closed";
    EXPECT_TRUE(controller.fButtonDown(cCharacters, cJump, menu));
    mUser->fDecInputFilterLevel(menu);
    fPad(0, Ekr::GAMEPAD_BUTTON_A);
    fKey('J', true, false);
    EXPECT_TRUE(controller.fButtonUp(cCharacters, cJump));
    EXPECT_FALSE(controller.fButtonDown(cCharacters, cJump)) << "keyboard mode ignores the pad";

    Ekr::tRefCounterPtr<Ekr::tUser> none;
    tGameController userless(&none, tGameController::cModeKeyboardMouse);
    userless.fSetKeyboardBinding(cCharacters, cJump, 'J');
    fKey('J', false, true);
    EXPECT_FALSE(userless.fButtonDown(cCharacters, cJump));
    EXPECT_FALSE(tGameController::fNullGameController().fButtonHeld(cCharacters, cJump));
}

TEST(tGameControllerStatics, DefaultIsNullUntilLoaded)
{
    EXPECT_EQ(&tGameController::fDefaultGameController(), &tGameController::fNullGameController());
    tGameController& defaults = tGameController::fLoadDefaultGameController();
    EXPECT_NE(&defaults, &tGameController::fNullGameController());
    EXPECT_EQ(&tGameController::fDefaultGameController(), &defaults);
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
        tScriptTestVm::SetUp();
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
    states.mDown['J'] = 1;
    keyboard->fSetState(states);
    tGameController controller(&user, tGameController::cModeKeyboardMouse);
    fVm().fRootTable().fBind("ctl", Ekr::fMakeScriptInstance(fSq(), &controller));

    EXPECT_EQ(fEval<Ekr::s32>("ctl.SetKeyboardBinding(0, 35, 74)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.SetKeyboardBinding(7, 35, 74)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetKeyboardBinding(0, 35)"), 'J');
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonHeld(0, 35)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonHeld(0, 35, 0)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonDown(0, 35, 0)"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.ButtonUp(0, 35)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetMode()"), fEval<Ekr::s32>("GAMECONTROLLER_MODE_KEYBOARDMOUSE"));
    EXPECT_EQ(fEval<Ekr::s32>("ctl.GetMouseBinding(-1, 0)"), 3);
    EXPECT_EQ(fEval<Ekr::s32>("GameController.NullGameController().ButtonHeld(0, 35)"), 0);
    EXPECT_EQ(fEval<Ekr::s32>("GAMECONTROLLER_MODE_GAMEPAD"), 0);
}
} // namespace
} // namespace Gav
