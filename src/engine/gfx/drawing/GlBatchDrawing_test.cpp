// Batches, render lists and a material drawn on the OpenGL back end: the system quad through a
// material file whose vertex shader places it with the instance's world matrix (or, in its
// instancing shader, with the matrix rows of the ring) and whose pixel shader samples the
// material's texture times the instance tint. Expected pixels are texel times tint.

#include "engine/gfx/drawing/RenderListDrawing.hpp"

#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// Both vertex shaders take world x and y from 0 to 1 onto clip space -1 to 1, and pass the quad's
// own position on as the texture coordinate. They must stay in step, as single and instanced draws
// are compared byte for byte.
const std::map<std::string, std::string> cShaders = {
    {"placed.vs", R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec2 vUv;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = vec4(world.xy * 2.0 - 1.0, 0.0, 1.0);
    vUv = aPosition.xy;
}
)"},
    {"instanced.vs", R"(
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_OBJTOWORLD1) in vec4 aRow0;
layout(location = EKR_LOCATION_OBJTOWORLD2) in vec4 aRow1;
layout(location = EKR_LOCATION_OBJTOWORLD3) in vec4 aRow2;
layout(location = 0) out vec2 vUv;
void main()
{
    const vec4 p = vec4(aPosition, 1.0);
    gl_Position = vec4(vec2(dot(aRow0, p), dot(aRow1, p)) * 2.0 - 1.0, 0.0, 1.0);
    vUv = aPosition.xy;
}
)"},
    {"tinted.ps", R"(
layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 oColour;
void main() { oColour = texture(cDiffuse, vUv) * gInstanceTint; }
)"},
};

// Pixel list 1 through the first feature (its range is 1 only); vertex shader 1 when the
// second is 1 (instanced).
const char* const cFamily = R"(
constant cDiffuse none Texture2D 0x7E570010
list
shader vertex placed.vs uses gModelPosToWorld
glue tVsGlueModelPosToWorld gModelPosToWorld
shader vertex instanced.vs
list
shader pixel tinted.ps uses gInstanceTint cDiffuse
glue tPsGlueMaterialSampler cDiffuse 0
pass
feature 0 0 1 0 1 1
feature 0 1 0 0 0 1
)";

// Uses EXPECT since ASSERT needs a function returning void; after a failed compile the image is
// returned as it is, and the load check in SetUp has to judge it.
std::vector<u8> fCompileFamily()
{
    std::vector<u8> image;
    std::string error;
    EXPECT_TRUE(Tools::fCompileMaterialSource(
        cFamily,
        [](const std::string& name, std::string& text, std::string&)
        {
            // A name missing from cShaders throws from at(), so a misspelt shader in cFamily
            // cannot pass as empty source.
            text = cShaders.at(name);
            return true;
        },
        image, error))
        << error;
    return image;
}

// Two texels side by side: the left half of a quad takes the first, the right half the second.
const u8 cTexels[2][4] = {{200, 160, 80, 255}, {40, 240, 120, 255}};

// Fixture with one material, one texture and one quad batch; each test adds instances with
// fAddQuad, draws with fDraw, then reads pixels and the opaque list's statistics. Records point at
// instances, and instances at matrices, so the fixture owns both for as long as the lists may be
// drawn.
class GlBatchDrawing : public tGlFrameTest
{
protected:
    void SetUp() override
    {
        tGlFrameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it is checked before
        // mDevice is used.
        if (HasFatalFailure())
        {
            return;
        }
        mFile = std::make_unique<tPlacedMaterialFile>(fCompileFamily());
        ASSERT_EQ(mFile->fResult(), lip::tLoadResult::cOk);
        ASSERT_TRUE(fBuildMaterialFileRuntime(mFile->fFile(), *mDevice));

        D3d::ImageFile::tImage image;
        image.mWidth = 2;
        image.mHeight = 1;
        // The writer takes B8G8R8A8.
        image.mSubresources.push_back({cTexels[0][2], cTexels[0][1], cTexels[0][0], cTexels[0][3],
                                       cTexels[1][2], cTexels[1][1], cTexels[1][0], cTexels[1][3]});
        std::vector<u8> png;
        std::string error;
        ASSERT_TRUE(D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error)) << error;
        ASSERT_EQ(mTexture.fLoadFromMemory(*mDevice, png.data(), png.size(), cTextureUsageDefault), D3d::cOk);

        mMaterial = new tFileMaterial();
        mMaterial->fSetMaterialFile(&mFile->fFile());
        mMaterial->mRenderState =
            tRenderState{tRenderState::cColorWrites | tRenderState::cNoCulling, 0, 0x10, 0, 0};
        mMaterial->mFeatureCount = 2;
        tShadeMaterialGlueValues::tTextureGlue sampler;
        sampler.mTexRef.fSetPlatformHandle(mTexture.fHandle());
        // Point filtering keeps the two texels from blending at the quad's middle, so each half
        // has one exact colour to compare.
        sampler.mTexRef.fSetSampler(cFilterPoint, cAddressModeClamp);
        mMaterial->mValues.mSamplers.push_back(sampler);

