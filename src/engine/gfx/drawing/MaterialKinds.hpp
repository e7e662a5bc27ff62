#pragma once

// The material kinds of meshes, terrains and particles. Each picks, for the pass being drawn,
// the vertex shader (list A, index A) and pixel shader (list B, index B) of its material file,
// and sets the textures and constants its shaders read:
//   tDefaultMaterial, tSolidColorMaterial, tParticleMaterial  (0, 0, 0, 1)
//   tFullBrightMaterial  (0, VS slot, 0, PS slot; 2 in passes 4 and 5), its colour map; text-like
//                        scissoring from the drawn object
//   tPhongMaterial       shadow passes 1 and 2 (2, VS | 4, 3, PS | 2 for casters of kind 1);
//                        passes 4 and 5 (4, VS, 5, PS); others (0, VS, 1, PS + 11 x lights);
//                        its four maps and material vector
// A batch drawn instanced by its own instance buffer (ground cover) takes the full-bright and
// Phong files' instanced vertex shader, which reads the world matrix from the instance stream.
//   tHeightFieldMaterial shadow passes (0, compressed, 0, 2); passes 4 and 5 (1, compressed,
//                        1, 2) with the terrain's sizes, atlas and maps; nothing otherwise
//   tShadeMaterial       a pass entry of its file by pass, and the shaders of that entry for a
//                        seven-byte feature key made from the draw (see tShadeKeyInputs)
// The choices are separate functions so that they can be checked without a device.

#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"
#include "engine/gfx/textures/tTerrainDamageLayer.hpp"

#include <vector>

namespace Ekr::Gfx
{
// A vertex shader (list, index) and a pixel shader (list, index).
struct tShaderPair
{
    u8 mVertexList = 0;
    u8 mVertexShader = 0;
    u8 mPixelList = 0;
    u8 mPixelShader = 0;
    bool operator==(const tShaderPair&) const noexcept = default;
};

class tDefaultMaterial : public tFileMaterial
{
public:
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
};
// Drawn like the default, inside the scissor rectangle of text that has one.
class tSolidColorMaterial : public tDefaultMaterial
{
public:
    // Position and colour.
    const tVertexFormat* fVertexFormat() const noexcept override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;
};
class tParticleMaterial : public tDefaultMaterial
{
public:
    // Position, colour and four texture coordinates.
    const tVertexFormat* fVertexFormat() const noexcept override;
};

class tFullBrightMaterial : public tFileMaterial
{
public:
    // Vertex shader 3 of list 0 draws instanced batches; pixel shader 4 tints ground cover's
    // instances by the cover's colour map.
    static constexpr u8 cInstancedVertexShader = 3;
    static constexpr u8 cGroundCoverPixelShader = 4;
    static tShaderPair fShaders(u32 passKind, u8 vertexSlot, u8 pixelSlot, bool instanced = false,
                                bool groundCover = false) noexcept;
    // Position, colour and texture coordinates.
    const tVertexFormat* fVertexFormat() const noexcept override;
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;

    tTextureReference mColorMap;
    u8 mShaderSlotVS = 0;
    u8 mShaderSlotPS = 1;
};

class tPhongMaterial : public tFileMaterial
{
public:
    struct tPassShaders
    {
        u8 mVS;
        u8 mPS;
    };
    // An instanced batch takes the instanced vertex shader of its list (in a point light's
    // halves the instanced paraboloid one); ground cover's instanced batches take the colour-map
    // pixel shaders of the colour and deferred passes.
    static tShaderPair fShaders(u32 passKind, u32 lightCount, bool casterOfKind1, tPassShaders lighting,
                                tPassShaders shadow, bool instanced = false, bool groundCover = false) noexcept;
    // The pixel shaders of lists 1 and 5 that tint ground cover by its colour map.
    static constexpr u8 cGroundCoverPixelShader = 78;
    static constexpr u8 cGroundCoverDeferredPixelShader = 12;
    // The vertex shader of list 2 that draws point lights' shadow halves.
    static constexpr u8 cParaboloidShadowVertexShader = 15;
    // The instanced vertex shaders of lists 0 and 4, and of list 2.
    static constexpr u8 cInstancedVertexShader = 13;
    static constexpr u8 cInstancedShadowVertexShader = 16;
    static constexpr u8 cInstancedParaboloidShadowVertexShader = 17;

    // The shadow depth epsilon of the colour passes: a two-sided (unculled) material takes the
    // engine's two-sided epsilon while that override is on, others the pass's.
    Math::tVec4f fShadowEpsilon(const tPassContext& pass) const noexcept;

    bool fIsLit() const noexcept override { return mLighting.mPS != 1 && mLighting.mPS != 2; }
    // It has shadow-map passes (lists 2 and 3): its opaque instances are shadow casters.
    bool fCastsShadows() const noexcept override { return true; }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    // The object's bone palette, when it has a skin.
    void fSetInstanceConstants(tMaterialConstantBlock& block, const tRenderRecord& instance) const override;
    // The diffuse and emissive colours its shaders read.
    bool fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept override;

    tPassShaders mLighting{12, 11};
    tPassShaders mShadow{10, 4};
    tTextureReference mDiffuseMap;
    tTextureReference mSpecColorMap;
    tTextureReference mEmissiveMap;
    tTextureReference mNormalMap;
    // Bump depth, specular size, opacity, back-face flip.
    Math::tVec4f mSurface{1.0f, 0.0f, 1.0f, 1.0f};
    Math::tVec4f mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::tVec4f mEmissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
};

class tHeightFieldMaterial : public tFileMaterial
{
public:
    static constexpr u32 cAtlasOffsets = 32;
    // Offset i is (i mod x, floor(i / x), 0, 0) for an atlas x tiles wide.
    static void fAtlasUvOffsets(u32 atlasX, Math::tVec4f (&offsets)[cAtlasOffsets]) noexcept;

