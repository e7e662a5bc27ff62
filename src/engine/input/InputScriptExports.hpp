#pragma once

// The input devices' share of the engine's script registration.

namespace Ekr
{
class tScriptVm;

// The control styles and the kinds of input device, as scripts name them.
enum eControlsStyle : int
{
    cControlsStyle360Controller = 0,
    cControlsStyleKeyboardMouse = 1,
    cControlsStyleTouch = 2,
    cControlsStyleCount = 3,
};
enum eControlType : int
{
    cControlTypeGamepad = 0,
    cControlTypeTouch = 1,
    cControlTypeMouse = 2,
    cControlTypeKeyboard = 3,
    cControlTypeCount = 4,
};

// The constants CONTROLS_STYLE_* and CONTROL_TYPE_* in the VM's constant table.
void fExportControlsStyleConstants(tScriptVm& vm);
void fExportControlTypeConstants(tScriptVm& vm);

// Fills the VM's registration rows of the gamepad, the mouse and the keyboard, so that the
// classes "Input.Gamepad" and "Input.Mouse" and the input constants are bound with the rest.
void fSetInputScriptExporters() noexcept;
} // namespace Ekr
