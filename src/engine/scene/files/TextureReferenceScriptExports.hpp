#pragma once

// The script class "TextureReference" of the namespace "Gfx" (script-made references belong
// to their instances) and the ADDRESS_MODE_ constants.

namespace Ekr
{
class tScriptVm;

void fExportTextureReference(tScriptVm& vm);
} // namespace Ekr
