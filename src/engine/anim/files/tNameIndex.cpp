/*
 * Chained hash index from name ids to positions. The buckets and the entries' mNext hold entry
 * numbers plus 1, which leaves 0 free to end a chain. fReset must come before the first fInsert,
 * which does nothing while there are no buckets; fFind walks the same chains that fInsert extends.
 */
#include "engine/anim/files/tNameIndex.hpp"

#include "engine/base/containers/KeyHash.hpp"

namespace Ekr::Anim
{
u32 tNameIndex::fBucketsFor(u32 count) noexcept
{
    // Four names ask for 9 buckets, so the loop goes from 8 to 16.
    const u64 needed = 2ull * count + 1ull;
    u64 buckets = cMinBuckets;
    while (buckets < needed)
    {
        buckets *= 2;
    }
    return buckets > 0x80000000ull ? 0x80000000u : static_cast<u32>(buckets);
}

void tNameIndex::fReset(u32 count)
{
    mBuckets.fDeleteArray();
    mEntries.fDeleteArray();
    mCount = 0;
    mBuckets.fResize(fBucketsFor(count));
    mEntries.fResize(count);
}

u32 tNameIndex::fBucketOf(u32 id) const noexcept
{
    // Masking picks a bucket correctly only because the bucket count is a power of two.
    return fHashU32(id, 0xFFFFFFFF) & (mBuckets.fCount() - 1);
}

void tNameIndex::fInsert(u32 nameId, u32 position)
{
    if (mBuckets.fCount() == 0)
    {
        return;
    }
    const u32 bucket = fBucketOf(nameId);
    for (u32 link = mBuckets[bucket]; link != 0; link = mEntries[link - 1].mNext)
    {
        if (mEntries[link - 1].mName == nameId)
        {
            mEntries[link - 1].mPosition = position;
            return;
        }
    }
    if (mCount == mEntries.fCount() && !mEntries.fResize(mCount + 1))
    {
        return;
    }
    mEntries[mCount] = {nameId, position, mBuckets[bucket]};
    // The old head went into mNext one line earlier, so overwriting it here loses no entry.
    mBuckets[bucket] = ++mCount;
}

u32 tNameIndex::fFind(u32 nameId) const noexcept
{
    if (mBuckets.fCount() == 0)
    {
        return cNotFound;
    }
    for (u32 link = mBuckets[fBucketOf(nameId)]; link != 0; link = mEntries[link - 1].mNext)
    {
        if (mEntries[link - 1].mName == nameId)
        {
            return mEntries[link - 1].mPosition;
        }
    }
    return cNotFound;
}
} // namespace Ekr::Anim
