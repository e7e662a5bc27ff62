#pragma once

// What the scene's renderables read of a material: its pass flags (transparency, blending and
// the special kinds the render lists keep apart), its own flags, the texture it samples and the
// material file it takes its passes from. The glue of its material file asks it for the values
// it feeds shaders: the shading values by index, and the vectors and textures of the shader
// globals a material kind supplies (post-effect parameters, Phong colours, clear values, the
// font map); the base material supplies none.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
struct tShadeMaterialGlueValues;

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

    // The values of a shading material; null for other kinds.
    virtual const tShadeMaterialGlueValues* fGlueValues() const noexcept { return nullptr; }
    // The vector the material gives the shader global of the id; false when it gives none.
    virtual bool fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept
    {
        (void)globalId;
        (void)value;
        return false;
    }
    // The texture the material gives the shader global of the id; null when it gives none.
    virtual const tTextureReference* fGlobalTexture(u32 globalId) const noexcept
    {
        (void)globalId;
        return nullptr;
    }

    u32 mPassFlags = 0;
    u8 mBlendMode = cBlendNone;
    u32 mFlags = 0;
    tTextureReference mTexture;
    tResourcePtr mMaterialFile;
};
} // namespace Ekr::Gfx
