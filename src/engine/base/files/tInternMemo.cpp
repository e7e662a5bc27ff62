#include "engine/base/files/tInternMemo.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tInternTable.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
thread_local tInternMemo* tActiveMemo = nullptr;
} // namespace

tInternMemo* tInternMemo::fActive() noexcept
{
    return tActiveMemo;
}

tInternMemo::tScope::tScope(tInternMemo& memo) noexcept : mOuter(tActiveMemo)
{
    tActiveMemo = &memo;
}

tInternMemo::tScope::~tScope()
{
    tActiveMemo = mOuter;
}

u32 tInternMemo::fInternPath(std::string_view text) noexcept
{
    // A text longer than the memo's store is never kept, so never looked up either.
    if (text.size() > cTextBytes)
    {
        return tFilePathPtr::fInternId(text);
    }
    const auto length = static_cast<u32>(text.size());
    const u32 hash = fMurmurHash2(text.data(), length, 0x9E3779B9u);
    u32 at = hash & (cSlotCount - 1);
    // Linear probing over a table never more than three quarters full: an empty slot ends it.
    for (; mSlots[at].mId != 0; at = (at + 1) & (cSlotCount - 1))
    {
        const tSlot& slot = mSlots[at];
        if (slot.mHash == hash && slot.mLength == length &&
            std::memcmp(mText + slot.mTextAt, text.data(), length) == 0)
        {
            fPathInternTable().fAddRef(slot.mId);
            return slot.mId;
        }
    }
    const u32 id = tFilePathPtr::fInternId(text);
    if (id != tInternTable::cNullId && mCount < cMaxEntries && text.size() <= cTextBytes - mTextUsed)
    {
        // The memo's own reference.
        fPathInternTable().fAddRef(id);
        std::memcpy(mText + mTextUsed, text.data(), length);
        mSlots[at] = {hash, id, mTextUsed, length};
        mTextUsed += length;
        ++mCount;
    }
    return id;
}

void tInternMemo::fClear() noexcept
{
    if (mCount == 0)
    {
        return;
    }
    tInternTable& table = fPathInternTable();
    for (tSlot& slot : mSlots)
    {
        if (slot.mId != 0)
        {
            table.fRelease(slot.mId);
        }
        slot = {};
    }
    mTextUsed = 0;
    mCount = 0;
}
} // namespace Ekr
