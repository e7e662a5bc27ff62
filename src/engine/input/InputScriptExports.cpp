/*
 * Exposes the gamepad, mouse and keyboard to scripts as bound classes and integer constants. Small
 * free functions adapt the native methods to signatures with plain s32 and f32 parameters, and the
 * export functions bind them under the Input namespace or write into the VM's constant table.
 * fSetInputScriptExporters hands those export functions to the VM class as callbacks, so they take
 * effect only when called with a VM.
 */
#include "engine/input/InputScriptExports.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "platform/window/Cursor.hpp"

#include <string>

namespace Ekr
{
namespace
{
Math::tVec2f fGamepadLeftStick(tGamepad& pad)
{
    // The argument is fixed at 0, so scripts cannot ask for another one.
    return pad.fLeftStick(0);
}
Math::tVec2f fGamepadRightStick(tGamepad& pad)
{
    return pad.fRightStick(0);
}
s32 fGamepadDirection(tGamepad& pad)
{
    return pad.fDirection();
}
s32 fGamepadButtonDown(tGamepad& pad, s32 mask)
{
    // Scripts receive 1 or 0 here, whereas ButtonHeld below passes on the matching bits
    // themselves.
    return pad.fButtonDown(static_cast<u32>(mask)) ? 1 : 0;
}
s32 fGamepadButtonUp(tGamepad& pad, s32 mask)
{
    return pad.fButtonUp(static_cast<u32>(mask)) ? 1 : 0;
}
s32 fGamepadButtonHeld(tGamepad& pad, s32 mask)
{
    // The result is a mask, not a flag: with A held, asking for A or X (4096 | 16384) returns
    // 4096.
    return static_cast<s32>(pad.fButtonHeld(static_cast<u32>(mask)));
}
void fGamepadBuzz(tGamepad& pad, f32 strength)
{
    pad.fRumble().fBuzz(strength);
}
tGamepad* fGamepadNull()
{
    // The address of the one shared pad, so scripts can call methods on it without a null check.
    return &tGamepad::fNull();
}

Math::tVec2f fMousePosition(tMouse& mouse)
{
    return mouse.fPosition();
}
// The system keeps a display counter; these two do not look at the mouse.
void fMouseShowCursor(s32 show)
{
    // Any non-zero script value means show.
    Platform::fShowCursor(show != 0);
}
s32 fMouseCursorHidden()
{
    return Platform::fCursorShowing() ? 0 : 1;
}
} // namespace

void tGamepad::fExportScriptInterface(tScriptVm& vm)
{
    // Scripts get no way to construct a native pad. Calling the class yields an instance with no
    // device behind it, and method calls on that instance fail.
    tScriptClass<tGamepad, tScriptNoConstructor<tGamepad>> binder(vm.fVm());
    binder.fFunc("LeftStick", &fGamepadLeftStick)
        .fFunc("RightStick", &fGamepadRightStick)
        .fFunc("Direction", &fGamepadDirection)
        .fFunc("ButtonDown", &fGamepadButtonDown)
        .fFunc("ButtonUp", &fGamepadButtonUp)
        .fFunc("ButtonHeld", &fGamepadButtonHeld)
        .fStaticFunc("NullGamepad", &fGamepadNull)
        .fFunc("Buzz", &fGamepadBuzz);
    vm.fNamespace("Input").fBind("Gamepad", binder);

    // These literals repeat the native values, so a change to a GAMEPAD_ enumerator has to be made
    // here too. Directions are consecutive numbers compared for equality, while buttons are single
    // bits that scripts may combine: GAMEPAD_BUTTON_A | GAMEPAD_BUTTON_B is 12288. The stick
    // direction bits from 0x400000 upwards are not in this table.
    const struct
    {
        const char* mName;
        s32 mValue;
    } constants[] = {
        {"GAMEPAD_DIRECTION_NONE", 0},
        {"GAMEPAD_DIRECTION_LEFT", 1},
        {"GAMEPAD_DIRECTION_RIGHT", 2},
        {"GAMEPAD_DIRECTION_UP", 3},
        {"GAMEPAD_DIRECTION_DOWN", 4},
        {"GAMEPAD_BUTTON_START", 16},
        {"GAMEPAD_BUTTON_SELECT", 32},
        {"GAMEPAD_BUTTON_A", 4096},
        {"GAMEPAD_BUTTON_B", 8192},
        {"GAMEPAD_BUTTON_X", 16384},
        {"GAMEPAD_BUTTON_Y", 32768},
        {"GAMEPAD_BUTTON_DPAD_RIGHT", 8},
        {"GAMEPAD_BUTTON_DPAD_UP", 1},
        {"GAMEPAD_BUTTON_DPAD_LEFT", 4},
        {"GAMEPAD_BUTTON_DPAD_DOWN", 2},
        {"GAMEPAD_BUTTON_LSHOULDER", 256},
        {"GAMEPAD_BUTTON_LTHUMB", 64},
        {"GAMEPAD_BUTTON_LTRIGGER", 131072},
        {"GAMEPAD_BUTTON_LTHUMB_MAXMAG", 524288},
        {"GAMEPAD_BUTTON_LTHUMB_MINMAG", 2097152},
        {"GAMEPAD_BUTTON_RSHOULDER", 512},
        {"GAMEPAD_BUTTON_RTHUMB", 128},
        {"GAMEPAD_BUTTON_RTRIGGER", 65536},
        {"GAMEPAD_BUTTON_RTHUMB_MAXMAG", 262144},
        {"GAMEPAD_BUTTON_RTHUMB_MINMAG", 1048576},
    };
    for (const auto& constant : constants)
    {
        vm.fConstTable().fSetInt(constant.mName, constant.mValue);
    }
}

void tMouse::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tMouse, tScriptNoConstructor<tMouse>> binder(vm.fVm());
    // ShowCursor and CursorHidden are static because their functions take no tMouse; Position
    // needs an instance.
    binder.fFunc("Position", &fMousePosition)
        .fStaticFunc("ShowCursor", &fMouseShowCursor)
        .fStaticFunc("CursorHidden", &fMouseCursorHidden);
    vm.fNamespace("Input").fBind("Mouse", binder);
    vm.fConstTable()
        .fSetInt("MOUSE_BUTTON_LEFT", MOUSE_BUTTON_LEFT)
        .fSetInt("MOUSE_BUTTON_MIDDLE", MOUSE_BUTTON_MIDDLE)
        .fSetInt("MOUSE_BUTTON_RIGHT", MOUSE_BUTTON_RIGHT)
        .fSetInt("MOUSE_BUTTON_COUNT", MOUSE_BUTTON_COUNT);
}

