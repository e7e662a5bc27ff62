/*
 * Checks how a render list is split into runs, when its material is applied again and which pass
 * each draw sees. The fixture fills a list with records that share one noting material, and
 * fRenderList runs against a recording device. The material writes down its calls instead of
 * drawing, so the tests compare those notes and the list's statistics with counts worked out by
 * hand.
 */
#include "engine/gfx/drawing/RenderListDrawing.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Notes every apply and draw: the fill override it saw and whether the run was instanced.
class tNotingMaterial final : public tMaterial
{
public:
    // One fDrawInstance call, which covers mCount records when the run is instanced.
    struct tDraw
    {
        u32 mFill;
        bool mInstanced;
        u32 mCount;
    };
    bool fSupportsInstancing() const noexcept override { return mInstancing; }
    // The light count is taken from the pass handed in, which shows whether a combination's lights
    // reached the material.
    void fApplyForBatch(tDevice&, const tPassContext& pass, const tRenderBatch&) override
    {
        ++mApplies;
        mLightCounts.push_back(pass.mLightCount);
    }
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord&) override
    {
        const bool instanced = fBatchDrawnInstanced(batch, device);
        // The run length is read during the call, while the batch's context state still describes
        // this run.
        mDraws.push_back({pass.mFillOverride, instanced,
                          instanced ? batch.fContextState(fBatchContextIndex(device)).mNumInstances : 1u});
    }

    bool mInstancing = true;
    u32 mApplies = 0;
    std::vector<u32> mLightCounts;
    std::vector<tDraw> mDraws;
};

// A light that writes its number into the slot's front colour.
class tNumberedLight final : public tSceneLight
{
public:
    explicit tNumberedLight(f32 number) : mNumber(number) {}
    void fWriteLight(tLightParams& slot, const Math::tVec3f&) const override
    {
        slot.mColorFront = Math::tVec4f(mNumber, 0.0f, 0.0f, 0.0f);
    }
    f32 mNumber;
};

class RenderListDrawing : public tRecordingDeviceTest
{
protected:
    // The base fixture must come first, since it provides the device whose frame is begun here.
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        mDevice->fBeginFrame();
        mMaterial = new tNotingMaterial();
        mMaterial->mRenderState = tRenderState{tRenderState::cColorWrites, 0, 0x10, 0, 0};
    }
    // The records hold references to batches, whose descriptions point at the material without
    // owning it, so the list is emptied before the material is released. The device's ring buffers
    // go before the base fixture ends.
    void TearDown() override
    {
        mList.mRecords.fSetCount(0);
        mMaterial.fRelease();
        mDevice->fDestroyRingBuffers();
        tRecordingDeviceTest::TearDown();
    }
    tRefCounterPtr<tRenderBatch> fBatch(u32 sortByte = 0)
    {
        tRenderBatchDesc desc;
        // The state lives inside the material, so this pointer is valid only as long as the
        // material is.
        desc.mState = &mMaterial->mRenderState;
        desc.mMaterial = mMaterial.fGetRawPtr();
        desc.fSetFirstVertexAndSort(0, sortByte);
        // Two primitives of type 0, which is why the expected statistics below fill only the first
        // slot.
        desc.fSetPrimitives(2, 0);
        return tRenderBatch::fFindOrCreate(desc);
    }
    void fAdd(const tRefCounterPtr<tRenderBatch>& batch, f32 red = 1.0f, const tLightCombo* lights = nullptr)
    {
        // Each object has its own allocation because the records keep its address, which must not
        // move when the vector grows.
        mObjects.push_back(std::make_unique<tRenderInstance>());
        mObjects.back()->mTint.x = red;
        tRenderRecord record;
        record.mInstance = mObjects.back().get();
        record.mBatch = batch;
        // Without an argument the record keeps the combination it was constructed with.
        if (lights != nullptr)
        {
            record.mLightCombo = lights;
        }
        mList.mRecords.fPushBack(record);
    }

    tRefCounterPtr<tNotingMaterial> mMaterial;
    tRenderList mList;
    tPassContext mPass;
    std::vector<std::unique_ptr<tRenderInstance>> mObjects;
};

