/*
 * Gives scripts a TextureReference class whose SetAddressModes takes either one mode or three, and
 * puts the named mode values in the constant table. Both overloads end in the texture's own
 * fSetAddressModes.
 */
#include "engine/scene/files/TextureReferenceScriptExports.hpp"

#include "engine/scene/render/tTextureReference.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
using Gfx::tTextureReference;

void fTextureSetAddressMode(tTextureReference& texture, s32 mode)
{
    // Scripts hand over 32-bit integers while the texture takes bytes; the constants bound below,
    // 0 to 4, pass through the cast unchanged.
    texture.fSetAddressModes(static_cast<u8>(mode));
}

void fTextureSetAddressModes(tTextureReference& texture, s32 u, s32 v, s32 w)
{
    texture.fSetAddressModes(static_cast<u8>(u), static_cast<u8>(v), static_cast<u8>(w));
}
} // namespace

void fExportTextureReference(tScriptVm& vm)
{
    vm.fNamespace("Gfx").fBind("TextureReference",
                               tScriptClass<tTextureReference>(vm.fVm())
                                   .fOverload("SetAddressModes", &fTextureSetAddressMode, 1)
                                   .fOverload("SetAddressModes", &fTextureSetAddressModes, 3));
    vm.fConstTable()
        .fConst("ADDRESS_MODE_WRAP", 0)
        .fConst("ADDRESS_MODE_CLAMP", 1)
        .fConst("ADDRESS_MODE_MIRROR", 2)
        .fConst("ADDRESS_MODE_BORDER_WHITE", 3)
        .fConst("ADDRESS_MODE_BORDER_BLACK", 4);
}
} // namespace Ekr