        mBatch = fQuadBatch(*mMaterial);
    }
    // Goes from user to used: the records name the batch, the batch the material, and the material
    // was given a plain pointer to the file. The base class comes last, as the file's runtime was
    // built on its device.
    void TearDown() override
    {
        mLists.fClear();
        mBatch.fRelease();
        mMaterial.fRelease();
        mFile.reset();
        tGlFrameTest::TearDown();
    }

    // A quad a quarter of the target wide and all of it high, from x.
    void fAddQuad(f32 x, const Math::tVec4f& tint)
    {
        auto object = std::make_unique<tRenderInstance>();
        auto matrix = std::make_unique<Math::tMat3f>(Math::tMat3f::cIdentity);
        // Row 0 scales x by 0.25 and then shifts it: with x = 0.375 the quad covers 0.375 to 0.625
        // of the width, pixels 24 to 39 of 64.
        matrix->mRow0 = Math::tVec4f(0.25f, 0.0f, 0.0f, x);
        object->mWorldMatrix = matrix.get();
        object->mTint = tint;
        tRenderRecord record;
        record.mInstance = object.get();
        record.mBatch = mBatch;
        mLists.fAddInstance(record);
        // Moving the unique_ptr leaves the object where it is, so the pointers stored in the
        // record and the instance stay good when the vectors grow.
        mObjects.push_back(std::move(object));
        mMatrices.push_back(std::move(matrix));
    }
    void fDraw()
    {
        fBindTarget();
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
        mLists.fSort();
        fRenderAll(mLists, *mDevice, mPass);
    }
    // Texel bytes times tint, not rounded: texel 0 with tint (1, 0.5, 0.25, 1) gives (200, 80, 20,
    // 255).
    static std::vector<f32> fExpected(u32 texel, const Math::tVec4f& tint)
    {
        return {cTexels[texel][0] * tint.x, cTexels[texel][1] * tint.y, cTexels[texel][2] * tint.z,
                cTexels[texel][3] * tint.w};
    }

    std::unique_ptr<tPlacedMaterialFile> mFile;
    tPlatformTexture mTexture;
    tRefCounterPtr<tFileMaterial> mMaterial;
    tRefCounterPtr<tRenderBatch> mBatch;
    tRenderableLists mLists;
    std::vector<std::unique_ptr<tRenderInstance>> mObjects;
    std::vector<std::unique_ptr<Math::tMat3f>> mMatrices;
};

TEST_F(GlBatchDrawing, ATintedTexturedQuadThroughTheOpaqueList)
{
    const Math::tVec4f tint(1.0f, 0.5f, 0.25f, 1.0f);
    fAddQuad(0.0f, tint);
    ASSERT_EQ(mLists.fList(tRenderableLists::cOpaque).mRecords.fCount(), 1u);
    fDraw();
    // The quad covers pixels 0 to 15 of 64, so column 3 falls in the first texel's half, 12 in the
    // second's and 20 beyond the quad.
    EXPECT_TRUE(fNear(fPixel(nullptr, 3, 32), fExpected(0, tint)));
    EXPECT_TRUE(fNear(fPixel(nullptr, 12, 32), fExpected(1, tint)));
    EXPECT_TRUE(fNear(fPixel(nullptr, 20, 32), {0.0f, 0.0f, 0.0f, 0.0f})) << "outside the quad";
    const tRenderStats& stats = mLists.fList(tRenderableLists::cOpaque).mStats;
    EXPECT_EQ(stats.mRuns, 1u);
    EXPECT_EQ(stats.mInstances, 1u);
    EXPECT_EQ(stats.mPrimitives[cPrimitiveTriangleList], 2u);
}

TEST_F(GlBatchDrawing, LikeQuadsDrawOnceInstancedWithThePixelsOfSingleDraws)
{
    const Math::tVec4f tint(0.5f, 1.0f, 0.5f, 1.0f);
    // Columns three pixels into each quad, which start at 0, 24 and 48; nine further on lies the
    // same quad's right half.
    const u32 left[3] = {3, 27, 51};
    std::vector<std::vector<u8>> single;
    // Single draws must come first: their pixels fill the list the instanced round compares with.
    for (const bool instancing : {false, true})
    {
        mMaterial->mInstancing = instancing;
        mLists.fClear();
        for (const f32 x : {0.0f, 0.375f, 0.75f})
        {
            fAddQuad(x, tint);
        }
        fDraw();
        const tRenderStats& stats = mLists.fList(tRenderableLists::cOpaque).mStats;
        EXPECT_EQ(stats.mRuns, 1u);
        // The instanced round counts the three quads as one instance, while the primitive count
        // stays 3 x 2 = 6.
        EXPECT_EQ(stats.mInstances, instancing ? 1u : 3u);
        EXPECT_EQ(stats.mPrimitives[cPrimitiveTriangleList], 6u)
            << "two triangles a quad, drawn together or not";
        EXPECT_EQ(mBatch->fContextState(0).mInstanced, instancing ? 1u : 0u);
        for (u32 q = 0; q < 3; ++q)
        {
            EXPECT_TRUE(fNear(fPixel(nullptr, left[q], 32), fExpected(0, tint))) << q << instancing;
            EXPECT_TRUE(fNear(fPixel(nullptr, left[q] + 9, 32), fExpected(1, tint))) << q << instancing;
            if (!instancing)
            {
                single.push_back(fPixel(nullptr, left[q], 32));
                single.push_back(fPixel(nullptr, left[q] + 9, 32));
            }
            else
            {
                // Compared with no tolerance; quad q's two pixels were stored at 2q and 2q + 1.
                EXPECT_EQ(fPixel(nullptr, left[q], 32), single[2 * q]);
                EXPECT_EQ(fPixel(nullptr, left[q] + 9, 32), single[2 * q + 1]);
            }
        }
        // Column 20 lies in the gap between the first quad, ending at 15, and the second, starting
        // at 24.
        EXPECT_TRUE(fNear(fPixel(nullptr, 20, 32), {0.0f, 0.0f, 0.0f, 0.0f}));
    }
}
} // namespace
} // namespace Ekr::Gfx
