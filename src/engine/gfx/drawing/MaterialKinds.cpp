/*
 * Chooses the shaders of each material kind for a pass and batch, binds them and then sets the
 * material's constants and textures. The choice is made in functions that compute a shader pair,
 * pass entry or feature key, and the fApplyForBatch methods gather their arguments from the pass
 * and batch. Constants are set only after a successful bind, so a failed one leaves them alone.
 * tShadeMaterial instead hands its entry and key to fApplyPassEntry. Pass kinds 1 and 2 count as
 * shadow passes, 4 and 5 as deferred ones.
 */
#include "engine/gfx/drawing/MaterialKinds.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gShadeShadows("Lod_ShadeShadows", true);
tDevVarBool gTwoSidedOverride("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedOverride", true);
// The four variables below are bound to these components, with 0 as their lower limit;
// fShadowEpsilon reads them together as one vector.
f32 gTwoSidedEpsilon[4] = {0.001f, 0.001f, 0.001f, 0.001f};
tDevVarFloatRef gTwoSidedX("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedX", &gTwoSidedEpsilon[0], 0.0f,
                           std::numeric_limits<f32>::max(), 3);
tDevVarFloatRef gTwoSidedY("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedY", &gTwoSidedEpsilon[1], 0.0f,
                           std::numeric_limits<f32>::max(), 3);
tDevVarFloatRef gTwoSidedZ("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedZ", &gTwoSidedEpsilon[2], 0.0f,
                           std::numeric_limits<f32>::max(), 3);
tDevVarFloatRef gTwoSidedW("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedW", &gTwoSidedEpsilon[3], 0.0f,
                           std::numeric_limits<f32>::max(), 3);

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
    // Vertex shader 0 and pixel shader 1, both of list 0, whatever the pass kind; no constants
    // follow, so the result is dropped.
    fBindPair(*this, {0, 0, 0, 1}, device, pass, batch);
}

tShaderPair tFullBrightMaterial::fShaders(u32 passKind, u8 vertexSlot, u8 pixelSlot, bool instanced,
                                          bool groundCover) noexcept
{
    // Ground cover comes first but counts only when instanced; next, deferred passes take pixel
    // shader 2; otherwise the material's slot stands. In pass kind 4 an instanced ground-cover
    // batch thus gets the ground-cover shader, and a plain one gets 2.
    const u8 pixel = instanced && groundCover      ? cGroundCoverPixelShader
                     : fDeferredPass(passKind) ? u8(2)
                                               : pixelSlot;
    return {0, instanced ? cInstancedVertexShader : vertexSlot, 0, pixel};
}

void tFullBrightMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    if (fBindPair(*this,
                  fShaders(pass.mPassKind, mShaderSlotVS, mShaderSlotPS, fBatchDrawnInstanced(batch, device),
                           (batch.fDesc().fSortByte() & tRenderBatchDesc::cSortGroundCover) != 0),
                  device, pass, batch))
    {
        static const tShaderConstant& colourMap = fShaderGlobalNamed("gColorMap");
        fConstantsForThread()->fSetSamplerState(colourMap, mColorMap);
    }
}

void tFullBrightMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                        const tRenderRecord& instance)
{
    fApplyScissored(device, pass, batch, instance);
}

const tVertexFormat* tSolidColorMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPositionColor();
}

const tVertexFormat* tParticleMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fParticle();
}

const tVertexFormat* tFullBrightMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPositionColorTexCoord();
}

void tSolidColorMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                        const tRenderRecord& instance)
{
    fApplyScissored(device, pass, batch, instance);
}

