#include "engine/gfx/drawing/MaterialKinds.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/drawing/tFontMaterial.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
TEST(MaterialKinds, ShaderChoices)
{
    const tPhongMaterial::tPassShaders lighting{12, 11};
    const tPhongMaterial::tPassShaders shadow{10, 4};
    // Three lights in pass 0: pixel shader 11 + 3 x 11 of list 1.
    EXPECT_EQ(tPhongMaterial::fShaders(0, 3, false, lighting, shadow), (tShaderPair{0, 12, 1, 44}));
    EXPECT_EQ(tPhongMaterial::fShaders(4, 3, false, lighting, shadow), (tShaderPair{4, 12, 5, 11}));
    EXPECT_EQ(tPhongMaterial::fShaders(1, 3, false, lighting, shadow), (tShaderPair{2, 10, 3, 4}));
    EXPECT_EQ(tPhongMaterial::fShaders(1, 0, true, lighting, shadow), (tShaderPair{2, 14, 3, 6}));
    // A point light's halves: the paraboloid vertex shader whatever the caster.
    EXPECT_EQ(tPhongMaterial::fShaders(2, 0, true, lighting, shadow), (tShaderPair{2, 15, 3, 6}));
    EXPECT_EQ(tPhongMaterial::fShaders(2, 0, false, lighting, shadow), (tShaderPair{2, 15, 3, 4}));
    // Instanced batches: the instanced depth shader, and its paraboloid form in the halves.
    EXPECT_EQ(tPhongMaterial::fShaders(1, 0, false, lighting, shadow, true), (tShaderPair{2, 16, 3, 4}));
    EXPECT_EQ(tPhongMaterial::fShaders(2, 0, false, lighting, shadow, true), (tShaderPair{2, 17, 3, 4}));
    // Ground cover's instanced batches take the colour-map pixel shaders, lit by any count in
    // the colour passes; its shadows and an uninstanced batch are drawn as any other.
    EXPECT_EQ(tPhongMaterial::fShaders(0, 3, false, lighting, shadow, true, true), (tShaderPair{0, 13, 1, 78}));
    EXPECT_EQ(tPhongMaterial::fShaders(4, 3, false, lighting, shadow, true, true), (tShaderPair{4, 13, 5, 12}));
    EXPECT_EQ(tPhongMaterial::fShaders(1, 0, false, lighting, shadow, true, true), (tShaderPair{2, 16, 3, 4}));
    EXPECT_EQ(tPhongMaterial::fShaders(0, 3, false, lighting, shadow, false, true), (tShaderPair{0, 12, 1, 44}));
    // The terrain's shadows: plain or compressed vertices, and the paraboloid halves (vertex
    // shader 3 of list 0) for point lights whatever its vertices.
    EXPECT_EQ(tHeightFieldMaterial::fShadowShaders(1, false), (tShaderPair{0, 0, 0, 2}));
    EXPECT_EQ(tHeightFieldMaterial::fShadowShaders(1, true), (tShaderPair{0, 1, 0, 2}));
    EXPECT_EQ(tHeightFieldMaterial::fShadowShaders(2, true), (tShaderPair{0, 3, 0, 2}));

    // Full-bright: pixel shader 2 in passes 4 and 5 whatever its slot.
    EXPECT_EQ(tFullBrightMaterial::fShaders(4, 0, 7), (tShaderPair{0, 0, 0, 2}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(5, 3, 7), (tShaderPair{0, 3, 0, 2}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(0, 3, 7), (tShaderPair{0, 3, 0, 7}));
    // Ground cover's instanced batches tint by the cover's colour map in every pass; a batch
    // drawn plainly keeps its own pixel shader.
    EXPECT_EQ(tFullBrightMaterial::fShaders(0, 0, 1, true, true), (tShaderPair{0, 3, 0, 4}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(4, 0, 1, true, true), (tShaderPair{0, 3, 0, 4}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(0, 0, 1, false, true), (tShaderPair{0, 0, 0, 1}));
}

// The kinds with shadow-map passes cast shadows (their opaque instances go to the caster list);
// full-bright and solid-colour surfaces do not.
TEST(MaterialKinds, KindsWithShadowPassesCastShadows)
{
    EXPECT_TRUE(tRefCounterPtr<tPhongMaterial>(new tPhongMaterial())->fCastsShadows());
    EXPECT_TRUE(tRefCounterPtr<tHeightFieldMaterial>(new tHeightFieldMaterial())->fCastsShadows());
    EXPECT_FALSE(tRefCounterPtr<tFullBrightMaterial>(new tFullBrightMaterial())->fCastsShadows());
    EXPECT_FALSE(tRefCounterPtr<tSolidColorMaterial>(new tSolidColorMaterial())->fCastsShadows());
}

TEST(MaterialKinds, PhongTwoSidedShadowEpsilon)
{
    tPassContext pass;
    pass.mShadowEpsilon = Math::tVec4f(0.5f, 0.25f, 0.125f, 1.0f);
    tRefCounterPtr<tPhongMaterial> phong(new tPhongMaterial());
    phong->mRenderState = tRenderState{0x30, 0, 0, 0, 0};
    EXPECT_EQ(phong->fShadowEpsilon(pass), pass.mShadowEpsilon);
    phong->mRenderState.mFlags |= tRenderState::cNoCulling;
    EXPECT_EQ(phong->fShadowEpsilon(pass), Math::tVec4f(0.001f, 0.001f, 0.001f, 0.001f));
    const tScopedDevVar off("Renderer_Shadows_DepthEps_PhongMaterialTwoSidedOverride", "false");
    EXPECT_EQ(phong->fShadowEpsilon(pass), pass.mShadowEpsilon);
}

TEST(MaterialKinds, HeightFieldVectors)
{
    tHeightFieldMaterial terrain;
    // The defaults of a terrain made at run time.
    EXPECT_EQ(terrain.fWorldAndTextureDims(), Math::tVec4f(256, 256, 512, 512));
    terrain.mWorldSpaceDims = Math::tVec2f(100, 50);
    terrain.mSubNormalRectDims = Math::tVec2f(1024, 8);
    terrain.mIDsRectDims = Math::tVec2f(64, 2);
    EXPECT_EQ(terrain.fWorldAndTextureDims(), Math::tVec4f(100, 50, 1024, 64));
    tHeightFieldMaterial::tTerrainMaterial material;
    material.mTileFactor = 8;
    material.mBlendSlope = 0.25f;
    material.mPullFactor = 3;
    material.mIndirection = 2;
    material.mPullResponse = 0.5f;
    EXPECT_EQ(tHeightFieldMaterial::fMaterialProps(material), Math::tVec4f(8, 1.25f, 4, 3));
    EXPECT_EQ(tHeightFieldMaterial::fMaterialProps2(material), Math::tVec4f(2, 0.5f, 0, 0));
}

TEST(MaterialKinds, AtlasOffsets)
{
    Math::tVec4f offsets[tHeightFieldMaterial::cAtlasOffsets];
    tHeightFieldMaterial::fAtlasUvOffsets(4, offsets);
    EXPECT_EQ(offsets[5], Math::tVec4f(1, 1, 0, 0));
    EXPECT_EQ(offsets[31], Math::tVec4f(3, 7, 0, 0));
    tHeightFieldMaterial::fAtlasUvOffsets(1, offsets);
    EXPECT_EQ(offsets[5], Math::tVec4f(0, 5, 0, 0));
}

TEST(MaterialKinds, FixedVertexFormats)
{
    // The vertex sizes the screen's default allocators serve each kind with.
    EXPECT_EQ(tSolidColorMaterial().fVertexFormat()->fVertexSize(), 16u);
    EXPECT_EQ(tFontMaterial().fVertexFormat()->fVertexSize(), 20u);
    EXPECT_EQ(tFullBrightMaterial().fVertexFormat()->fVertexSize(), 24u);
    EXPECT_EQ(tParticleMaterial().fVertexFormat()->fVertexSize(), 32u);
    EXPECT_EQ(tDefaultMaterial().fVertexFormat(), nullptr);
}

TEST(MaterialKinds, ShadePassEntries)
{
    struct tCase
    {
        u32 mPass;
        bool mPrepass;
        bool mBlends;
        u32 mEntry;
    };
    for (const tCase& test : {tCase{0, false, false, 0}, tCase{0, true, false, 1}, tCase{1, false, false, 3},
                              tCase{2, false, true, 4}, tCase{3, false, false, 4}, tCase{4, false, false, 2},
                              tCase{5, true, true, 2}, tCase{8, false, false, 5}})
    {
        EXPECT_EQ(tShadeMaterial::fPassEntry(test.mPass, test.mPrepass, test.mBlends), test.mEntry)
            << test.mPass;
    }
}

TEST(MaterialKinds, ShadeFeatureKeyComesFromTheDraw)
{
    using tKey = std::array<u8, tShadeMaterial::cKeySize>;
    auto key = [](const std::vector<u8>& base, const tShadeKeyInputs& inputs)
    {
        u8 bytes[tShadeMaterial::cKeySize];
        tShadeMaterial::fFeatureKey(base, inputs, bytes);
        tKey out;
        std::copy(std::begin(bytes), std::end(bytes), out.begin());
        return out;
    };
    // Five bytes from the file: bytes 5 and 6 (like the rest) follow the draw.
    const std::vector<u8> five{9, 9, 9, 9, 9};
    EXPECT_EQ(key(five, {}), (tKey{1, 0, 1, 0, 0, 0, 0}));
    tShadeKeyInputs inputs;
    inputs.mInstanced = true;
    inputs.mSoftwareSkinning = true;
    inputs.mShadowCasterOfKind1 = true;
    inputs.mLightCount = 9;
    inputs.mShadowMap = true;
    inputs.mSortByte = 0x22;
    EXPECT_EQ(key(five, inputs), (tKey{1, 1, 0, 1, 6, 1, 1}));
    // Shadows are received only with a map, when the batch asks, and while enabled.
    inputs.mShadowMap = false;
    EXPECT_EQ(key({}, inputs)[5], 0);
    inputs.mShadowMap = true;
    inputs.mSortByte = 0x20;
    EXPECT_EQ(key({}, inputs)[5], 0);
    inputs.mSortByte = 0x02;
    EXPECT_EQ(key({}, inputs)[5], 1);
    const tScopedDevVar off("Lod_ShadeShadows", "false");
    EXPECT_EQ(key({}, inputs)[5], 0);
}

// Vertex shader 0 and pixel shader 1 of list 0, as the default kinds bind them.
const char* const cPairFamily = R"(constant cColour 1 float4 0x7E570001
list
shader vertex quad.vs uses gRenderTargetDims
shader pixel colour.ps
glue tPsGlueMaterialVector cColour 0
)";

class tClippedText final : public tRenderInstance
{
public:
    const tTextSettings* fTextSettings() const override { return &mSettings; }
    tTextSettings mSettings;
};

using MaterialKindsDrawing = tRecordingDeviceTest;

TEST_F(MaterialKindsDrawing, SolidColourAndFullBrightDrawInsideTheTextScissor)
{
    ASSERT_TRUE(mDevice->fCreateSystemResources());
    std::string error;
    const tPlacedMaterialFile file(fCompileTestMaterial(cPairFamily, &error));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk) << error;
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    const tRefCounterPtr<tFileMaterial> kinds[] = {new tSolidColorMaterial(), new tFullBrightMaterial(),
                                                   new tDefaultMaterial()};
    for (const tRefCounterPtr<tFileMaterial>& material : kinds)
    {
        material->fSetMaterialFile(&file.fFile());
        tRenderBatchDesc desc;
        desc.mState = &material->mRenderState;
        desc.mMaterial = material.fGetRawPtr();
        desc.mVertexFormat = &mDevice->fSysGeometry().fFormat();
        desc.mVertexBuffer = &mDevice->fSysGeometry();
        desc.mIndexBuffer = &mDevice->fSysIndices();
        desc.fSetPrimitives(2, cPrimitiveTriangleList);
        const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(desc);
        tClippedText text;
        text.mSettings.mScissor = true;
        text.mSettings.mScissorRect[0] = 10.4f;
        text.mSettings.mScissorRect[1] = 20.5f;
        text.mSettings.mScissorRect[2] = 30.0f;
        text.mSettings.mScissorRect[3] = 40.6f;
        tRenderRecord record;
        record.mInstance = &text;
        record.mBatch = batch;
        Platform::D3d11::fClearRecordedCalls();
        fDrawRun(*mDevice, tPassContext(), &record, 1, 0, nullptr);
        EXPECT_EQ(fCalls("immediate.DrawIndexed ").size(), 1u);
        const bool clipped = material.fGetRawPtr() != kinds[2].fGetRawPtr();
        // The rectangle (rounded to whole pixels) before the draw, none after it.
        const std::vector<std::string> scissors = fCalls("immediate.RSSetScissorRects");
        ASSERT_EQ(scissors.size(), clipped ? 2u : 0u);
        if (clipped)
        {
            EXPECT_EQ(scissors[0], "immediate.RSSetScissorRects 1 10,21,30,41");
            EXPECT_EQ(scissors[1], "immediate.RSSetScissorRects 0");
        }
        mDevice->fSetBoundPass(nullptr);
    }
}
} // namespace
} // namespace Ekr::Gfx
