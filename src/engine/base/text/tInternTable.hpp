#pragma once

// One kind of interned text (names, paths): every distinct text exists once, in an entry that
// counts the handles referring to it, and is named by a 32-bit id. Id 0 is null; the texts
// the table is built with (the empty text first) are pinned and never die.
//
// Entries live in pages of 1,024 that never move, so the text of an id that a handle holds
// is read without a lock. Finding, creating and removing entries, and the release that takes
// a count to 0, happen under the table's lock, so that a look-up never finds an entry that
// is being removed. A freed id may be handed out again for another text.
//
// Each thread keeps the ids it interned last: a text met again takes one more reference to
// its entry without the lock, once the entry is known to be live (its count above 0, raised
// in one step) and to hold exactly that text; a remembered id that fails either check is left
// alone and the text is interned under the lock.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

#include <atomic>
#include <initializer_list>
#include <string_view>

namespace Ekr
{
class tInternTable
{
public:
    static constexpr u32 cNullId = 0;
    static constexpr u32 cEmptyId = 1;

    // `name` names the table's pages in allocation stamps ("tStringPtrString").
    tInternTable(const char* name, std::initializer_list<std::string_view> pinned) noexcept;
    tInternTable(const tInternTable&) = delete;
    tInternTable& operator=(const tInternTable&) = delete;

    // The id of the text with one more reference, the entry created when absent; null when no
    // memory was left for it.
    u32 fIntern(std::string_view text) noexcept;
    // The same for the text that `chars` holds up to its first zero byte, which must lie in
    // the `count` bytes given: false (nothing interned) when none does. `id` is null when no
    // memory was left for the entry.
    bool fInternTerminated(const char* chars, u32 count, u32& id) noexcept;
    // More references (one by default) to an id that the caller holds.
    void fAddRef(u32 id, s32 count = 1) noexcept
    {
        if (id != cNullId)
        {
            fEntry(id).mRefCount.fetch_add(count, std::memory_order_relaxed);
        }
    }
    // Drops references (one by default); the last one removes the entry.
    void fRelease(u32 id, s32 count = 1) noexcept;

    // The text of a held id ("" for null); zero-terminated.
    const char* fText(u32 id) const noexcept { return id != cNullId ? fEntry(id).mText : ""; }
    // Characters of the text, without the terminator.
    u32 fLength(u32 id) const noexcept { return id != cNullId ? fEntry(id).mLength : 0; }
    std::string_view fView(u32 id) const noexcept { return {fText(id), fLength(id)}; }
    s32 fRefCount(u32 id) const noexcept
    {
        return id != cNullId ? fEntry(id).mRefCount.load(std::memory_order_relaxed) : 0;
    }

    // Live entries, pinned ones included (under the lock).
    u32 fEntryCount() noexcept;
    // Whether an entry holds the text (under the lock).
    bool fContains(std::string_view text) noexcept;

    tCriticalSection& fLock() noexcept { return mLock; }

    // The djb2 hash of a text, bytes taken as signed, modulo 0xFFFFFFFF.
    static u32 fHashText(std::string_view text) noexcept;

private:
    static constexpr u32 cCacheLine = 64;
    static constexpr u32 cPageShift = 10;
    static constexpr u32 cPageSize = 1u << cPageShift;
    static constexpr u32 cMaxPages = 16384;

    struct tInternEntry
    {
        std::atomic<s32> mRefCount;
        // The length of a live entry; the next free id of a free one.
        u32 mLength;
        char* mText;
    };
    static_assert(sizeof(tInternEntry) == 16);

    // A slot of the open-addressing index: an id and its text's hash; id 0 marks it empty.
    struct tSlot
    {
        u32 mHash;
        u32 mId;
    };

    tInternEntry& fEntry(u32 id) const noexcept
    {
        return mPages[id >> cPageShift].load(std::memory_order_acquire)[id & (cPageSize - 1)];
    }

    // One more reference to the id when its entry is live and holds the text; false (nothing
    // changed) otherwise. No lock.
    bool fShareIfHolds(u32 id, std::string_view text) noexcept;
    // Finds or makes the entry under the lock and takes one more reference to it; null when no
    // memory was left for it.
    u32 fInternLocked(std::string_view text) noexcept;
    u32 fFindLocked(std::string_view text, u32 hash) const noexcept;
    u32 fCreateLocked(std::string_view text, u32 hash) noexcept;
    // Under the lock, like the *Locked operations.
    void fEraseEntry(u32 id) noexcept;
    u32 fTakeFreeIdLocked() noexcept;
    bool fGrowIndexLocked() noexcept;
    void fPlaceLocked(tSlot* slots, u32 mask, tSlot slot) noexcept;

    // The page pointers, read on every access to an entry, lie on cache lines of their own,
    // away from the lock and the fields it guards, which threads write as they intern.
    alignas(cCacheLine) std::atomic<tInternEntry*> mPages[cMaxPages] = {};
    const char* mName;
    // Set once an entry is made whose text holds a zero byte; never cleared. Read without the
    // lock, so kept off the lock's line: while it is clear, no entry's text holds one.
    std::atomic<bool> mAnyZeroInText = false;
    alignas(cCacheLine) tCriticalSection mLock;
    u32 mPageCount = 0;
    // Free ids, most recently freed first, linked through the entries.
    u32 mFreeHead = cNullId;
    // Ids never handed out start here.
    u32 mNextFreshId = 1;
    u32 mLiveCount = 0;
    tSlot* mSlots = nullptr;
    u32 mSlotMask = 0;
};
} // namespace Ekr
