#pragma once

// What the scene's renderables read of a material: its pass flags (transparency, blending and
// the special kinds the render lists keep apart), its own flags, the texture it samples and the
// material file it takes its passes from.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
class tMaterial : public tThreadSafeRefCounter
{
public:
    enum : u32
    {
        cPassBlend = 0x4,
        cPassTransparent = 0x8,
        cPassSpecialA = 0x800,
        cPassSpecialB = 0x2000,
    };
    // The blend mode that does not blend.
    static constexpr u8 cBlendNone = 0x10;

    bool fIsTransparentOrBlending() const noexcept
    {
        return (mPassFlags & cPassTransparent) != 0 ||
               ((mPassFlags & cPassBlend) != 0 && mBlendMode != cBlendNone);
    }
    bool fIsSpecialKind() const noexcept { return (mPassFlags & (cPassSpecialA | cPassSpecialB)) != 0; }
    void fSetMaterialFileResource(tResource* file) noexcept { mMaterialFile = file; }

    u32 mPassFlags = 0;
    u8 mBlendMode = cBlendNone;
    u32 mFlags = 0;
    tTextureReference mTexture;
    tResourcePtr mMaterialFile;
};
} // namespace Ekr::Gfx
