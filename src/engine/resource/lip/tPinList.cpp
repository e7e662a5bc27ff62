#include "engine/resource/lip/tPinList.hpp"

namespace Ekr
{
namespace
{
template <typename tHandle>
bool fPinHandle(tGrowableArray<u32>& list, tHandle&& handle, u32& id) noexcept
{
    id = handle.fId();
    // Files hold a few texts each: room for them at the first, not one growth per text.
    constexpr u32 cFirstRoom = 8;
    if ((list.fCapacity() == 0 && !list.fReserve(cFirstRoom)) || list.fPushBack(id) == nullptr)
    {
        return false;
    }
    handle.fDetachId();
    return true;
}

template <typename tHandle>
void fReleaseIds(tGrowableArray<u32>& list) noexcept
{
    for (const u32 id : list)
    {
        tHandle::fAdoptId(id);
    }
    list.fDeleteArray();
}
} // namespace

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
    if (fCount() == 0)
    {
        mStrings.fSwap(other.mStrings);
        mPaths.fSwap(other.mPaths);
        return true;
    }
    if (!mStrings.fReserve(mStrings.fCount() + other.mStrings.fCount()) ||
        !mPaths.fReserve(mPaths.fCount() + other.mPaths.fCount()))
    {
        return false;
    }
    for (const u32 id : other.mStrings)
    {
        mStrings.fPushBack(id);
    }
    for (const u32 id : other.mPaths)
    {
        mPaths.fPushBack(id);
    }
    other.mStrings.fDeleteArray();
    other.mPaths.fDeleteArray();
    return true;
}

void tPinList::fReleaseAll() noexcept
{
    fReleaseIds<tStringPtr>(mStrings);
    fReleaseIds<tFilePathPtr>(mPaths);
}
} // namespace Ekr
