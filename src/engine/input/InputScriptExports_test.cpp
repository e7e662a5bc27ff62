/*
 * Runs small scripts against a test VM to check the names, values and calls that the input exports
 * provide. The fixture calls the export functions directly on its VM instead of going through the
 * rows that fSetInputScriptExporters fills. The tests cover constants, the shared null pad, a pad
 * with a pushed state, and an instance that has no device.
 */
#include "engine/input/InputScriptExports.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
class tInputScriptTest : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // Stick and position calls return a math vector whose x and y the scripts read, so the
        // math types are bound too.
        Math::fExportScriptInterface(fVm());
        tGamepad::fExportScriptInterface(fVm());
        tMouse::fExportScriptInterface(fVm());
        tKeyboard::fExportScriptConstants(fVm());
        fExportControlsStyleConstants(fVm());
        fExportControlTypeConstants(fVm());
    }
};

TEST_F(tInputScriptTest, Constants)
{
    // The expected values are written out as numbers, so a changed native enumerator shows up
    // here. NUMPADADD (107) is a different key from the one published as EQUALS (187).
    const struct
    {
        const char* mName;
        s32 mValue;
    } cases[] = {
        {"KEYBOARD_BUTTON_ENTER", 13},
        {"KEYBOARD_BUTTON_MINUS", 189},
        {"KEYBOARD_BUTTON_EQUALS", 187},
        {"KEYBOARD_BUTTON_NUMPADADD", 107},
        {"KEYBOARD_BUTTON_F15", 126},
        {"KEYBOARD_BUTTON_Z", 90},
        {"GAMEPAD_BUTTON_X", 16384},
        {"GAMEPAD_DIRECTION_DOWN", 4},
        {"MOUSE_BUTTON_RIGHT", 2},
        {"MOUSE_BUTTON_COUNT", 3},
        {"GAMEPAD_BUTTON_LTHUMB_MINMAG", 2097152},
        {"CONTROLS_STYLE_360_CONTROLLER", 0},
        {"CONTROLS_STYLE_KEYBOARD_MOUSE", 1},
        {"CONTROLS_STYLE_TOUCH", 2},
        {"CONTROLS_STYLE_COUNT", 3},
        {"CONTROL_TYPE_GAMEPAD", 0},
        {"CONTROL_TYPE_TOUCH", 1},
        {"CONTROL_TYPE_MOUSE", 2},
        {"CONTROL_TYPE_KEYBOARD", 3},
        {"CONTROL_TYPE_COUNT", 4},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fEval<s32>(c.mName), c.mValue) << c.mName;
    }
    // The renamed three have no constant under their key names.
    EXPECT_FALSE(fRun("local x = KEYBOARD_BUTTON_RETURN;"));
}

TEST_F(tInputScriptTest, NullGamepadAnswersZeros)
{
    EXPECT_EQ(fEval<s32>("Input.Gamepad.NullGamepad().ButtonHeld(0xFFFF)"), 0);
    EXPECT_EQ(fEval<s32>("Input.Gamepad.NullGamepad().ButtonDown(GAMEPAD_BUTTON_A)"), 0);
    EXPECT_EQ(fEval<s32>("Input.Gamepad.NullGamepad().Direction()"), 0);
    EXPECT_EQ(fEval<f32>("Input.Gamepad.NullGamepad().LeftStick().x"), 0.0f);
    // Works without hardware, because a pad creates its own rumble object in its constructor.
    EXPECT_TRUE(fRun("Input.Gamepad.NullGamepad().Buzz(1.0);"));
}

TEST_F(tInputScriptTest, CallsReachTheNativeDevices)
{
    tRefCounterPtr<tGamepad> pad = tGamepad::fCreateDefault();
    tGamepadState state;
    state.mButtons = GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_B;
    // The history was blank before this push, so B counts as newly pressed as well as held.
    pad->fPushState(state);
    fVm().fRootTable().fSetInstance("pad", pad.fGetRawPtr());
    // X is in the mask but not held, so only the bit of A comes back.
    EXPECT_EQ(fEval<s32>("pad.ButtonHeld(GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_X)"), GAMEPAD_BUTTON_A);
    EXPECT_EQ(fEval<s32>("pad.ButtonDown(GAMEPAD_BUTTON_B)"), 1);
    EXPECT_TRUE(fRun("pad.Buzz(0.5);"));
    EXPECT_TRUE(pad->fRumble().fBuzzActive());
    fVm().fRootTable().fSetInstance("mouse", &tMouse::fNull());
    EXPECT_EQ(fEval<f32>("mouse.Position().y"), -1.0f);
    // The cursor may already be hidden on the machine running the test, so the final check
    // compares with this starting value instead of a fixed one.
    const s32 hidden = fEval<s32>("mouse.CursorHidden()");
    EXPECT_TRUE(fRun("mouse.ShowCursor(0);"));
    EXPECT_EQ(fEval<s32>("Input.Mouse.CursorHidden()"), 1);
    EXPECT_TRUE(fRun("mouse.ShowCursor(1);"));
    EXPECT_EQ(fEval<s32>("mouse.CursorHidden()"), hidden);
}

TEST_F(tInputScriptTest, InstanceWithoutADeviceFails)
{
    // Calling the class creates a script object without a native pointer, and the binding reports
    // that instead of entering the wrapper.
    EXPECT_FALSE(fRun("Input.Gamepad().ButtonHeld(1);"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}
} // namespace
} // namespace Ekr
