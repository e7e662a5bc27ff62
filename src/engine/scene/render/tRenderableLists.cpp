/*
 * Files each render record into one or two of seven lists, then orders every list for drawing.
 * Filing weighs the batch's state flags first, then opacity and blending, then shadow casting or a
 * depth variant. Sorting is a separate step after filing, and clearing readies the lists for the
 * next round. Statistics are only reset and summed here.
 */
#include "engine/scene/render/tRenderableLists.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace
{
// Larger descriptions first; equal descriptions by the batch at the higher address, so that
// equal descriptions lie together.
bool fStateBefore(const tRenderRecord& a, const tRenderRecord& b) noexcept
{
    const tRenderBatch* x = a.mBatch.fGetRawPtr();
    const tRenderBatch* y = b.mBatch.fGetRawPtr();
    if (x == y)
    {
        return false;
    }
    if (x == nullptr || y == nullptr)
    {
        // Exactly one batch is null here, so a record without a batch sorts after those that have
        // one.
        return y == nullptr;
    }
    const s32 order = x->fDesc().fCompare(y->fDesc());
    if (order != 0)
    {
        return order > 0;
    }
    return x > y;
}

u32 fStateFlags(const tRenderRecord& record) noexcept
{
    // No batch or no state reads as no flags, so such a record is filed as blended or opaque by
    // its opacity alone.
    const tRenderState* state = record.mBatch ? record.mBatch->fState() : nullptr;
    return state != nullptr ? state->mFlags : 0u;
}
} // namespace

void tRenderStats::fAdd(const tRenderStats& other) noexcept
{
    mInstances += other.mInstances;
    mRuns += other.mRuns;
    for (u32 i = 0; i < 4; ++i)
    {
        mPrimitives[i] += other.mPrimitives[i];
    }
}

void tRenderList::fSortByState()
{
    std::sort(mRecords.fBegin(), mRecords.fEnd(), &fStateBefore);
}

void tRenderList::fSortBackToFront()
{
    // The 0.01 band makes the order not a strict weak ordering; a sort that never reads out of
    // range on such an order is needed, so sort by state first and then stably by depth bands.
    std::sort(mRecords.fBegin(), mRecords.fEnd(), &fStateBefore);
    std::stable_sort(mRecords.fBegin(), mRecords.fEnd(),
                     [](const tRenderRecord& a, const tRenderRecord& b)
                     { return a.mSortDistance - b.mSortDistance > 0.01f; });
}

void tRenderList::fSortScreenSpace(f32 fixedKey)
{
    const auto key = [fixedKey](const tRenderRecord& r)
    {
        if (r.mBatch && (r.mBatch->fDesc().fSortByte() & tRenderBatchDesc::cSortFixedKey) != 0)
        {
            return fixedKey;
        }
        // With a fixed key of 0.5, a depth of exactly 0.5 becomes about 0.49999, so fixed-key
        // records come before it.
        return r.mSortDistance == fixedKey ? fixedKey - 1e-5f : r.mSortDistance;
    };
    std::sort(mRecords.fBegin(), mRecords.fEnd(),
              [&key](const tRenderRecord& a, const tRenderRecord& b)
              {
                  const f32 ka = key(a);
                  const f32 kb = key(b);
                  if (ka != kb)
                  {
                      return ka > kb;
                  }
                  // Fixed-key records all share one key; their own depth then decides, larger
                  // first.
                  return a.mSortDistance > b.mSortDistance;
              });
}

bool tRenderableLists::fIsBlended(const tRenderRecord& record) noexcept
{
    // The record's fade scale counts too: an opaque object at scale 0.5 has opacity 0.5 and is
    // blended.
    if (record.fTint().w < cOpaqueAlpha)
    {
        return true;
    }
    const tRenderState* state = record.mBatch ? record.mBatch->fState() : nullptr;
    // The destination factor is the high nibble, where 1 means zero: 0x12 stays opaque, 0x32
    // blends.
    return state != nullptr && (state->mFlags & tRenderState::cBlend) != 0 && state->fDstFactor() != 1;
}

bool tRenderableLists::fCastsShadows(const tRenderRecord& record) noexcept
{
    const tMaterial* material = record.mBatch ? record.mBatch->fMaterial() : nullptr;
    return material != nullptr && material->fCastsShadows();
}

void tRenderableLists::fAddInstance(const tRenderRecord& record)
{
    fAddToLists(record, fIsBlended(record), fCastsShadows(record));
}

void tRenderableLists::fAddToLists(const tRenderRecord& record, bool blended, bool castsShadows)
{
    // Both own-list flags win over opacity and shadows, so these records go to one list and never
    // to the shadow casters.
    const u32 flags = fStateFlags(record);
    if ((flags & tRenderState::cBlendOwnList) != 0)
    {
        mLists[cBlendOwnList].mRecords.fPushBack(record);
        return;
    }
    if ((flags & tRenderState::cOwnList) != 0)
    {
        mLists[cOwnList].mRecords.fPushBack(record);
        return;
    }
    if (!blended)
    {
        mLists[cOpaque].mRecords.fPushBack(record);
        if (castsShadows)
        {
            mLists[cShadowCasters].mRecords.fPushBack(record);
        }
        return;
    }
    // Blended records are not filed as shadow casters, whatever castsShadows says.
    tRenderBatch* depth = record.mBatch ? record.mBatch->fDepthVariant() : nullptr;
    if (depth == nullptr)
    {
        mLists[cBlended].mRecords.fPushBack(record);
        return;
    }
    mLists[cBlendedWithDepth].mRecords.fPushBack(record);
    // Copies instance, lights, depth and scale; only the batch differs, so both entries draw the
    // same object.
    tRenderRecord copy = record;
    copy.mBatch = depth;
    mLists[cDepthVariants].mRecords.fPushBack(copy);
}

void tRenderableLists::fClear()
{
    for (tRenderList& list : mLists)
    {
        list.mRecords.fSetCount(0);
        list.mStats = tRenderStats();
    }
}

void tRenderableLists::fSort()
{
    for (u32 i = 0; i < cListCount; ++i)
    {
        // Blended colours depend on drawing order, so these two lists go by depth.
        if (i == cBlended || i == cBlendedWithDepth)
        {
            mLists[i].fSortBackToFront();
        }
        else
        {
            mLists[i].fSortByState();
        }
    }
}

tRenderStats tRenderableLists::fTotals() const noexcept
{
    tRenderStats total;
    for (const tRenderList& list : mLists)
    {
        total.fAdd(list.mStats);
    }
    return total;
}
} // namespace Ekr::Gfx
