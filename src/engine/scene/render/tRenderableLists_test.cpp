/*
 * Checks which lists a record is filed into, the order each sort gives, and what clearing and
 * totals do. The fixture builds batches from a material and wraps them in records whose instances
 * it owns; tests then compare list counts, batch addresses or depths. Counts are listed by list
 * index, so the third number belongs to list 2.
 */
#include "engine/scene/render/tRenderableLists.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Casts shadows, unlike the plain tMaterial, whose cases below expect an empty shadow-caster list.
class tCasterMaterial final : public tMaterial
{
public:
    bool fCastsShadows() const noexcept override { return true; }
};

class RenderableLists : public ::testing::Test
{
protected:
    // A batch of the material with the state; `first` tells batches apart.
    tRefCounterPtr<tRenderBatch> fBatch(tMaterial& material, u32 first = 0, u32 sortByte = 0)
    {
        tRenderBatchDesc desc;
        // Points into the material rather than copying its state, so the material has to outlive
        // the use of the batch.
        desc.mState = &material.mRenderState;
        desc.mMaterial = &material;
        desc.mFirstIndex = first;
        desc.fSetFirstVertexAndSort(0, sortByte);
        return tRenderBatch::fCreate(desc);
    }
    tRenderRecord fRecord(const tRefCounterPtr<tRenderBatch>& batch, f32 opacity, f32 depth = 0.0f)
    {
        // Held through a pointer, so the address stored in the record stays valid when the vector
        // grows.
        mObjects.emplace_back(std::make_unique<tRenderInstance>());
        mObjects.back()->mTint.w = opacity;
        tRenderRecord record;
        record.mInstance = mObjects.back().get();
        record.mBatch = batch;
        record.mSortDistance = depth;
        return record;
    }
    std::vector<u32> fCounts() const
    {
        std::vector<u32> counts;
        for (u32 i = 0; i < tRenderableLists::cListCount; ++i)
        {
            counts.push_back(mLists.fList(i).mRecords.fCount());
        }
        return counts;
    }

    std::vector<std::unique_ptr<tRenderInstance>> mObjects;
    tRenderableLists mLists;
};