// Picks the shader lists by pass: 2 and 3 for shadows, 4 and 5 for deferred, 0 and 1 for the rest.
// Instanced drawing replaces the material's vertex slot in each of them, and ground cover changes
// the pixel shader only outside shadows and only when instanced.
tShaderPair tPhongMaterial::fShaders(u32 passKind, u32 lightCount, bool casterOfKind1, tPassShaders lighting,
                                     tPassShaders shadow, bool instanced, bool groundCover) noexcept
{
    if (fShadowPass(passKind))
    {
        // Point lights' halves are drawn through the paraboloid mapping.
        const u8 a = passKind == cPassPointShadow
                         ? (instanced ? cInstancedParaboloidShadowVertexShader : cParaboloidShadowVertexShader)
                     : instanced ? cInstancedShadowVertexShader
                     : casterOfKind1              ? u8(shadow.mVS | 4)
                                                  : shadow.mVS;
        // The caster bit goes into the pixel slot even when the vertex choice above was paraboloid
        // or instanced. Vertex slot 1 becomes 1 | 4 = 5 and pixel slot 1 becomes 1 | 2 = 3.
        const u8 b = casterOfKind1 ? u8(shadow.mPS | 2) : shadow.mPS;
        return {2, a, 3, b};
    }
    const u8 vertex = instanced ? cInstancedVertexShader : lighting.mVS;
    const bool cover = instanced && groundCover;
    if (fDeferredPass(passKind))
    {
        return {4, vertex, 5, cover ? cGroundCoverDeferredPixelShader : lighting.mPS};
    }
    // Pixel shaders lie in groups of 11, one group per light count: slot 3 with two lights is 3 +
    // 22 = 25. The sum is cut to eight bits, so it must stay below 256.
    return {0, vertex, 1, cover ? cGroundCoverPixelShader : static_cast<u8>(lighting.mPS + 11 * lightCount)};
}

void tPhongMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    const tShaderPair pair = fShaders(pass.mPassKind, pass.mLightCount, false, mLighting, mShadow,
                                      fBatchDrawnInstanced(batch, device),
                                      (batch.fDesc().fSortByte() & tRenderBatchDesc::cSortGroundCover) != 0);
    if (!fBindPair(*this, pair, device, pass, batch))
    {
        return;
    }
    tMaterialConstantBlock& block = *fConstantsForThread();
    static const tShaderConstant& diffuse = fShaderGlobalNamed("gDiffuseMap");
    if (fShadowPass(pass.mPassKind))
    {
        // Alpha-tested shadows read the diffuse map.
        if ((mShadow.mPS & 1) != 0)
        {
            block.fSetSamplerState(diffuse, mDiffuseMap);
        }
        return;
    }
    static const tShaderConstant& specular = fShaderGlobalNamed("gSpecColorMap");
    static const tShaderConstant& emissive = fShaderGlobalNamed("gEmissiveMap");
    static const tShaderConstant& normal = fShaderGlobalNamed("gNormalMap");
    static const tShaderConstant& surface = fShaderGlobalNamed("gBumpDepth_SpecSize_Opacity_BackFaceFlip");
    block.fSetSamplerState(diffuse, mDiffuseMap);
    block.fSetSamplerState(specular, mSpecColorMap);
    block.fSetSamplerState(emissive, mEmissiveMap);
    block.fSetSamplerState(normal, mNormalMap);
    block.fSetVector4(surface, mSurface);
    static const tShaderConstant& epsilon = fShaderGlobalNamed("gShadowMapEpsilon");
    block.fSetVector4(epsilon, fShadowEpsilon(pass));
}

// A material drawn without culling takes the two-sided values while the override is on; a culled
// one, or one with the override off, keeps the epsilon of the pass.
Math::tVec4f tPhongMaterial::fShadowEpsilon(const tPassContext& pass) const noexcept
{
    if ((mRenderState.mFlags & tRenderState::cNoCulling) != 0 && gTwoSidedOverride)
    {
        return Math::tVec4f(gTwoSidedX, gTwoSidedY, gTwoSidedZ, gTwoSidedW);
    }
    return pass.mShadowEpsilon;
}

// Answers only for the diffuse and emissive colours; for another id it returns false and leaves
// value untouched, so the caller must check the result before using it.
bool tPhongMaterial::fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept
{
    static const tShaderConstant& diffuse = fShaderGlobalNamed("gDiffuseColor");
    static const tShaderConstant& emissive = fShaderGlobalNamed("gEmissiveColor");
    if (globalId == diffuse.mLocalId || globalId == emissive.mLocalId)
    {
        value = globalId == diffuse.mLocalId ? mDiffuseColor : mEmissiveColor;
        return true;
    }
    return false;
}

void tPhongMaterial::fSetInstanceConstants(tMaterialConstantBlock& block, const tRenderRecord& instance) const
{
    u32 count = 0;
    const Math::tMat3f* palette =
        instance.mInstance != nullptr ? instance.mInstance->fSkinningPalette(count) : nullptr;
    // A record without an instance, or an instance without a palette, sets no bones here.
    if (palette != nullptr && count != 0)
    {
        static const tShaderConstant& bones = fShaderGlobalNamed("gSkinningPalette");
        block.fSetMatrix3x4Array(bones, palette, 0, count);
    }
}

