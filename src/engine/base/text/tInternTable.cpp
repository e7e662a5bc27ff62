#include "engine/base/text/tInternTable.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <cstdint>
#include <cstring>
#include <new>

namespace Ekr
{
namespace
{
constexpr u32 cInitialSlots = 64;

// Spreads the text hash over the index's slots (the djb2 value keeps its low bits poor).
u32 fSlotMix(u32 hash) noexcept
{
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    return hash ^ (hash >> 16);
}

void* fAllocFromGlobalHeap(u32 bytes, const char* type, const char* name) noexcept
{
    const tAllocStamp stamp(type, name, 0, "", bytes);
    return tHeap::fInstance()->fAlloc(bytes, stamp);
}

// An id this thread interned lately, in the slot its text's length, first and last bytes and
// table pick: a guess only, checked against the entry before it is used.
struct tRecentId
{
    const void* mTable;
    u32 mId;
};
constexpr u32 cRecentShift = 8;
thread_local tRecentId tRecentIds[1u << cRecentShift];

u64 fLoad64(const char* bytes) noexcept
{
    u64 value;
    std::memcpy(&value, bytes, 8);
    return value;
}

tRecentId& fRecentSlot(const void* table, std::string_view text) noexcept
{
    const std::size_t length = text.size();
    u64 head = 0;
    u64 tail = 0;
    if (length >= 8)
    {
        head = fLoad64(text.data());
        tail = fLoad64(text.data() + length - 8);
    }
    else
    {
        for (std::size_t i = 0; i < length; ++i)
        {
            head = head << 8 | static_cast<u8>(text[i]);
        }
    }
    u64 key = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^
              (length * 0x165667B19E3779F9ull) ^ reinterpret_cast<std::uintptr_t>(table);
    key ^= key >> 29;
    key *= 0xBF58476D1CE4E5B9ull;
    return tRecentIds[key >> (64 - cRecentShift)];
}
} // namespace

tInternTable::tInternTable(const char* name, std::initializer_list<std::string_view> pinned) noexcept
    : mName(name)
{
    for (const std::string_view text : pinned)
    {
        fIntern(text);
    }
}

u32 tInternTable::fHashText(std::string_view text) noexcept
{
    const auto byte = [&text](std::size_t i)
    { return static_cast<u32>(static_cast<s32>(static_cast<signed char>(text[i]))); };
    // Four steps of hash * 33 + byte at once (the same value modulo 2^32), so that a long text
    // waits on one multiplication per four bytes rather than per byte.
    constexpr u32 c33 = 33;
    constexpr u32 c33Squared = c33 * c33;
    constexpr u32 c33Cubed = c33Squared * c33;
    constexpr u32 c33Fourth = c33Squared * c33Squared;
    u32 hash = 5381;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4)
    {
        hash = hash * c33Fourth + byte(i) * c33Cubed + byte(i + 1) * c33Squared + byte(i + 2) * c33 +
               byte(i + 3);
    }
    for (; i < text.size(); ++i)
    {
        hash = hash * c33 + byte(i);
    }
    return hash % 0xFFFFFFFFu;
}

u32 tInternTable::fIntern(std::string_view text) noexcept
{
    tRecentId& recent = fRecentSlot(this, text);
    if (recent.mTable == this && fShareIfHolds(recent.mId, text))
    {
        return recent.mId;
    }
    const u32 id = fInternLocked(text);
    if (id != cNullId)
    {
        recent = {this, id};
    }
    return id;
}

u32 tInternTable::fInternLocked(std::string_view text) noexcept
{
    const u32 hash = fHashText(text);
    tScopedLock lock(mLock);
    u32 id = fFindLocked(text, hash);
    if (id == cNullId)
    {
        id = fCreateLocked(text, hash);
        if (id == cNullId)
        {
            return cNullId;
        }
    }
    // Release: a thread that takes a reference without the lock (fShareIfHolds) and reads
    // this count, or any later one, sees the entry's text.
    fEntry(id).mRefCount.fetch_add(1, std::memory_order_release);
    return id;
}

