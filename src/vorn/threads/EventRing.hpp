#pragma once

// A lock-free ring of profiler events that any thread may write into at once, and the profiler that
// dumps what was recorded, oldest first, while the writers are quiet. The ring owns its entries;
// the dump hands them to a visitor without copying.

#include "vorn/base/Output.hpp"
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

// A ring with its reader: Dump hands the events recorded since the last dump to a visitor, oldest
// first, and warns once per dump when writers lapped the ring and overwrote events before they
// could be dumped. Dump while the writers are quiet: an entry being written meanwhile may be seen
// half-written.
template <U32 Size, U32 EntryBytes = 32>
class EventProfiler
{
public:
    using Ring = EventRing<Size, EntryBytes>;
    using Visitor = void (*)(void* context, U32 number, const typename Ring::Entry& entry);

    U32 Record(const U32 (&event)[Ring::WORDS]) noexcept { return mRing.Record(event); }

    // Answers the events visited.
    U32 Dump(Visitor visit, void* context) noexcept
    {
        const U32 end = mRing.GetWriteCount();
        U32 begin = mDumped;
        const U32 lost = end - begin > Size ? end - begin - Size : 0;
        begin += lost;
        for (U32 number = begin; number != end; ++number)
            visit(context, number, mRing.GetEntry(number % Size));
        if (lost)
        {
            mLost += lost;
            if (IsOutputEnabled(OUTPUT_WARNING))
                PrintMessage(
                    CATEGORY_WARNING,
                    "[Vorn::EventProfiler] WARNING: %u events were overwritten before they were dumped.\n",
                    lost);
        }
        mDumped = end;
        return end - begin;
    }

    U32 GetLostCount() const noexcept { return mLost; }
    const Ring& GetRing() const noexcept { return mRing; }

private:
    Ring mRing;
    U32 mDumped = 0;
    U32 mLost = 0;
};
} // namespace Vorn
