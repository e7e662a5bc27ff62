#include "engine/resource/package/tPackageEntryIndex.hpp"

#include "engine/resource/package/FilePackageEntries.hpp"

namespace Ekr
{
namespace
{
// Stored hashes are spread already (murmur); the multiply mixes made-up ones too.
u32 fSlotOf(u32 hash, u32 mask) noexcept
{
    const u32 mixed = hash * 0x9E3779B1u;
    return (mixed ^ mixed >> 16) & mask;
}
} // namespace

void tPackageEntryIndex::fClear() noexcept
{
    mSlots.fDeleteArray();
    mMask = 0;
}

void tPackageEntryIndex::fBuild(const lip::tFilePackageFile& package)
{
    fClear();
    const auto& entries = package.mFileHeaders;
    const u32 count = entries.fCount();
    if (count == 0 || count > 0x40000000u)
    {
        return;
    }
    for (u32 i = 1; i < count; ++i)
    {
        if (entries[i - 1].mFileNameStableHashValue > entries[i].mFileNameStableHashValue)
        {
            // Not in hash order: the search itself decides what such a table answers.
            return;
        }
    }
    u32 slots = 16;
    while (slots < count * 2)
    {
        slots *= 2;
    }
    mSlots.fSetCount(slots, 0ull);
    if (mSlots.fCount() != slots)
    {
        fClear();
        return;
    }
    const u32 mask = slots - 1;
    for (u32 i = 0; i < count; ++i)
    {
        const u32 hash = entries[i].mFileNameStableHashValue;
        if (i != 0 && entries[i - 1].mFileNameStableHashValue == hash)
        {
            continue;
        }
        u32 slot = fSlotOf(hash, mask);
        while (mSlots[slot] != 0)
        {
            slot = (slot + 1) & mask;
        }
        mSlots[slot] = static_cast<u64>(hash) << 32 | (i + 1);
    }
    mMask = mask;
}

s32 tPackageEntryIndex::fFind(const lip::tFilePackageFile& package, const tFilePathPtr& path) const noexcept
{
    const auto& entries = package.mFileHeaders;
    if (mMask == 0)
    {
        return fFindEntry(package, path);
    }
    const std::string_view name = path.fView();
    const u32 hash = fStableNameHash(name);
    const u32 count = entries.fCount();
    for (u32 slot = fSlotOf(hash, mMask);; slot = (slot + 1) & mMask)
    {
        const u64 entry = mSlots[slot];
        const u32 first = static_cast<u32>(entry);
        if (first == 0 || first > count)
        {
            return -1;
        }
        if (static_cast<u32>(entry >> 32) != hash)
        {
            continue;
        }
        for (u32 i = first - 1; i < count && entries[i].mFileNameStableHashValue == hash; ++i)
        {
            if (fEntryName(entries[i]) == name)
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }
}
} // namespace Ekr