bool tInternTable::fInternTerminated(const char* chars, u32 count, u32& id) noexcept
{
    if (count == 0)
    {
        return false;
    }
    // A text stored with its zero byte just after it, met again: an entry holding exactly the
    // bytes before that zero holds the text up to the first zero, and the scan for it is not
    // needed, as long as no entry's text holds a zero. That is read once the entry is shared:
    // the entry's making, and the flag's setting before it, are then seen.
    if (chars[count - 1] == 0)
    {
        const std::string_view text(chars, count - 1);
        tRecentId& recent = fRecentSlot(this, text);
        if (recent.mTable == this && fShareIfHolds(recent.mId, text))
        {
            if (!mAnyZeroInText.load(std::memory_order_acquire))
            {
                id = recent.mId;
                return true;
            }
            fRelease(recent.mId);
        }
        // The remembered id did not hold the text: when the zero at the end is the first,
        // the text is interned under the lock at once, without trying that id again.
        if (std::memchr(chars, 0, count - 1) == nullptr)
        {
            id = fInternLocked(text);
            if (id != cNullId)
            {
                recent = {this, id};
            }
            return true;
        }
    }
    const void* end = std::memchr(chars, 0, count);
    if (end == nullptr)
    {
        return false;
    }
    id = fIntern(std::string_view(chars, static_cast<std::size_t>(static_cast<const char*>(end) - chars)));
    return true;
}

bool tInternTable::fShareIfHolds(u32 id, std::string_view text) noexcept
{
    tInternEntry* page = mPages[id >> cPageShift].load(std::memory_order_acquire);
    if (id == cNullId || page == nullptr)
    {
        return false;
    }
    tInternEntry& entry = page[id & (cPageSize - 1)];
    // A live entry keeps its text while the reference taken here is held; at 0 it is free,
    // being removed, or not made yet.
    s32 held = entry.mRefCount.load(std::memory_order_relaxed);
    do
    {
        if (held <= 0)
        {
            return false;
        }
    } while (!entry.mRefCount.compare_exchange_weak(held, held + 1, std::memory_order_acquire,
                                                    std::memory_order_relaxed));
    if (entry.mLength == text.size() &&
        (text.empty() || std::memcmp(entry.mText, text.data(), text.size()) == 0))
    {
        return true;
    }
    // The id names another text now.
    fRelease(id);
    return false;
}