TEST_F(RenderableLists, FilingByOpacityBlendingAndKind)
{
    const tRefCounterPtr<tMaterial> caster(new tCasterMaterial());
    caster->mRenderState = tRenderState{tRenderState::cDepthWrites, 0, 0, 0, 0};
    const tRefCounterPtr<tMaterial> blendZero(new tMaterial());
    // 0x12 is source factor 2 and destination factor 1, the encoding of zero.
    blendZero->mRenderState = tRenderState{tRenderState::cBlend, 0, 0x12, 0, 0};
    const tRefCounterPtr<tMaterial> ownBlend(new tMaterial());
    // Both flags are set, so the expected list 1 shows that cBlendOwnList is checked first.
    ownBlend->mRenderState = tRenderState{tRenderState::cBlendOwnList | tRenderState::cOwnList, 0, 0, 0, 0};
    const tRefCounterPtr<tMaterial> own(new tMaterial());
    own->mRenderState = tRenderState{tRenderState::cOwnList, 0, 0, 0, 0};

    struct tCase
    {
        tMaterial* mMaterial;
        f32 mOpacity;
        std::vector<u32> mCounts;
    };
    // The limit is 254/255, about 0.99608: 0.996 falls below it and is blended, 0.9961 lies above
    // and stays opaque. The blended caster also leaves the shadow list.
    const tCase cases[] = {
        {caster.fGetRawPtr(), 1.0f, {1, 0, 0, 1, 0, 0, 0}},
        {caster.fGetRawPtr(), 0.996f, {0, 0, 1, 0, 0, 0, 0}},
        {caster.fGetRawPtr(), 0.9961f, {1, 0, 0, 1, 0, 0, 0}},
        // Blending with a destination factor of zero is opaque.
        {blendZero.fGetRawPtr(), 1.0f, {1, 0, 0, 0, 0, 0, 0}},
        {ownBlend.fGetRawPtr(), 0.5f, {0, 1, 0, 0, 0, 0, 0}},
        {own.fGetRawPtr(), 0.5f, {0, 0, 0, 0, 1, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        mLists.fClear();
        mLists.fAddInstance(fRecord(fBatch(*c.mMaterial), c.mOpacity));
        EXPECT_EQ(fCounts(), c.mCounts) << c.mOpacity;
    }
}

TEST_F(RenderableLists, ABlendedInstanceWithADepthVariantGoesTwice)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    // Destination factor 3 makes the record blended even at opacity 1.
    material->mRenderState = tRenderState{tRenderState::cBlend, 0, 0x32, 0, 0};
    material->fSetDepthVariant(true);
    const tRefCounterPtr<tRenderBatch> batch = fBatch(*material);
    mLists.fAddInstance(fRecord(batch, 1.0f));
    // List 2 stays empty: a depth variant sends the record to list 6 and its copy to list 5.
    EXPECT_EQ(fCounts(), (std::vector<u32>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(mLists.fList(6).mRecords[0].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    EXPECT_EQ(mLists.fList(5).mRecords[0].mBatch.fGetRawPtr(), batch->fDepthVariant());
}

TEST_F(RenderableLists, Sorting)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    material->mRenderState = tRenderState{tRenderState::cBlend, 0, 0x32, 0, 0};
    // The two descriptions differ only in the first index, 1 against 2, so high is the larger.
    const tRefCounterPtr<tRenderBatch> low = fBatch(*material, 1);
    const tRefCounterPtr<tRenderBatch> high = fBatch(*material, 2);

    // Back to front: far first; depths within 0.01 by description (larger first).
    tRenderList& blended = mLists.fList(tRenderableLists::cBlended);
    // No depth variant is set, so all four records land in list 2.
    mLists.fAddInstance(fRecord(low, 1.0f, 5.0f));
    mLists.fAddInstance(fRecord(high, 1.0f, 5.005f));
    mLists.fAddInstance(fRecord(low, 1.0f, 9.0f));
    mLists.fAddInstance(fRecord(high, 1.0f, 1.0f));
    mLists.fSort();
    ASSERT_EQ(blended.mRecords.fCount(), 4u);
    EXPECT_EQ(blended.mRecords[0].mSortDistance, 9.0f);
    // 5.005 and 5.0 differ by 0.005, less than the band, so the earlier state sort decides and
    // high leads.
    EXPECT_EQ(blended.mRecords[1].mBatch.fGetRawPtr(), high.fGetRawPtr());
    EXPECT_EQ(blended.mRecords[2].mBatch.fGetRawPtr(), low.fGetRawPtr());
    EXPECT_EQ(blended.mRecords[3].mSortDistance, 1.0f);

    // By state, equal descriptions lie together.
    tRenderList state;
    for (const auto* b : {&low, &high, &low, &high})
    {
        state.mRecords.fPushBack(fRecord(*b, 1.0f));
    }
    state.fSortByState();
    EXPECT_EQ(state.mRecords[0].mBatch.fGetRawPtr(), high.fGetRawPtr());
    EXPECT_EQ(state.mRecords[1].mBatch.fGetRawPtr(), high.fGetRawPtr());
    EXPECT_EQ(state.mRecords[2].mBatch.fGetRawPtr(), low.fGetRawPtr());

    // Screen space: the fixed-key bit sorts at 0.5 whatever the depth.
    tRenderList screen;
    // Its depth of 0.0 would put it last; the sort bit gives it key 0.5 instead. The keys become
    // 0.5, 0.7, 0.3 and about 0.49999 in the order added.
    screen.mRecords.fPushBack(fRecord(fBatch(*material, 0, tRenderBatchDesc::cSortFixedKey), 1.0f, 0.0f));
    screen.mRecords.fPushBack(fRecord(low, 1.0f, 0.7f));
    screen.mRecords.fPushBack(fRecord(low, 1.0f, 0.3f));
    screen.mRecords.fPushBack(fRecord(low, 1.0f, 0.5f));
    screen.fSortScreenSpace(0.5f);
    // The sort leaves the stored depths alone, so they identify the records.
    EXPECT_EQ(screen.mRecords[0].mSortDistance, 0.7f);
    EXPECT_EQ(screen.mRecords[1].mSortDistance, 0.0f) << "the fixed key";
    EXPECT_EQ(screen.mRecords[2].mSortDistance, 0.5f) << "just below the fixed key";
    EXPECT_EQ(screen.mRecords[3].mSortDistance, 0.3f);
}

TEST_F(RenderableLists, ClearKeepsCapacityAndTotalsAdd)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    material->mRenderState = tRenderState{0, 0, 0, 0, 0};
    mLists.fAddInstance(fRecord(fBatch(*material), 1.0f));
    // Written by hand, since filing does not count anything drawn. The sums are 3+1 instances, 1+1
    // runs and primitives 2+0, 0+4, 0+0, 1+0.
    mLists.fList(0).mStats = tRenderStats{3, 1, {2, 0, 0, 1}};
    mLists.fList(6).mStats = tRenderStats{1, 1, {0, 4, 0, 0}};
    EXPECT_EQ(mLists.fTotals(), (tRenderStats{4, 2, {2, 4, 0, 1}}));
    const u32 capacity = mLists.fList(0).mRecords.fCapacity();
    mLists.fClear();
    EXPECT_EQ(mLists.fList(0).mRecords.fCount(), 0u);
    EXPECT_EQ(mLists.fList(0).mRecords.fCapacity(), capacity);
    EXPECT_EQ(mLists.fTotals(), tRenderStats());
}
} // namespace
} // namespace Ekr::Gfx
