/*
 * Applies a ground cover material to a recording device and reads the constants back from the
 * wrapped material's block. The passes run in a fixed order, first a shadow pass, then a colour
 * pass without a colour map, then one with it, because the block keeps its values from one
 * application to the next.
 */
#include "engine/gfx/drawing/tGroundCoverMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
// The vertex shader names the five constants that the test reads back; the pixel shader names the
// colour map.
const char* const cCoverFamily = R"(list
shader vertex quad.vs uses gWindParams gWindParams2 gWindFrequencies gTerrainPos_TerrainSize gGroundCoverColorFactor
list
shader pixel colour.ps uses gGroundCoverColorMap
pass
feature 0 0 1 0 1 1
)";

using GroundCoverMaterial = tRecordingDeviceTest;

TEST_F(GroundCoverMaterial, WindInEveryPassTerrainOnlyInColourPasses)
{
    ASSERT_TRUE(mDevice->fCreateSystemResources());
    std::string error;
    const tPlacedMaterialFile file(fCompileTestMaterial(cCoverFamily, &error));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk) << error;
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));

    const tRefCounterPtr<tGroundCoverMaterial> cover(new tGroundCoverMaterial());
    cover->mWrapped = new tFileMaterial();
    cover->mWrapped->fSetMaterialFile(&file.fFile());
    cover->mWrapped->mFeatureCount = 1;
    cover->mCentreX = 10.0f;
    cover->mCentreZ = 20.0f;
    cover->mWidth = 4.0f;
    cover->mDepth = 8.0f;
    cover->mColorFactor = 0.75f;
    cover->mWindParameter = 3.0f;
    // Entries 4, 5, 6 and 8 are powers of two, so their inverses 2, 4, 0.5 and 0.25 are exact and
    // can be compared without a tolerance.
    tGroundCoverMaterial::fSetWindValues({1, 2, 3, 4, 0.5f, 0.25f, 2, 8, 4});

    tRenderBatchDesc desc;
    desc.mMaterial = cover.fGetRawPtr();
    desc.mVertexFormat = &mDevice->fSysGeometry().fFormat();
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(desc);
    // The same block that fApplyForBatch writes to, as both ask the wrapped material on this
    // thread.
    tMaterialConstantBlock& block = *cover->mWrapped->fConstantsForThread();
    const auto value = [&block](const char* name)
    {
        const auto* entry = block.fFindConstant(fShaderGlobalConstant(*fFindShaderGlobal(name)));
        EXPECT_NE(entry, nullptr) << name;
        // Reads the block's own copy of the buffer at the constant's byte offset; four bytes make
        // one float.
        const f32* v = reinterpret_cast<const f32*>(block.fBuffer(entry->mLocation).mShadow + entry->mOffset);
        return std::vector<f32>(v, v + entry->mBytes / 4);
    };

    tPassContext shadow;
    // Kind 1 is not among the colour passes 0, 4 and 5.
    shadow.mPassKind = 1;
    cover->fApplyForBatch(*mDevice, shadow, *batch);
    EXPECT_EQ(value("gWindParams"), (std::vector<f32>{1, 2, 3, 0}));
    EXPECT_EQ(value("gWindParams2"), (std::vector<f32>{8, 4, 1, 3}));
    EXPECT_EQ(value("gWindFrequencies"), (std::vector<f32>{2, 4, 0.5f, 0.25f}));
    // Zeros prove that nothing was written only because no colour pass has run yet.
    EXPECT_EQ(value("gTerrainPos_TerrainSize"), (std::vector<f32>{0, 0, 0, 0}));
    EXPECT_EQ(value("gGroundCoverColorFactor"), (std::vector<f32>{0, 0, 0, 0}));

    tPassContext colour;
    colour.mPassKind = 0;
    cover->fApplyForBatch(*mDevice, colour, *batch);
    // The corner is 10 - 4 / 2 = 8 and 20 - 8 / 2 = 16, followed by width and depth.
    EXPECT_EQ(value("gTerrainPos_TerrainSize"), (std::vector<f32>{8, 16, 4, 8}));
    // Two floats take a register as (x, y, 0, 1); without a colour map nothing tints.
    EXPECT_EQ(value("gGroundCoverColorFactor"), (std::vector<f32>{0, 0, 0, 1}));
    // A handle with no texture behind it is enough to make the map count as present, which lets
    // the factor 0.75 through.
    cover->mColorMap.fSetPlatformHandle(tRefCounterPtr<tTexturePlatformHandle>(new tTexturePlatformHandle()).fGetRawPtr());
    cover->fApplyForBatch(*mDevice, colour, *batch);
    EXPECT_EQ(value("gGroundCoverColorFactor"), (std::vector<f32>{0.75f, 0, 0, 1}));
    EXPECT_FALSE(cover->fCastsShadows());
    EXPECT_FALSE(cover->fSupportsInstancing());
    // Unsets the bound pass before the batch and the materials, which are locals, are released.
    mDevice->fSetBoundPass(nullptr);
}
} // namespace
} // namespace Ekr::Gfx
