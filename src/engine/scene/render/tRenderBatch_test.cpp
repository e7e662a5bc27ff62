/*
 * The tests cover sharing and unregistering through the table, the flag rules of the two variants,
 * their creation from several threads, and the packing of description words. Descriptions built by
 * fDesc point at a state inside the material, so the tests that use it hold the material in a
 * counted pointer declared before the batches. Registered counts are compared with a value read at
 * the start, because the table is shared by the whole process.
 */
#include "engine/scene/render/tRenderBatch.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
tRenderBatchDesc fDesc(tMaterial& material, u32 firstIndex)
{
    tRenderBatchDesc desc;
    desc.mState = &material.mRenderState;
    desc.mMaterial = &material;
    desc.mFirstIndex = firstIndex;
    desc.mVertexCount = 4;
    desc.fSetFirstVertexAndSort(0, 1);
    desc.fSetPrimitives(2, 0);
    return desc;
}

TEST(RenderBatch, EqualDescriptionsShareOneRegisteredBatch)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    const u32 before = tRenderBatch::fRegisteredCount();
    // Two descriptions in their own storage, equal word for word.
    const tRenderBatchDesc first = fDesc(*material, 12);
    const tRenderBatchDesc second = fDesc(*material, 12);
    tRefCounterPtr<tRenderBatch> a = tRenderBatch::fFindOrCreate(first);
    const tRefCounterPtr<tRenderBatch> b = tRenderBatch::fFindOrCreate(second);
    EXPECT_EQ(a.fGetRawPtr(), b.fGetRawPtr());
    EXPECT_EQ(a->fRefCount(), 2);
    EXPECT_EQ(tRenderBatch::fRegisteredCount(), before + 1);

    // Only the first index differs, 13 against 12, which is enough for a separate batch.
    const tRefCounterPtr<tRenderBatch> other = tRenderBatch::fFindOrCreate(fDesc(*material, 13));
    EXPECT_NE(other.fGetRawPtr(), a.fGetRawPtr());
    const tRefCounterPtr<tRenderBatch> loose = tRenderBatch::fCreate(first);
    EXPECT_NE(loose.fGetRawPtr(), a.fGetRawPtr()) << "a created batch is neither found nor registered";
    EXPECT_EQ(tRenderBatch::fRegisteredCount(), before + 2);

    a.fRelease();
    EXPECT_EQ(tRenderBatch::fRegisteredCount(), before + 2) << "b still holds it";
}

TEST(RenderBatch, ALastReleaseUnregisters)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    const u32 before = tRenderBatch::fRegisteredCount();
    {
        const tRefCounterPtr<tRenderBatch> a = tRenderBatch::fFindOrCreate(fDesc(*material, 99));
        EXPECT_EQ(tRenderBatch::fRegisteredCount(), before + 1);
    }
    EXPECT_EQ(tRenderBatch::fRegisteredCount(), before);
    // A count of 1 shows a new registration, with no reference left over from the earlier batch.
    const tRefCounterPtr<tRenderBatch> again = tRenderBatch::fFindOrCreate(fDesc(*material, 99));
    EXPECT_EQ(again->fRefCount(), 1);
}

TEST(RenderBatch, VariantStates)
{
    struct tCase
    {
        u32 mFlags;
        u8 mByte4;
        u32 mTranslucent;
        u32 mDepth;
    };
    // 0x75 loses bit 0x40 and gains 0x08 as the translucent state, giving 0x3D; as the depth state
    // it loses 0x04, giving 0x71. The two 0x2C rows differ only in the threshold, which decides
    // whether bit 0x08 survives in the depth state.
    const tCase cases[] = {
        {0x75, 0, 0x3D, 0x71},
        {0x2C, 0, 0x2C | 0x8, 0x60},
        {0x2C, 1, 0x2C | 0x8, 0x68},
    };
    for (const tCase& c : cases)
    {
        const tRenderState state{c.mFlags, c.mByte4, 0x10, -3, 7};
        const tRenderState translucent = tRenderBatch::fTranslucentState(state);
        EXPECT_EQ(translucent.mFlags, c.mTranslucent) << c.mFlags;
        EXPECT_EQ(translucent.mCutOutThreshold, 1);
        EXPECT_EQ(translucent.mSrcDstBlend, 0x32);
        EXPECT_EQ(translucent.mDepthBias, -3);
        EXPECT_EQ(translucent.mSlopeScaleBias, 7);
        EXPECT_EQ(tRenderBatch::fDepthState(state).mFlags, c.mDepth) << c.mFlags;
    }
}

TEST(RenderBatch, VariantsAreMadeOnceAndMayOutliveTheirBatch)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    material->mRenderState = tRenderState{0x75, 0, 0, 0, 0};
    // Must come before fCreate, which asks the material while it makes the batch.
    material->fSetDepthVariant(true);
    tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(fDesc(*material, 0));
    ASSERT_NE(batch->fDepthVariant(), nullptr) << "the material asks for a depth variant";
    EXPECT_EQ(batch->fDepthVariant()->fState()->mFlags, 0x71u);

    std::vector<tRenderBatch*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (u32 i = 0; i < seen.size(); ++i)
    {
        // Each thread writes its own element of a vector sized beforehand, so the results need no
        // lock.
        threads.emplace_back([&, i] { seen[i] = batch->fMakeBlendedVariant(); });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    for (tRenderBatch* v : seen)
    {
        EXPECT_EQ(v, seen[0]);
    }
    EXPECT_EQ(seen[0]->fState()->mFlags, 0x3Du);
    EXPECT_EQ(seen[0]->fMaterial(), material.fGetRawPtr());
    // An instance may hold the variant past its batch.
    const tRefCounterPtr<tRenderBatch> held(seen[0]);
    // Destroying the batch drops the slot's reference; the held one keeps the variant, whose state
    // lies inside the variant itself.
    batch.fRelease();
    EXPECT_EQ(held->fState()->mFlags, 0x3Du);
}

TEST(RenderBatch, WordsAreCutTo24Bits)
{
    tRenderBatchDesc desc;
    // 0x1234567 keeps its low 24 bits, 0x234567, under sort byte 0x10; the count 0x1000002
    // likewise shrinks to 2 under type 3.
    desc.fSetFirstVertexAndSort(0x1234567, 0x10);
    desc.fSetPrimitives(0x1000002, 3);
    EXPECT_EQ(desc.mFirstVertexAndSort, 0x10234567u);
    EXPECT_EQ(desc.mPrimitivesAndType, 0x03000002u);
}
} // namespace
} // namespace Ekr::Gfx
