#pragma once

#include "vorn/base/Types.hpp"

#include <atomic>

namespace Vorn
{
// A lock-free ring of profiler events of seven words. Writers take distinct slot numbers from an
// atomic counter; a writer that laps the ring overwrites the oldest entry, and the header keeps the
// first four words of the entry last overwritten so that wrapping can be detected. EntryBytes is 28
// or 32 (the second layout pads each entry to 32 bytes).
template <U32 Size, U32 EntryBytes = 32>
class EventRing
{
    static_assert(EntryBytes == 28 || EntryBytes == 32, "entries are 28 or 32 bytes");

public:
    static constexpr U32 WORDS = 7;

    struct Entry
    {
        U32 words[EntryBytes / 4];
    };

    // Answers the slot number taken.
    U32 Record(const U32 (&event)[WORDS]) noexcept
    {
        const U32 number = mWriteCounter.fetch_add(1, std::memory_order_relaxed);
        Entry& entry = mEntries[number % Size];
        for (U32 i = 0; i < 4; ++i)
            mLastOverwritten[i].store(entry.words[i], std::memory_order_relaxed);
        for (U32 i = 0; i < WORDS; ++i)
            entry.words[i] = event[i];
        return number;
    }

    U32 GetWriteCount() const noexcept { return mWriteCounter.load(std::memory_order_relaxed); }
    static constexpr U32 GetSize() noexcept { return Size; }
    const Entry& GetEntry(U32 index) const noexcept { return mEntries[index]; }
    U32 GetLastOverwritten(U32 word) const noexcept
    {
        return mLastOverwritten[word].load(std::memory_order_relaxed);
    }

private:
    std::atomic<U32> mWriteCounter{0};
    std::atomic<U32> mLastOverwritten[4] = {};
    Entry mEntries[Size] = {};
};
} // namespace Vorn
