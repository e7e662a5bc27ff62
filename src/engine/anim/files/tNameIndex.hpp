#pragma once

// The by-name index of a loaded skeleton file or animation pack: interned names to positions in
// one of the file's arrays, built once when the file has loaded and read by any thread after.
// Names hash by their interned id (fHashU32); the buckets are a power of two, at least 8, and
// at least as many as 2n + 1 for n names, so that the index stays within a load of 1. A name
// given twice keeps the later position.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

namespace Ekr::Anim
{
class tNameIndex
{
public:
    static constexpr u32 cNotFound = 0xFFFFFFFF;
    static constexpr u32 cMinBuckets = 8;

    tNameIndex() noexcept = default;

    // Sizes the buckets for `count` names and drops what the index held.
    void fReset(u32 count);
    // Files the interned name (its id) under the position; a name filed before takes the new
    // position.
    void fInsert(u32 nameId, u32 position);
    // The position filed under the name, or cNotFound.
    u32 fFind(u32 nameId) const noexcept;
    u32 fFind(const tStringPtr& name) const noexcept { return fFind(name.fId()); }

    u32 fBucketCount() const noexcept { return mBuckets.fCount(); }
    u32 fCount() const noexcept { return mCount; }

    // The bucket count for `count` names.
    static u32 fBucketsFor(u32 count) noexcept;

private:
    struct tEntry
    {
        u32 mName;
        u32 mPosition;
        // The next entry of the bucket plus 1; 0 ends the chain.
        u32 mNext;
    };

    u32 fBucketOf(u32 id) const noexcept;

    // Per bucket: its first entry plus 1, 0 for an empty bucket.
    tDynamicArray<u32> mBuckets;
    tDynamicArray<tEntry> mEntries;
    u32 mCount = 0;
};

// The index a loaded file keeps as a side object in the room its record reserves (the room's
// first word holds the handle): null while none is built.
template <typename tRoom>
const tNameIndex* fNameIndexIn(const tRoom& room) noexcept
{
    return tHandleTable::fInstance().fGet<tNameIndex>(room.fWord());
}

// Builds the index of `count` names (nameOf(i) is name i's id, 0 for none) into the room, once.
template <typename tRoom, typename tNameOf>
void fBuildNameIndexIn(tRoom& room, u32 count, tNameOf&& nameOf)
{
    if (fNameIndexIn(room) != nullptr)
    {
        return;
    }
    const u32 handle = tHandleTable::fInstance().fCreate<tNameIndex>();
    tNameIndex* index = tHandleTable::fInstance().fGet<tNameIndex>(handle);
    if (index == nullptr)
    {
        return;
    }
    index->fReset(count);
    for (u32 i = 0; i < count; ++i)
    {
        if (const u32 name = nameOf(i); name != 0)
        {
            index->fInsert(name, i);
        }
    }
    room.fSetWord(handle);
}

// Destroys the room's index (nothing when none is built).
template <typename tRoom>
void fDestroyNameIndexIn(tRoom& room) noexcept
{
    tHandleTable::fInstance().fDestroy(room.fWord());
    room.fSetWord(0);
}
} // namespace Ekr::Anim
