/*
 * Issues handles for objects, resolves them back and retires them by handle, by object or at the
 * tick. Entries live in a growing array whose retired slots are reused through a free list, and a
 * slot's generation rises at each retirement, so an old handle no longer matches. Tick handles are
 * also listed and indexed by object and class, which lets a repeated request find the handle
 * already issued.
 */
#include "engine/ui/tFuiObjectHandles.hpp"

#include <functional>

namespace Ekr
{
std::size_t tFuiObjectHandles::tKeyHash::operator()(const tKey& key) const noexcept
{
    return std::hash<const void*>()(key.mObject) * 31 + std::hash<const void*>()(key.mClass);
}

u32 tFuiObjectHandles::fIssue(void* object, const tDataStoreClass* objectClass, eLifetime lifetime)
{
    if (object == nullptr)
    {
        return 0;
    }
    if (lifetime == cUntilTick)
    {
        const auto found = mTickIndex.find({object, objectClass});
        if (found != mTickIndex.end())
        {
            // The tick index holds live entries only, so this rebuilds the same handle. Slot index
            // 0 at generation 1 gives 0x00010001; after a retirement the same slot gives
            // 0x00020001.
            return static_cast<u32>(mEntries[found->second].mGeneration) << 16 | (found->second + 1);
        }
    }
    u32 index = 0;
    if (!mFree.empty())
    {
        index = mFree.back();
        mFree.pop_back();
    }
    else if (mEntries.size() < cMaxHandles)
    {
        index = static_cast<u32>(mEntries.size());
        mEntries.emplace_back();
    }
    else
    {
        return 0;
    }
    tEntry& entry = mEntries[index];
    entry.mObject = object;
    entry.mClass = objectClass;
    entry.mLifetime = lifetime;
    entry.mLive = true;
    ++mLive;
    if (lifetime == cUntilTick)
    {
        mTickEntries.push_back(index);
        mTickIndex.emplace(tKey{object, objectClass}, index);
    }
    return static_cast<u32>(entry.mGeneration) << 16 | (index + 1);
}

const tFuiObjectHandles::tEntry* tFuiObjectHandles::fResolve(u32 handle) const noexcept
{
    const u32 slot = handle & 0xFFFFu;
    if (slot == 0 || slot > mEntries.size())
    {
        return nullptr;
    }
    const tEntry& entry = mEntries[slot - 1];
    return entry.mLive && entry.mGeneration == (handle >> 16) ? &entry : nullptr;
}

void tFuiObjectHandles::fRetireIndex(u32 index) noexcept
{
    tEntry& entry = mEntries[index];
    if (!entry.mLive)
    {
        return;
    }
    if (entry.mLifetime == cUntilTick)
    {
        // Must come before the entry is cleared, because the key is read from it.
        mTickIndex.erase({entry.mObject, entry.mClass});
    }
    // The generation goes from 0xFFFF to 1, skipping 0.
    entry =
        tEntry{nullptr, nullptr, static_cast<u16>(entry.mGeneration == 0xFFFF ? 1 : entry.mGeneration + 1),
               cUntilTick, false};
    --mLive;
    mFree.push_back(index);
}

void tFuiObjectHandles::fRetire(u32 handle) noexcept
{
    if (fResolve(handle) != nullptr)
    {
        fRetireIndex((handle & 0xFFFFu) - 1);
    }
}

void tFuiObjectHandles::fRetireObject(const void* object) noexcept
{
    if (object == nullptr)
    {
        return;
    }
    // The search does not stop at the first match: one object can hold several handles, under
    // different classes or lifetimes.
    for (u32 i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mLive && mEntries[i].mObject == object)
        {
            fRetireIndex(i);
        }
    }
}

void tFuiObjectHandles::fExpireTick() noexcept
{
    for (const u32 index : mTickEntries)
    {
        // A listed slot may have been retired early and reused for a lasting handle, which must
        // survive the tick. A slot listed twice is harmless, since retiring a dead entry does
        // nothing.
        if (mEntries[index].mLifetime == cUntilTick)
        {
            fRetireIndex(index);
        }
    }
    mTickEntries.clear();
}
} // namespace Ekr
