#include "engine/resource/lip/tPinList.hpp"

namespace Ekr
{
namespace
{
template <typename tHandle>
bool fPinHandle(tGrowableArray<u32>& list, tHandle&& handle, u32& id) noexcept
{
    id = handle.fId();
    if (list.fPushBack(id) == nullptr)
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

void tPinList::fReleaseAll() noexcept
{
    fReleaseIds<tStringPtr>(mStrings);
    fReleaseIds<tFilePathPtr>(mPaths);
}
} // namespace Ekr
