#include "engine/gfx/drawing/MaterialKinds.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
const tShaderConstant& fGlobal(const char* name)
{
    return fShaderGlobalConstant(*fFindShaderGlobal(name));
}

bool fBindPair(tFileMaterial& material, const tShaderPair& pair, tDevice& device, const tPassContext& pass,
               const tRenderBatch& batch)
{
    return material.fApplyShaders(pair.mVertexList, pair.mVertexShader, pair.mPixelList, pair.mPixelShader,
                                  device, pass, batch);
}

bool fShadowPass(u32 kind) noexcept
{
    return kind == 1 || kind == 2;
}

bool fDeferredPass(u32 kind) noexcept
{
    return kind == 4 || kind == 5;
}
} // namespace

void tDefaultMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    fBindPair(*this, {0, 0, 0, 1}, device, pass, batch);
}

tShaderPair tFullBrightMaterial::fShaders(u32 passKind, u8 vertexSlot, u8 pixelSlot) noexcept
{
    return {0, vertexSlot, 0, fDeferredPass(passKind) ? u8(2) : pixelSlot};
}

void tFullBrightMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    if (fBindPair(*this, fShaders(pass.mPassKind, mShaderSlotVS, mShaderSlotPS), device, pass, batch))
    {
        static const tShaderConstant& colourMap = fGlobal("gColorMap");
        fConstantsForThread()->fSetSamplerState(colourMap, mColorMap);
    }
}

void tFullBrightMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                        const tRenderRecord& instance)
{
    const tTextSettings* const settings =
        instance.mInstance != nullptr ? instance.mInstance->fTextSettings() : nullptr;
    const bool scissor = settings != nullptr && settings->mScissor;
    if (scissor)
    {
        const f32* r = settings->mScissorRect;
        const Math::tRect rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
        device.fSetScissorRect(&rect);
    }
    fApply(device, pass, batch, instance);
    if (scissor)
    {
        device.fSetScissorRect(nullptr);
    }
}

tShaderPair tPhongMaterial::fShaders(u32 passKind, u32 lightCount, bool casterOfKind1, tPassShaders lighting,
                                     tPassShaders shadow) noexcept
{
    if (fShadowPass(passKind))
    {
        const u8 a = casterOfKind1 ? u8(shadow.mVS | 4) : shadow.mVS;
        const u8 b = casterOfKind1 ? u8(shadow.mPS | 2) : shadow.mPS;
        return {2, a, 3, b};
    }
    if (fDeferredPass(passKind))
    {
        return {4, lighting.mVS, 5, lighting.mPS};
    }
    return {0, lighting.mVS, 1, static_cast<u8>(lighting.mPS + 11 * lightCount)};
}

void tPhongMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    const tShaderPair pair = fShaders(pass.mPassKind, pass.mLightCount, false, mLighting, mShadow);
    if (!fBindPair(*this, pair, device, pass, batch))
    {
        return;
    }
    tMaterialConstantBlock& block = *fConstantsForThread();
    static const tShaderConstant& diffuse = fGlobal("gDiffuseMap");
    if (fShadowPass(pass.mPassKind))
    {
        // Alpha-tested shadows read the diffuse map.
        if ((mShadow.mPS & 1) != 0)
        {
            block.fSetSamplerState(diffuse, mDiffuseMap);
        }
        return;
    }
    static const tShaderConstant& specular = fGlobal("gSpecColorMap");
    static const tShaderConstant& emissive = fGlobal("gEmissiveMap");
    static const tShaderConstant& normal = fGlobal("gNormalMap");
    static const tShaderConstant& surface = fGlobal("gBumpDepth_SpecSize_Opacity_BackFaceFlip");
    block.fSetSamplerState(diffuse, mDiffuseMap);
    block.fSetSamplerState(specular, mSpecColorMap);
    block.fSetSamplerState(emissive, mEmissiveMap);
    block.fSetSamplerState(normal, mNormalMap);
    block.fSetVector4(surface, mSurface);
}

void tHeightFieldMaterial::fAtlasUvOffsets(u32 atlasX, Math::tVec4f (&offsets)[cAtlasOffsets]) noexcept
{
    const u32 x = atlasX == 0 ? 1 : atlasX;
    for (u32 i = 0; i < cAtlasOffsets; ++i)
    {
        offsets[i] = Math::tVec4f(f32(i % x), f32(i / x), 0.0f, 0.0f);
    }
}

void tHeightFieldMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass,
                                          const tRenderBatch& batch)
{
    const u8 compressed = mUseCompressedVerts ? 1 : 0;
    if (fShadowPass(pass.mPassKind))
    {
        fBindPair(*this, {0, compressed, 0, 2}, device, pass, batch);
        return;
    }
    if (!fDeferredPass(pass.mPassKind) || !fBindPair(*this, {1, compressed, 1, 2}, device, pass, batch))
    {
        return;
    }
    tMaterialConstantBlock& block = *fConstantsForThread();
    static const tShaderConstant& atlasCount = fGlobal("gAtlasCount");
    static const tShaderConstant& atlasOffsets = fGlobal("gTextureAtlasUvOffsets");
    block.fSetVector2(atlasCount, mAtlasCount);
    Math::tVec4f offsets[cAtlasOffsets];
    fAtlasUvOffsets(static_cast<u32>(mAtlasCount.x), offsets);
    block.fSetVector4Array(atlasOffsets, offsets, 0, cAtlasOffsets);
}
} // namespace Ekr::Gfx