TEST_F(RenderListDrawing, RunsOfLikeInstancesDrawOnceInstanced)
{
    const tRefCounterPtr<tRenderBatch> batch = fBatch();
    // Tints within 1e-5 share a run; 1e-4 apart starts a new one; a lone instance draws alone.
    fAdd(batch, 0.5f);
    fAdd(batch, 0.500005f);
    fAdd(batch, 0.5001f);
    fAdd(batch, 0.5001f);
    fAdd(batch, 0.7f);
    fRenderList(mList, *mDevice, mPass);
    // The reds split as {0.5, 0.500005}, {0.5001, 0.5001} and {0.7}: the first pair is 0.000005
    // apart, the next step about 0.0001.
    ASSERT_EQ(mMaterial->mDraws.size(), 3u);
    EXPECT_TRUE(mMaterial->mDraws[0].mInstanced);
    EXPECT_EQ(mMaterial->mDraws[0].mCount, 2u);
    EXPECT_TRUE(mMaterial->mDraws[1].mInstanced);
    EXPECT_FALSE(mMaterial->mDraws[2].mInstanced);
    // Three draws; all five instances draw their two triangles.
    EXPECT_EQ(mList.mStats, (tRenderStats{3, 3, {10, 0, 0, 0}}));

    // Without instancing every instance draws, and the material applies once for the run.
    mMaterial->mInstancing = false;
    mMaterial->mDraws.clear();
    mMaterial->mApplies = 0;
    mList.mStats = tRenderStats();
    fRenderList(mList, *mDevice, mPass);
    EXPECT_EQ(mMaterial->mDraws.size(), 5u);
    // There are still three runs, but the second and third follow the same batch with instancing
    // off both times, so only the first applies the material.
    EXPECT_EQ(mMaterial->mApplies, 1u);
    // Five draws now, with the same three runs and ten triangles: instancing changes the number of
    // draws, not what is drawn.
    EXPECT_EQ(mList.mStats, (tRenderStats{5, 3, {10, 0, 0, 0}}));
}

TEST_F(RenderListDrawing, OtherLightsMakeTheMaterialApplyAgain)
{
    mMaterial->mInstancing = false;
    // It has no lights, but its address differs from the first record's combination, and that
    // alone must end the run and apply the material again.
    const tLightCombo other;
    const tRefCounterPtr<tRenderBatch> batch = fBatch();
    fAdd(batch);
    fAdd(batch, 1.0f, &other);
    fRenderList(mList, *mDevice, mPass);
    EXPECT_EQ(mMaterial->mDraws.size(), 2u);
    EXPECT_EQ(mMaterial->mApplies, 2u);

    // A combination's lights reach the pass its instances draw with; the empty one leaves the
    // pass's own.
    const tNumberedLight one(1.0f), two(2.0f);
    tLightCombo pair;
    pair.mLights[0] = &one;
    pair.mLights[1] = &two;
    pair.mLightCount = 2;
    // Only the list is emptied; the objects stay in mObjects until the fixture is destroyed.
    mList.mRecords.fSetCount(0);
    mMaterial->mLightCounts.clear();
    fAdd(batch, 1.0f, &pair);
    fAdd(batch, 1.0f, &other);
    fRenderList(mList, *mDevice, mPass);
    // The pair's two lights are set on a copy of the pass. The empty combination then goes back to
    // the caller's pass, which has none.
    EXPECT_EQ(mMaterial->mLightCounts, (std::vector<u32>{2, 0}));
    EXPECT_EQ(mPass.mLightCount, 0u) << "the caller's pass is untouched";
}

TEST_F(RenderListDrawing, AWireframeOverlayDrawsTwiceExceptExemptInstances)
{
    mMaterial->mInstancing = false;
    // The two batches differ only in the exempt bit, which is enough to keep their records in
    // separate runs.
    fAdd(fBatch(tRenderBatchDesc::cSortExemptFromFill));
    fAdd(fBatch());
    mPass.mFillOverride = tRenderState::cFillWireframeOverlay;
    fRenderList(mList, *mDevice, mPass);
    std::vector<u32> fills;
    for (const auto& draw : mMaterial->mDraws)
    {
        fills.push_back(draw.mFill);
    }
    // The solid walk (the exempt instance with no override), then the overlay.
    EXPECT_EQ(fills, (std::vector<u32>{tRenderState::cFillNone, tRenderState::cFillSolid,
                                       tRenderState::cFillWireframeOverlay}));
    // The plain record is counted in the solid walk only, since the overlay walk does not count.
    EXPECT_EQ(mList.mStats.mInstances, 1u) << "exempt instances are not counted";
}
} // namespace
} // namespace Ekr::Gfx
