#pragma once

// A row of the front end's 3D display: a circular list of items (the UI item each stands for,
// with the scene file of its model), the index of the item in the middle and whether the front
// end shows this case. Seven slots, positions -3 to 3, stand the items' models in a shallow V
// around the front end's anchor: the rules of their places, of the item each shows, of a model
// gliding to its slot and of the middle model's spin are here; the slots holding and loading the
// models are not built yet, so with nothing to wait for a case with items is always ready to
// turn and never loading.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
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
    static constexpr Ekr::s32 cSlotCount = 7;
    static constexpr Ekr::s32 cMiddleSlot = 3;
    static constexpr const char* cAnchorName = "unitSpawnAnchor";
    // A model farther than this from its slot glides at this many units a second per unit of
    // distance beyond 1, slowing with the square of the distance below 1.
    static constexpr Ekr::f32 cGlideSpeed = 12.0f;
    static constexpr Ekr::f32 cGlideStopDistance = 0.1f;

    // The index brought into 0 to count - 1 by whole turns of the list; -1 for an empty list.
    static Ekr::s32 fWrapIndex(Ekr::s32 index, Ekr::u32 count) noexcept;
    // The item the slot at the position (-3 to 3) shows; -1 without items.
    Ekr::s32 fItemIndexAt(Ekr::s32 position) const noexcept
    {
        return fWrapIndex(mCurrentIndex + position, mItemList.fCount());
    }
    // The place of the slot at the position: the anchor's matrix moved sideways by the position
    // times DisplayCase_ModelWidthSeperation and back by its distance from the middle times
    // DisplayCase_ModelDepthSeperation.
    static Ekr::Math::tMat3f fSlotBase(const Ekr::Math::tMat3f& anchor, Ekr::s32 position) noexcept;
    // Where a model at `from` is after gliding for the time towards `to`: it stays within 0.1.
    static Ekr::Math::tVec3f fGlide(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& to, Ekr::f32 time) noexcept;
    // Within DisplayCase_DisplayModel_ToggleDistanceThreshold of its target on the ground plane.
    static bool fHasArrived(const Ekr::Math::tVec3f& at, const Ekr::Math::tVec3f& target) noexcept;
    // The middle model's parent-relative matrix after a spin by the input (its size, towards the
    // direction given): DisplayCase_ModelRotation x |input| radians about its own vertical axis.
    static Ekr::Math::tMat3f fSpun(const Ekr::Math::tMat3f& model, Ekr::f32 input, bool positive) noexcept;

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