void tKeyboard::fExportScriptConstants(tScriptVm& vm)
{
    for (u32 i = 0; i < fKeyNameCount(); ++i)
    {
        const std::string_view name = fKeyNameAt(i).fView();
        std::string constant = "KEYBOARD_BUTTON_";
        // Three keys are published under another name, and the rest keep theirs: RETURN becomes
        // KEYBOARD_BUTTON_ENTER, and F15 becomes KEYBOARD_BUTTON_F15. The last operand is a
        // string_view, so the literals in the chain convert to that type too.
        constant += name == "SUBTRACT" ? "MINUS"
                    : name == "ADD"    ? "EQUALS"
                    : name == "RETURN" ? "ENTER"
                                       : name;
        // The string is rebuilt for each key, so its pointer is good only for the duration of this
        // call.
        vm.fConstTable().fSetInt(constant.c_str(), static_cast<s32>(fKeyCodeAt(i)));
    }
}

void fExportControlsStyleConstants(tScriptVm& vm)
{
    // The number after each name comes from the enum in the header, so scripts and native code
    // cannot drift apart in value.
    vm.fConstTable()
        .fSetInt("CONTROLS_STYLE_360_CONTROLLER", cControlsStyle360Controller)
        .fSetInt("CONTROLS_STYLE_KEYBOARD_MOUSE", cControlsStyleKeyboardMouse)
        .fSetInt("CONTROLS_STYLE_TOUCH", cControlsStyleTouch)
        .fSetInt("CONTROLS_STYLE_COUNT", cControlsStyleCount);
}

void fExportControlTypeConstants(tScriptVm& vm)
{
    vm.fConstTable()
        .fSetInt("CONTROL_TYPE_GAMEPAD", cControlTypeGamepad)
        .fSetInt("CONTROL_TYPE_TOUCH", cControlTypeTouch)
        .fSetInt("CONTROL_TYPE_MOUSE", cControlTypeMouse)
        .fSetInt("CONTROL_TYPE_KEYBOARD", cControlTypeKeyboard)
        .fSetInt("CONTROL_TYPE_COUNT", cControlTypeCount);
}

void fSetInputScriptExporters() noexcept
{
    // Only function addresses are passed on here; no VM is needed yet and no constant is written.
    // The keyboard's row exports constants alone, with no class.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportControlsStyle, &fExportControlsStyleConstants);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportControlType, &fExportControlTypeConstants);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportGamepad, &tGamepad::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportMouse, &tMouse::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportKeyboard, &tKeyboard::fExportScriptConstants);
}
} // namespace Ekr
