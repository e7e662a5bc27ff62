/*
 * Checks the shadow constants, the cascade viewport and the filing of casters against values
 * worked by hand. No device is set up: the cameras only get orthographic lenses, and the batch is
 * made from a material's render state. The first test refills passes from one input whose fields
 * it changes between fills, so the order of its steps matters.
 */
#include "engine/gfx/lights/ShadowPasses.hpp"

#include "engine/scene/render/tMaterial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace Ekr::Gfx
{
namespace
{
TEST(ShadowPasses, LayerCountsAndShadowParameters)
{
    EXPECT_EQ(fShadowLayerCount(4, 4, 2), 2u) << "four layers under a screen maximum of two";
    EXPECT_EQ(fShadowLayerCount(2, 4, 4), 2u);
    EXPECT_EQ(fShadowLayerCount(4, 0, 4), 0u);

    tCamera cameras[4];
    for (u32 i = 0; i < 4; ++i)
    {
        // Far planes of 10, 20, 30 and 40 tell the layers apart, so a mixed-up index would show in
        // the matrices and depth ranges compared below.
        cameras[i].fSetLens(tLens::fOrthographic(0.0f, 10.0f * static_cast<f32>(i + 1), 4.0f, 4.0f));
    }
    tShadowConstantInput input;
    input.mCameras = cameras;
    input.mResolution = 1024;
    const f32 sizes[4] = {50, 150, 200, 450};
    std::copy(std::begin(sizes), std::end(sizes), std::begin(input.mViewPlaneSizes));
    const f32 biases[4] = {0.55f, 2, 3, 4};
    std::copy(std::begin(biases), std::end(biases), std::begin(input.mDepthBiases));

    struct tCase
    {
        u32 mCameras;
        u32 mScreenMax;
        Math::tVec4f mParams;
    };
    // The expected ends are running sums of the slice depths: 50, 50 + 150, 200 + 200. The last
    // cascade's 450 never appears, and a single camera or a screen maximum of two leaves the
    // remaining ends at 1000000.
    const tCase cases[] = {
        {4, 4, {1, 50, 200, 400}},
        {1, 4, {1, 1000000, 1000000, 1000000}},
        {4, 2, {1, 50, 1000000, 1000000}},
    };
    for (const tCase& c : cases)
    {
        tPassContext pass;
        input.mCameraCount = c.mCameras;
        input.mScreenMaxLayers = c.mScreenMax;
        fFillShadowConstants(pass, input);
        EXPECT_EQ(pass.mShadowParams, c.mParams) << c.mCameras << " " << c.mScreenMax;
        EXPECT_EQ(pass.mShadowMapResolution, 1024u);
        EXPECT_EQ(pass.mDepthBiases[3], 4.0f) << "all four biases whatever the count";
    }
    tPassContext pass;
    input.mCameraCount = 4;
    input.mScreenMaxLayers = 4;
    fFillShadowConstants(pass, input);
    EXPECT_EQ(pass.mWorldToLight[2].mRow2, cameras[2].fWorldToProjection().mRow2);
    EXPECT_EQ(pass.mLightProjection[3].mRow2, cameras[3].fProjection().mRow2);
    EXPECT_EQ(pass.fCascadeDepthRanges(), Math::tVec4f(10, 20, 30, 40));
    EXPECT_EQ(pass.mShadowEpsilon, Math::tVec4f(0.55f, 2, 3, 4)) << "the comparison's slack per cascade";

    // A point light: its own amount, the near and far planes, w left alone.
    pass.mShadowParams.w = 7.0f;
    // The pass still holds the directional results of the previous fill, so the splits and epsilon
    // checked below must really have been overwritten.
    input.mPoint = true;
    input.mOwnAmount = 0.3f;
    input.mCameraCount = 2;
    fFillShadowConstants(pass, input);
    EXPECT_EQ(pass.mShadowParams, Math::tVec4f(0.3f, 0.85f, 1000.0f, 7.0f));
    // Its lookup reads the near and far planes as splits and one small epsilon.
    EXPECT_EQ(pass.mShadowSplits[0], 0.85f);
    EXPECT_EQ(pass.mShadowSplits[1], 1000.0f);
    EXPECT_EQ(pass.mShadowSplits[2], 0.0f);
    EXPECT_EQ(pass.mShadowEpsilon, Math::tVec4f(0.0001f, 0.0001f, 0.0001f, 0.0001f));
}

TEST(ShadowPasses, CascadeViewportIsTheCentredFittedPart)
{
    // (1 - 50 / 100) / 2 is 0.25 and (1 - 25 / 100) / 2 is 0.375. These fractions are exact in
    // binary, which is why plain equality works here.
    const Math::tRect rect = fCascadeViewport(Math::tVec2f(50.0f, 25.0f), 100.0f);
    EXPECT_EQ(rect.mLeft, 0.25f);
    EXPECT_EQ(rect.mRight, 0.75f);
    EXPECT_EQ(rect.mTop, 0.375f);
    EXPECT_EQ(rect.mBottom, 0.625f);
}

TEST(ShadowPasses, AFadingCasterIsNotDrawnIntoTheMap)
{
    tRefCounterPtr<tMaterial> material(new tMaterial());
    material->mRenderState = tRenderState();
    // Neither blending nor an own list is flagged, so the tint's opacity alone decides which batch
    // each caster gets.
    material->mRenderState.mFlags = tRenderState::cDepthTest | tRenderState::cDepthWrites;
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(2, 0);
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fFindOrCreate(desc);
    tRenderInstance solid, fading;
    // Half opacity is well below the 254/255 limit; the other instance keeps its default tint,
    // which has to count as opaque for this test.
    fading.mTint.w = 0.5f;
    tRenderableLists lists;
    for (tRenderInstance* object : {&solid, &fading})
    {
        tRenderRecord record;
        record.mInstance = object;
        record.mBatch = batch;
        // Not zero, so that the check for 0 below proves the distance was reset.
        record.mSortDistance = 12.0f;
        fAddShadowCaster(lists, record);
    }
    const tRenderList& drawn = lists.fList(tRenderableLists::cOpaque);
    ASSERT_EQ(drawn.mRecords.fCount(), 1u);
    EXPECT_EQ(drawn.mRecords[0].mInstance, &solid);
    EXPECT_EQ(drawn.mRecords[0].mBatch, batch);
    EXPECT_EQ(drawn.mRecords[0].mSortDistance, 0.0f);
    bool found = false;
    // The search does not name the list the variant lands in; it accepts any from index 1 on,
    // provided the batch differs from the original.
    for (u32 list = 1; list < tRenderableLists::cListCount; ++list)
    {
        for (const tRenderRecord& record : lists.fList(list).mRecords)
        {
            found = found || (record.mInstance == &fading && record.mBatch != batch);
        }
    }
    EXPECT_TRUE(found) << "filed elsewhere, with the blended variant";
}
} // namespace
} // namespace Ekr::Gfx