void tInternTable::fRelease(u32 id, s32 count) noexcept
{
    if (id == cNullId || count <= 0)
    {
        return;
    }
    tInternEntry& entry = fEntry(id);
    // A release that cannot be the last needs no lock.
    s32 held = entry.mRefCount.load(std::memory_order_relaxed);
    while (held > count)
    {
        if (entry.mRefCount.compare_exchange_weak(held, held - count, std::memory_order_acq_rel,
                                                  std::memory_order_relaxed))
        {
            return;
        }
    }
    tScopedLock lock(mLock);
    if (entry.mRefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
    {
        fEraseEntry(id);
    }
}

u32 tInternTable::fEntryCount() noexcept
{
    tScopedLock lock(mLock);
    return mLiveCount;
}

bool tInternTable::fContains(std::string_view text) noexcept
{
    const u32 hash = fHashText(text);
    tScopedLock lock(mLock);
    return fFindLocked(text, hash) != cNullId;
}

u32 tInternTable::fFindLocked(std::string_view text, u32 hash) const noexcept
{
    if (mSlots == nullptr)
    {
        return cNullId;
    }
    for (u32 i = fSlotMix(hash) & mSlotMask;; i = (i + 1) & mSlotMask)
    {
        const tSlot slot = mSlots[i];
        if (slot.mId == cNullId)
        {
            return cNullId;
        }
        if (slot.mHash == hash)
        {
            const tInternEntry& entry = fEntry(slot.mId);
            // An empty view may carry a null pointer, which memcmp must never be given.
            if (entry.mLength == text.size() &&
                (text.empty() || std::memcmp(entry.mText, text.data(), text.size()) == 0))
            {
                return slot.mId;
            }
        }
    }
}

u32 tInternTable::fCreateLocked(std::string_view text, u32 hash) noexcept
{
    if ((mLiveCount + 1) * 2 > mSlotMask + 1 && !fGrowIndexLocked())
    {
        return cNullId;
    }
    auto* copy = static_cast<char*>(fAllocFromGlobalHeap(static_cast<u32>(text.size() + 1), "", mName));
    if (copy == nullptr)
    {
        return cNullId;
    }
    const u32 id = fTakeFreeIdLocked();
    if (id == cNullId)
    {
        tHeap::fInstance()->fFree(copy);
        fFatalError("Out of interned ids");
        return cNullId;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    if (!text.empty() && std::memchr(copy, 0, text.size()) != nullptr)
    {
        mAnyZeroInText.store(true, std::memory_order_release);
    }
    tInternEntry& entry = fEntry(id);
    entry.mText = copy;
    entry.mLength = static_cast<u32>(text.size());
    entry.mRefCount.store(0, std::memory_order_relaxed);
    fPlaceLocked(mSlots, mSlotMask, {hash, id});
    ++mLiveCount;
    return id;
}

void tInternTable::fEraseEntry(u32 id) noexcept
{
    tInternEntry& entry = fEntry(id);
    const std::string_view text(entry.mText, entry.mLength);
    const u32 hash = fHashText(text);
    u32 hole = fSlotMix(hash) & mSlotMask;
    while (mSlots[hole].mId != id)
    {
        hole = (hole + 1) & mSlotMask;
    }
    // Backward-shift deletion: every later slot of the run that may move into the hole does.
    for (u32 next = (hole + 1) & mSlotMask; mSlots[next].mId != cNullId; next = (next + 1) & mSlotMask)
    {
        const u32 home = fSlotMix(mSlots[next].mHash) & mSlotMask;
        const bool homeAfterHole =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!homeAfterHole)
        {
            mSlots[hole] = mSlots[next];
            hole = next;
        }
    }
    mSlots[hole] = {0, cNullId};

    tHeap::fInstance()->fFree(entry.mText);
    entry.mText = nullptr;
    entry.mLength = mFreeHead;
    mFreeHead = id;
    --mLiveCount;
}

u32 tInternTable::fTakeFreeIdLocked() noexcept
{
    if (mFreeHead != cNullId)
    {
        const u32 id = mFreeHead;
        mFreeHead = fEntry(id).mLength;
        return id;
    }
    const u32 id = mNextFreshId;
    const u32 page = id >> cPageShift;
    if (page >= cMaxPages)
    {
        return cNullId;
    }
    if (page == mPageCount)
    {
        auto* entries =
            static_cast<tInternEntry*>(fAllocFromGlobalHeap(sizeof(tInternEntry) * cPageSize, "Page", mName));
        if (entries == nullptr)
        {
            return cNullId;
        }
        for (u32 i = 0; i < cPageSize; ++i)
        {
            new (&entries[i]) tInternEntry{{0}, 0, nullptr};
        }
        mPages[page].store(entries, std::memory_order_release);
        ++mPageCount;
    }
    ++mNextFreshId;
    return id;
}

bool tInternTable::fGrowIndexLocked() noexcept
{
    const u32 capacity = mSlots == nullptr ? cInitialSlots : (mSlotMask + 1) * 2;
    auto* slots = static_cast<tSlot*>(fAllocFromGlobalHeap(capacity * sizeof(tSlot), "Index", mName));
    if (slots == nullptr)
    {
        return false;
    }
    std::memset(static_cast<void*>(slots), 0, capacity * sizeof(tSlot));
    if (mSlots != nullptr)
    {
        for (u32 i = 0; i <= mSlotMask; ++i)
        {
            if (mSlots[i].mId != cNullId)
            {
                fPlaceLocked(slots, capacity - 1, mSlots[i]);
            }
        }
        tHeap::fInstance()->fFree(mSlots);
    }
    mSlots = slots;
    mSlotMask = capacity - 1;
    return true;
}

void tInternTable::fPlaceLocked(tSlot* slots, u32 mask, tSlot slot) noexcept
{
    u32 i = fSlotMix(slot.mHash) & mask;
    while (slots[i].mId != cNullId)
    {
        i = (i + 1) & mask;
    }
    slots[i] = slot;
}
} // namespace Ekr