// Gives the column and row of each tile in whole tiles, not fractions: with atlasX = 2 the entries
// run (0, 0), (1, 0), (0, 1), (1, 1). A width of 0 is taken as 1, since x divides below.
void tHeightFieldMaterial::fAtlasUvOffsets(u32 atlasX, Math::tVec4f (&offsets)[cAtlasOffsets]) noexcept
{
    const u32 x = atlasX == 0 ? 1 : atlasX;
    for (u32 i = 0; i < cAtlasOffsets; ++i)
    {
        offsets[i] = Math::tVec4f(f32(i % x), f32(i / x), 0.0f, 0.0f);
    }
}

// Compression matters only outside point-light shadows: there it picks vertex shader 1 over 0,
// while the paraboloid shader serves both kinds of vertices. The pixel shader is 2 throughout.
tShaderPair tHeightFieldMaterial::fShadowShaders(u32 passKind, bool compressed) noexcept
{
    const u8 vertex = passKind == cPassPointShadow ? cParaboloidShadowVertexShader
                      : compressed                 ? u8(1)
                                                   : u8(0);
    return {0, vertex, 0, 2};
}

void tHeightFieldMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass,
                                          const tRenderBatch& batch)
{
    const u8 compressed = mUseCompressedVerts ? 1 : 0;
    if (fShadowPass(pass.mPassKind))
    {
        fBindPair(*this, fShadowShaders(pass.mPassKind, mUseCompressedVerts), device, pass, batch);
        return;
    }
    // The pass kind is tested first, so a pass that is neither shadow nor deferred binds nothing
    // and sets no constants.
    if (!fDeferredPass(pass.mPassKind) || !fBindPair(*this, {1, compressed, 1, 2}, device, pass, batch))
    {
        return;
    }
    tMaterialConstantBlock& block = *fConstantsForThread();
    static const tShaderConstant& atlasCount = fShaderGlobalNamed("gAtlasCount");
    static const tShaderConstant& atlasOffsets = fShaderGlobalNamed("gTextureAtlasUvOffsets");
    block.fSetVector2(atlasCount, mAtlasCount);
    Math::tVec4f offsets[cAtlasOffsets];
    fAtlasUvOffsets(fTruncateSaturated<u32>(mAtlasCount.x), offsets);
    block.fSetVector4Array(atlasOffsets, offsets, 0, cAtlasOffsets);

    static const tShaderConstant& dims = fShaderGlobalNamed("gWorldSpaceDims_TexturePixelDims");
    static const tShaderConstant& damageIndex = fShaderGlobalNamed("gDamageMaterialIndex");
    static const tShaderConstant& props = fShaderGlobalNamed("gTerrainMaterialProps");
    static const tShaderConstant& props2 = fShaderGlobalNamed("gTerrainMaterialProps2");
    block.fSetVector4(dims, fWorldAndTextureDims());
    block.fSetVector4(damageIndex, Math::tVec4f(static_cast<f32>(mDamageLayerIndex), 0.0f, 0.0f, 0.0f));
    std::vector<Math::tVec4f> first, second;
    for (const tTerrainMaterial& material : mMaterialProps)
    {
        first.push_back(fMaterialProps(material));
        second.push_back(fMaterialProps2(material));
    }
    const u32 count = static_cast<u32>(mMaterialProps.size());
    block.fSetVector4Array(props, first.data(), 0, count);
    block.fSetVector4Array(props2, second.data(), 0, count);

    struct tMap
    {
        const char* mName;
        const tTextureReference* mTexture;
    };
    // Stands in when there is no damage layer, so that the table below holds a valid pointer for
    // gMtlDamageMap too.
    static const tTextureReference cNone;
    // The diffuse, normal and blend maps are listed under three names each, plain, 2DA and 3D; the
    // same texture is set under whichever of them the look-up below finds.
    const tMap maps[] = {{"gMaskMap", &mMaskMap},
                         {"gMtlIdsMap", &mMtlIdsMap},
                         {"gMtlUVMap", &mMtlUVMap},
                         {"gMtlColorMap", &mMtlColorMap},
                         {"gMtlDamageMap", mDamageTexture ? &mDamageTexture->fTexture() : &cNone},
                         {"gDiffuseMap", &mDiffuseMap},
                         {"gDiffuseMap2DA", &mDiffuseMap},
                         {"gDiffuseMap3D", &mDiffuseMap},
                         {"gNormalMap", &mNormalMap},
                         {"gNormalMap2DA", &mNormalMap},
                         {"gNormalMap3D", &mNormalMap},
                         {"gBlendMap", &mBlendMap},
                         {"gBlendMap2DA", &mBlendMap},
                         {"gBlendMap3D", &mBlendMap}};
    for (const tMap& map : maps)
    {
        if (const tShaderGlobalRow* global = fFindShaderGlobal(map.mName))
        {
            block.fSetSamplerState(fShaderGlobalConstant(*global), *map.mTexture);
        }
    }
}