    // How one terrain material blends and pulls.
    struct tTerrainMaterial
    {
        f32 mAngleTop = 0.0f;
        f32 mAngleBottom = 0.0f;
        f32 mTileFactor = 0.0f;
        f32 mIndirection = 0.0f;
        f32 mBlendSlope = 0.0f;
        f32 mPullFactor = 0.0f;
        f32 mPullResponse = 0.0f;
        u32 mOrder = 0;
    };

    // (world x, world y, the widest of the diffuse, normal and blend rectangles, ids width).
    Math::tVec4f fWorldAndTextureDims() const noexcept;
    // Per terrain material (tile factor, slope + 1, 1 / slope, pull factor) and (indirection,
    // pull response, 0, 0).
    static Math::tVec4f fMaterialProps(const tTerrainMaterial& material) noexcept;
    static Math::tVec4f fMaterialProps2(const tTerrainMaterial& material) noexcept;

    // The pair of a shadow pass (list 0): the plain or compressed vertex shader, or in a point
    // light's pass the one drawing the light's paraboloid halves; pixel shader 2.
    static tShaderPair fShadowShaders(u32 passKind, bool compressed) noexcept;
    // The vertex shader of list 0 that draws point lights' shadow halves.
    static constexpr u8 cParaboloidShadowVertexShader = 3;

    bool fIsLit() const noexcept override { return true; }
    bool fHasDepthPrepass() const noexcept override { return true; }
    // Its shadow passes (list 0) draw the terrain into shadow maps.
    bool fCastsShadows() const noexcept override { return true; }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;

    bool mUseCompressedVerts = false;
    Math::tVec2f mAtlasCount{1.0f, 1.0f};
    tTextureReference mMaskMap;
    tTextureReference mMtlIdsMap;
    tTextureReference mMtlUVMap;
    tTextureReference mMtlColorMap;
    tTextureReference mDiffuseMap;
    tTextureReference mNormalMap;
    tTextureReference mBlendMap;
    // The terrain's damage layer, whose texture is "gMtlDamageMap"; set by the terrain, none
    // until then.
    tTerrainDamageLayerPtr mDamageTexture;
    u32 mDamageLayerIndex = 0;
    Math::tVec2f mWorldSpaceDims{256.0f, 256.0f};
    Math::tVec2f mIDsRectDims{512.0f, 512.0f};
    Math::tVec2f mSubDiffuseRectDims{512.0f, 512.0f};
    Math::tVec2f mSubNormalRectDims{512.0f, 512.0f};
    Math::tVec2f mSubBlendRectDims{512.0f, 512.0f};
    std::vector<tTerrainMaterial> mMaterialProps;
};
// What the feature key of a shade material reads of the draw.
struct tShadeKeyInputs
{
    // The batch is drawn instanced (by its sort byte or as a run from the ring).
    bool mInstanced = false;
    bool mSoftwareSkinning = false;
    bool mShadowCasterOfKind1 = false;
    u32 mLightCount = 0;
    // The pass has a shadow map.
    bool mShadowMap = false;
    // Sort-byte bits 0x02 (receives shadows) and 0x20 of the batch.
    u32 mSortByte = 0;
};

// A material whose file picks its shaders by features: the file's pass entry by the pass
// being drawn, then the shaders of that entry for a key of seven feature bytes.
class tShadeMaterial : public tFileMaterial
{
public:
    static constexpr u32 cKeySize = 7;

    // The pass entry: pass 0 gives 1 with a depth pre-pass target, else 0; 1 and 2 (shadow
    // maps) give 3, or 4 for a blending material; 3 gives 4; 4 and 5 give 2; others 5.
    static u32 fPassEntry(u32 passKind, bool depthPrepassTarget, bool blends) noexcept;
    // Starts from the first seven base values; then byte 0 = 1, 1 = instanced, 2 = not
    // software-skinned, 3 = shadow caster of kind 1, 4 = min(lights, 6), 5 = shadows received
    // (when enabled, asked by the batch and the pass has a map), 6 = sort bit 0x20.
    static void fFeatureKey(const std::vector<u8>& base, const tShadeKeyInputs& inputs,
                            u8 (&key)[cKeySize]) noexcept;

    const tVertexFormat* fVertexFormat() const noexcept override { return &mVertexFormat; }
    // The pair of a shadow pass (list 0): the plain or compressed vertex shader, or in a point
    // light's pass the one drawing the light's paraboloid halves; pixel shader 2.
    static tShaderPair fShadowShaders(u32 passKind, bool compressed) noexcept;
    // The vertex shader of list 0 that draws point lights' shadow halves.
    static constexpr u8 cParaboloidShadowVertexShader = 3;

    bool fIsLit() const noexcept override { return true; }
    bool fHasDepthPrepass() const noexcept override { return true; }
    // Its shadow passes (list 0) draw the terrain into shadow maps.
    bool fCastsShadows() const noexcept override { return true; }
    // Not with per-object constants, nor when the file's third feature is set.
    bool fSupportsInstancing() const noexcept override
    {
        return mValues.mUseDynamicConstants == 0 && (mBaseFeatures.size() < 3 || mBaseFeatures[2] == 0);
    }
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;

    tVertexFormat mVertexFormat;
    std::vector<u8> mBaseFeatures;
};
} // namespace Ekr::Gfx
