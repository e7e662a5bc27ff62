#pragma once

// The functions of the script namespace "Gfx": the flat particle colour and the rim light of the
// scene's lighting settings, and the fog and shadow calls old level scripts still make, which do
// nothing.

namespace Ekr
{
class tScriptVm;

void fExportGfxFunctions(tScriptVm& vm);
// Hands fExportGfxFunctions to every script machine made from now on.
void fRegisterGfxScriptExporters() noexcept;
} // namespace Ekr
