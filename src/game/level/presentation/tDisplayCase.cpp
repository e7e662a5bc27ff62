/*
 * Brings models into the row in two stages: a request leaves a pending resource in a slot, and a
 * later update spawns it once loaded, then glides whatever stands there towards the slot's target.
 * Turning the row hands entities and pending requests from neighbour to neighbour and requests
 * just the one model that enters. Slots reach the loader, the level and the visibility flag
 * through their owner, so the case claims its slots before using them. A placed case refuses to
 * turn until all seven models have arrived, so the caller has to keep ticking it.
 */
#include "game/level/presentation/tDisplayCase.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <cmath>
#include <cstdlib>

namespace Gav
{
using namespace Ekr;

namespace
{
// The two separations are read when slots are placed, so a changed value shows at the next
// placing; the threshold and the rotation are read on each use.
tDevVarFloat gModelWidthSeparation("DisplayCase_ModelWidthSeperation", 3.0f);
tDevVarFloat gModelDepthSeparation("DisplayCase_ModelDepthSeperation", 2.0f);
// Must stay above cGlideStopDistance (0.1): a model stops gliding anywhere within that distance,
// and with a smaller threshold it could rest there without ever counting as arrived.
tDevVarFloat gToggleDistanceThreshold("DisplayCase_DisplayModel_ToggleDistanceThreshold", 0.38f);
tDevVarFloat gModelRotation("DisplayCase_ModelRotation", 0.1f);
constexpr u32 cSlots = static_cast<u32>(tDisplayCase::cSlotCount);
} // namespace

// Slots ---------------------------------------------------------------------------------------

void tDisplayCaseSlot::fRequestModel(const tFilePathPtr& path)
{
    // Replaces any earlier request. An empty path clears it, and the model already standing stays
    // until a new one has loaded.
    mPendingModel = path.fEmpty() || mOwner == nullptr ? tResourcePtr() : mOwner->fModels().fRequestScene(path, this);
}

void tDisplayCaseSlot::fUpdate(f32 time)
{
    if (mOwner == nullptr)
    {
        return;
    }
    tDisplayCaseModels& models = mOwner->fModels();
    tEntity* parent = models.fSpawnParent();
    // With no level to spawn into, the pending model is kept and tried again at the next update.
    if (parent == nullptr)
    {
        return;
    }
    if (mPendingModel && models.fIsLoaded(*mPendingModel))
    {
        tEntity* spawned = models.fSpawn(*parent, *mPendingModel);
        // The old model goes only once its replacement has loaded, so the place is not empty while
        // loading. If the spawn gave null, the slot ends up empty and the request is still
        // dropped.
        if (mEntity)
        {
            mEntity->fDelete();
        }
        mEntity = spawned;
        if (spawned != nullptr)
        {
            Math::tMat3f target = fTargetTransform();
            // Has to run before the transform is applied, because it may change the target matrix,
            // for example by a display scale. A new model appears directly in its place, without
            // gliding.
            models.fPrepare(*spawned, target);
            spawned->fTransformWorld(target);
        }
        mPendingModel.fRelease();
        return;
    }
    if (!mEntity)
    {
        return;
    }
    const Math::tVec3f at = mEntity->fGetPosition();
    const Math::tVec3f to = tDisplayCase::fGlide(at, fTargetPosition(), time);
    // fGlide returns its start point unchanged once the model is close enough, so a resting model
    // is not translated at all.
    if (to != at)
    {
        mEntity->fTranslate(to - at);
    }
    // Applied at each update rather than when mVisible changes, so setting the flag is enough and
    // the standing models follow on the next tick.
    Gfx::tRenderableEntity::fSetInvisibleRecursive(*mEntity, mOwner->mVisible == 0);
}

void tDisplayCaseSlot::fTakeFrom(tDisplayCaseSlot& other)
{
    if (mEntity && mEntity == other.mEntity)
    {
        return;
    }
    fRelease();
    fUpdate(0.0f);
    // Zero time moves nothing, but a pending model that has finished loading spawns now, so the
    // other slot can hand on a standing entity instead of a request.
    other.fUpdate(0.0f);
    if (other.mPendingModel)
    {
        // The model still loading replaces the one the other slot shows, which would otherwise
        // stay in the scene with no slot to move or remove it.
        mPendingModel = other.mPendingModel;
        other.mPendingModel.fRelease();
        other.fRelease();
        return;
    }
    // Only the reference changes hands: the entity keeps its position in the scene, and later
    // updates glide it to this slot's own target. The other slot lets go without deleting it.
    mEntity = other.mEntity;
    other.mEntity.fRelease();
}

void tDisplayCaseSlot::fRelease()
{
    // Affects the standing model only; a pending request stays and can still spawn later.
    if (mEntity)
    {
        mEntity->fDelete();
    }
    mEntity.fRelease();
}

bool tDisplayCaseSlot::fHasArrived() const
{
    return mEntity && tDisplayCase::fHasArrived(mEntity->fGetPosition(), fTargetPosition());
}

// The case ------------------------------------------------------------------------------------

void tDisplayCase::fOwnSlots() noexcept
{
    // Otherwise the slots of a copied case would load through the original's models and follow the
    // original's mVisible.
    for (tDisplayCaseSlot& slot : mSlots)
    {
        slot.mOwner = this;
    }
}

void tDisplayCase::fStoreItems(const tDisplayCaseItem* items, u32 count, s32 start)
{
    // Copied out first: the source may be this case's own list.
    tGrowableArray<tDisplayCaseItem> copied;
    for (u32 i = 0; i < count; ++i)
    {
        copied.fPushBack(items[i]);
    }
    mItemList = copied;
    mVisible = 0;
    // Stored as given, without a range check: fItemIndexAt wraps it, while fCurrentItem returns
    // null when it lies outside the list.
    mCurrentIndex = start;
}

void tDisplayCase::fSetItems(const tDisplayCaseItem* items, u32 count, s32 start)
{
    // Slots are not touched here, so a case already placed goes on showing its old models until
    // fRefresh requests the new ones.
    fStoreItems(items, count, start);
}

void tDisplayCase::fSetItems(tEntity* root, tPlayer* player, const tDisplayCaseItem* items, u32 count, s32 start)
{
    fOwnSlots();
    mRoot = tEntityWeakPtr(root);
    fStoreItems(items, count, start);
    tEntity* searched = root != nullptr ? root : fModels().fDefaultRoot();
    tEntity* anchor = searched != nullptr ? searched->fFirstChildWithName(tStringPtr(cAnchorName), true) : nullptr;
    tPlayer* shownTo = player != nullptr ? player : fModels().fDefaultPlayer();
    if (anchor == nullptr || shownTo == nullptr)
    {
        return;
    }
    for (u32 k = 0; k < cSlots; ++k)
    {
        tDisplayCaseSlot& slot = mSlots[k];
        slot.fRelease();
        // Slot 0 gets position -3, slot 3 the middle at 0 and slot 6 position 3.
        slot.mPosition = static_cast<s32>(k) - cMiddleSlot;
        slot.mBase = fSlotBase(anchor->fGetMatrix(), slot.mPosition);
    }
    mSlotsPlaced = true;
    fRefresh();
}

void tDisplayCase::fRefresh()
{
    fOwnSlots();
    const u32 count = mItemList.fCount();
    if (count == 0)
    {
        return;
    }
    for (u32 k = 0; k < cSlots; ++k)
    {
        // A list shorter than the row repeats: two items with index 0 give 1, 0, 1, 0, 1, 0, 1,
        // and each slot spawns its own copy.
        const s32 item = fWrapIndex(mCurrentIndex + static_cast<s32>(k) - cMiddleSlot, count);
        mSlots[k].fRequestModel(mItemList[static_cast<u32>(item)].mModelPath);
    }
}

void tDisplayCase::fTick(f32 time)
{
    fOwnSlots();
    for (tDisplayCaseSlot& slot : mSlots)
    {
        slot.fUpdate(time);
    }
}

bool tDisplayCase::fIsReadyForToggle() const
{
    if (mItemList.fCount() == 0)
    {
        return false;
    }
    if (!mSlotsPlaced)
    {
        return true;
    }
    for (const tDisplayCaseSlot& slot : mSlots)
    {
        // A slot with no model standing has not arrived either, so this waits for loading as well
        // as for gliding.
        if (!slot.fHasArrived())
        {
            return false;
        }
    }
    return true;
}

bool tDisplayCase::fIsLoading() const
{
    for (const tDisplayCaseSlot& slot : mSlots)
    {
        // A model that has loaded but not yet spawned no longer counts, so false here does not
        // mean the case can turn.
        if (slot.mPendingModel && slot.mPendingModel->fIsLoading())
        {
            return true;
        }
    }
    return false;
}

bool tDisplayCase::fNext()
{
    if (!fIsReadyForToggle())
    {
        return false;
    }
    const u32 count = mItemList.fCount();
    if (mSlotsPlaced)
    {
        fOwnSlots();
        mSlots[0].fRelease();
        // Runs from the left so that each slot takes its right neighbour's model before that
        // neighbour is refilled.
        for (u32 k = 0; k + 1 < cSlots; ++k)
        {
            mSlots[k].fTakeFrom(mSlots[k + 1]);
        }
        // mCurrentIndex still holds the old middle, hence the extra 1: with five items and index 0
        // the entering item is 0 + 3 + 1 = 4.
        const s32 entering = fWrapIndex(mCurrentIndex + cMiddleSlot + 1, count);
        mSlots[cSlots - 1].fRequestModel(mItemList[static_cast<u32>(entering)].mModelPath);
    }
    mCurrentIndex = mCurrentIndex + 1 >= static_cast<s32>(count) ? 0 : mCurrentIndex + 1;
    return true;
}

bool tDisplayCase::fPrevious()
{
    if (!fIsReadyForToggle())
    {
        return false;
    }
    const u32 count = mItemList.fCount();
    if (mSlotsPlaced)
    {
        fOwnSlots();
        mSlots[cSlots - 1].fRelease();
        // Mirrors fNext and so runs from the right; the other order would pass one model down the
        // whole row.
        for (u32 k = cSlots - 1; k > 0; --k)
        {
            mSlots[k].fTakeFrom(mSlots[k - 1]);
        }
        // With five items and index 1 this is 1 - 3 - 1 = -3, which wraps to item 2.
        const s32 entering = fWrapIndex(mCurrentIndex - cMiddleSlot - 1, count);
        mSlots[0].fRequestModel(mItemList[static_cast<u32>(entering)].mModelPath);
    }
    mCurrentIndex = mCurrentIndex == 0 ? static_cast<s32>(count) - 1 : mCurrentIndex - 1;
    return true;
}

void tDisplayCase::fSpin(f32 input, bool positive)
{
    tEntity* middle = mSlots[cMiddleSlot].mEntity.fGetRawPtr();
    if (middle != nullptr)
    {
        middle->fSetParentRelativeXForm(fSpun(middle->fParentRelativeXForm(), input, positive));
    }
}

s32 tDisplayCase::fWrapIndex(s32 index, u32 count) noexcept
{
    // An empty list has to leave here, since adding or subtracting zero would keep the loops below
    // running forever.
    if (count == 0)
    {
        return -1;
    }
    const s32 turn = static_cast<s32>(count);
    // Steps by whole turns because the remainder of a negative number is not positive in C++: -9
    // with five items goes to -4, then 1.
    while (index < 0)
    {
        index += turn;
    }
    while (index >= turn)
    {
        index -= turn;
    }
    return index;
}

Math::tMat3f tDisplayCase::fSlotBase(const Math::tMat3f& anchor, s32 position) noexcept
{
    Math::tMat3f base = anchor;
    Math::tVec3f at = anchor.fTranslation();
    // Moves along the coordinate axes, not the anchor's own, and keeps the anchor's rotation. With
    // the default separations, an anchor at (10, 1, 5) puts position -2 at (4, 1, 1).
    at.x += static_cast<f32>(position) * gModelWidthSeparation.fValue();
    at.z -= static_cast<f32>(std::abs(position)) * gModelDepthSeparation.fValue();
    base.fSetTranslation(at);
    return base;
}

Math::tVec3f tDisplayCase::fGlide(const Math::tVec3f& from, const Math::tVec3f& to, f32 time) noexcept
{
    const Math::tVec3f d = to - from;
    const f32 h = d.fLength();
    // Written as a negation so that a NaN distance also stays put; it also keeps the division by h
    // below away from zero.
    if (!(h > cGlideStopDistance))
    {
        return from;
    }
    f32 step = time * cGlideSpeed;
    if (h < 1.0f)
    {
        // At distance 0.5 and time 0.01 the step is 0.12 x 0.25 = 0.03.
        step *= h * h;
    }
    return from + d * (step / h);
}

bool tDisplayCase::fHasArrived(const Math::tVec3f& at, const Math::tVec3f& target) noexcept
{
    const f32 dx = target.x - at.x;
    const f32 dz = target.z - at.z;
    return std::sqrt(dx * dx + dz * dz) < gToggleDistanceThreshold.fValue();
}

Math::tMat3f tDisplayCase::fSpun(const Math::tMat3f& model, f32 input, bool positive) noexcept
{
    // Half the turn goes into the quaternion's angle, which turns by twice that.
    const f32 half = gModelRotation.fValue() * (positive ? 1.0f : -1.0f) * std::fabs(input) * 0.5f;
    const f32 angle = 2.0f * half;
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // About the model's own vertical axis: its other two axes turn in their plane.
    const Math::tVec3f x = model.fXAxis();
    const Math::tVec3f z = model.fZAxis();
    Math::tMat3f spun = model;
    spun.fSetXAxis(x * c - z * s);
    spun.fSetZAxis(x * s + z * c);
    return spun;
}
} // namespace Gav
