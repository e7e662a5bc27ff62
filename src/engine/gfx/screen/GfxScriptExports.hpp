#pragma once

// The functions of the script namespace "Gfx": the flat particle colour and the rim light of the
// scene's lighting settings, and the fog and shadow calls old level scripts still make, which do
// nothing; and the device's script class.

namespace Ekr
{
class tScriptVm;

void fExportGfxFunctions(tScriptVm& vm);
// The class "tDevicePlatformBase" with "SetPerVertexLighting" (value), which stores the value in
// the application's device (nothing without one): scripts hold no device, so it is called on
// the class.
void fExportDevicePlatformBase(tScriptVm& vm);
// Hands fExportGfxFunctions to every script machine made from now on.
void fRegisterGfxScriptExporters() noexcept;
} // namespace Ekr
