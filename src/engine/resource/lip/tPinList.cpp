#include "engine/resource/lip/tPinList.hpp"

namespace Ekr
{
namespace
{
template <typename tHandle>
bool fPinHandle(tPinList::tIds& list, tHandle&& handle, u32& id) noexcept
{
    id = handle.fId();
    if (!list.fMakeRoom(1))
    {
        return false;
    }
    list.fAppend(id);
    handle.fDetachId();
    return true;
}

template <typename tHandle>
void fReleaseIds(tPinList::tIds& list) noexcept
{
    tInternTable& table = tHandle::fInternTable();
    list.fForEach([&table](u32 id) { table.fRelease(id); });
    list.fClear();
}

// Moves the ids; `to` has room for them.
void fTakeOverIds(tPinList::tIds& to, tPinList::tIds& from) noexcept
{
    if (to.fCount() == 0)
    {
        to.mInPlaceCount = from.mInPlaceCount;
        for (u32 i = 0; i < from.mInPlaceCount; ++i)
        {
            to.mInPlace[i] = from.mInPlace[i];
        }
        to.mMore.fSwap(from.mMore);
    }
    else
    {
        from.fForEach([&to](u32 id) { to.fAppend(id); });
    }
    from.fClear();
}
} // namespace

bool tPinList::tIds::fMakeRoomInBlock(u32 count) noexcept
{
    const u32 total = fCount() + count;
    // Files with more texts than the list holds in place get room for several at once, not
    // one growth per text.
    constexpr u32 cFirstBlock = 8;
    const u32 inBlock = total - cInPlace;
    return mMore.fReserve(mMore.fCapacity() == 0 && inBlock < cFirstBlock ? cFirstBlock : inBlock);
}

void tPinList::tIds::fClear() noexcept
{
    mInPlaceCount = 0;
    // Most lists never needed a block: nothing to give back.
    if (mMore.fCapacity() != 0)
    {
        mMore.fDeleteArray();
    }
}

bool tPinList::fPin(tStringPtr&& handle, u32& id) noexcept
{
    return fPinHandle(mStrings, std::move(handle), id);
}

bool tPinList::fPin(tFilePathPtr&& handle, u32& id) noexcept
{
    return fPinHandle(mPaths, std::move(handle), id);
}

bool tPinList::fTakeOver(tPinList& other) noexcept
{
    if (fCount() != 0 &&
        (!mStrings.fMakeRoom(other.mStrings.fCount()) || !mPaths.fMakeRoom(other.mPaths.fCount())))
    {
        return false;
    }
    fTakeOverIds(mStrings, other.mStrings);
    fTakeOverIds(mPaths, other.mPaths);
    return true;
}

void tPinList::fReleaseAll() noexcept
{
    fReleaseIds<tStringPtr>(mStrings);
    fReleaseIds<tFilePathPtr>(mPaths);
}
} // namespace Ekr
