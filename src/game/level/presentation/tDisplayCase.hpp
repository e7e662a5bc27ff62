#pragma once

// A row of the front end's 3D display: a circular list of items (the UI item each stands for,
// with the scene file of its model), the index of the item in the middle and whether the front
// end shows this case. The model slots that stand the items around the front end's anchor and
// glide them into place are not built yet: with nothing to wait for, a case with items is
// always ready to turn and never loading.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
struct tDisplayCaseItem
{
    // The UI item the entry stands for, with its item kind (UI3DITEMTYPE: 0 hero, 1 vehicle,
    // 2 turret, 3 wave, 4 blind box, 5 store hero).
    Ekr::tDataStoreObject mObject;
    Ekr::s32 mKind = -1;
    Ekr::tFilePathPtr mModelPath;
};

class tDisplayCase
{
public:
    // Replaces the items; the case starts hidden with the start index in the middle.
    void fSetItems(const tDisplayCaseItem* items, Ekr::u32 count, Ekr::s32 start)
    {
        mItemList.fSetCount(0);
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            mItemList.fPushBack(items[i]);
        }
        mVisible = 0;
        mCurrentIndex = start;
    }
    bool fIsReadyForToggle() const noexcept { return mItemList.fCount() > 0; }
    bool fIsLoading() const noexcept { return false; }
    // One item on, wrapping at the end; false, nothing done, unless ready.
    bool fNext() noexcept
    {
        if (!fIsReadyForToggle())
        {
            return false;
        }
        mCurrentIndex =
            mCurrentIndex + 1 >= static_cast<Ekr::s32>(mItemList.fCount()) ? 0 : mCurrentIndex + 1;
        return true;
    }
    bool fPrevious() noexcept
    {
        if (!fIsReadyForToggle())
        {
            return false;
        }
        mCurrentIndex =
            mCurrentIndex == 0 ? static_cast<Ekr::s32>(mItemList.fCount()) - 1 : mCurrentIndex - 1;
        return true;
    }
    // The item in the middle; null when the index is not below the item count.
    const tDisplayCaseItem* fCurrentItem() const noexcept
    {
        return mCurrentIndex >= 0 && static_cast<Ekr::u32>(mCurrentIndex) < mItemList.fCount()
                   ? &mItemList[static_cast<Ekr::u32>(mCurrentIndex)]
                   : nullptr;
    }
    Ekr::u32 fItemCount() const noexcept { return mItemList.fCount(); }

    Ekr::s32 mCurrentIndex = 0;
    Ekr::s32 mVisible = 0;
    Ekr::tGrowableArray<tDisplayCaseItem> mItemList;
};
} // namespace Gav
