#pragma once

// The input devices' share of the engine's script registration.

namespace Ekr
{
class tScriptVm;

// Fills the VM's registration rows of the gamepad, the mouse and the keyboard, so that the
// classes "Input.Gamepad" and "Input.Mouse" and the input constants are bound with the rest.
void fSetInputScriptExporters() noexcept;
} // namespace Ekr