Math::tVec4f tHeightFieldMaterial::fWorldAndTextureDims() const noexcept
{
    // Only the largest of the three widths is passed on: 512, 256 and 128 give 512.
    const f32 widest = std::max({mSubDiffuseRectDims.x, mSubNormalRectDims.x, mSubBlendRectDims.x});
    return Math::tVec4f(mWorldSpaceDims.x, mWorldSpaceDims.y, widest, mIDsRectDims.x);
}

Math::tVec4f tHeightFieldMaterial::fMaterialProps(const tTerrainMaterial& material) noexcept
{
    // The slope goes in as slope + 1 and 1 / slope, so 0.5 gives 1.5 and 2; it must not be 0,
    // which has no finite reciprocal.
    return Math::tVec4f(material.mTileFactor, material.mBlendSlope + 1.0f, 1.0f / material.mBlendSlope,
                        material.mPullFactor);
}

Math::tVec4f tHeightFieldMaterial::fMaterialProps2(const tTerrainMaterial& material) noexcept
{
    return Math::tVec4f(material.mIndirection, material.mPullResponse, 0.0f, 0.0f);
}
// Each flag counts in its own pass kinds: the pre-pass target only in kind 0 (entry 1 instead of
// 0), blending only in kinds 1 and 2 (entry 4 instead of 3). Blended shadows thus share entry 4
// with kind 3. A kind above 5 gets entry 5.
u32 tShadeMaterial::fPassEntry(u32 passKind, bool depthPrepassTarget, bool blends) noexcept
{
    switch (passKind)
    {
        case 0:
            return depthPrepassTarget ? 1 : 0;
        case 1:
        case 2:
            return blends ? 4 : 3;
        case 3:
            return 4;
        case 4:
        case 5:
            return 2;
        default:
            return 5;
    }
}

// Starts from the material's base features, padded with 0 or cut to cKeySize, then overwrites the
// first seven entries. Base values at 0 to 6 therefore have no effect; only those from 7 on reach
// the key.
void tShadeMaterial::fFeatureKey(const std::vector<u8>& base, const tShadeKeyInputs& inputs,
                                 u8 (&key)[cKeySize]) noexcept
{
    for (u32 i = 0; i < cKeySize; ++i)
    {
        key[i] = i < base.size() ? base[i] : 0;
    }
    key[0] = 1;
    key[1] = inputs.mInstanced ? 1 : 0;
    key[2] = inputs.mSoftwareSkinning ? 0 : 1;
    key[3] = inputs.mShadowCasterOfKind1 ? 1 : 0;
    // More lights than cMaxLights count as cMaxLights; the limit is applied before the value is
    // narrowed to a byte.
    key[4] = static_cast<u8>(std::min<u32>(inputs.mLightCount, tPassContext::cMaxLights));
    // The conditional covers the whole && chain, so all three must hold for a 1. With
    // gShadeShadows on and a shadow map, sort byte 0x22 sets this entry and the next, while 0x20
    // sets only the next.
    key[5] = gShadeShadows && (inputs.mSortByte & 0x02) != 0 && inputs.mShadowMap ? 1 : 0;
    key[6] = (inputs.mSortByte & 0x20) != 0 ? 1 : 0;
}

void tShadeMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    // mSoftwareSkinning and mShadowCasterOfKind1 are not set here, so the key takes them from the
    // defaults of tShadeKeyInputs.
    tShadeKeyInputs inputs;
    inputs.mInstanced = fBatchDrawnInstanced(batch, device);
    inputs.mLightCount = pass.mLightCount;
    inputs.mShadowMap = pass.mShadowMapResolution != 0;
    inputs.mSortByte = batch.fDesc().fSortByte();
    u8 key[cKeySize];
    fFeatureKey(mBaseFeatures, inputs, key);
    // No depth pre-pass target is made yet.
    const u32 entry = fPassEntry(pass.mPassKind, false, fIsTransparentOrBlending());
    fApplyPassEntry(entry, key, cKeySize, device, pass, batch);
}
} // namespace Ekr::Gfx
