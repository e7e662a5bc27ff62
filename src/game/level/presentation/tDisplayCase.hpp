#pragma once

// A row of the front end's 3D display: a circular list of items (the UI item each stands for,
// with the scene file of its model), the index of the item in the middle and whether the front
// end shows this case. Seven slots, positions -3 to 3, stand the items' models in a shallow V
// around the front end's anchor: the rules of their places, of the item each shows, of a model
// gliding to its slot and of the middle model's spin are here, with the slots that request,
// spawn, hand on and glide the models. Loading and spawning go through `tDisplayCaseModels`
// (the game's resource depot and current level by default).
//
// A case filled with items alone (no scene to stand its models in) has no slots placed: it
// turns whenever it has items, with nothing to wait for.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Ekr
{
class tEntity;
class tResource;
}

namespace Gav
{
struct tDisplayCaseItem
{
    // The item kinds (UI3DITEMTYPE).
    static constexpr Ekr::s32 cKindHero = 0;
    static constexpr Ekr::s32 cKindVehicle = 1;
    static constexpr Ekr::s32 cKindTurret = 2;
    static constexpr Ekr::s32 cKindWave = 3;
    static constexpr Ekr::s32 cKindBlindBox = 4;
    static constexpr Ekr::s32 cKindStoreHero = 5;

    // The UI item the entry stands for, with its item kind.
    Ekr::tDataStoreObject mObject;
    Ekr::s32 mKind = -1;
    Ekr::tFilePathPtr mModelPath;
};

class tDisplayCase;
class tPlayer;

// Where the case's models come from and go to.
class tDisplayCaseModels
{
public:
    virtual ~tDisplayCaseModels() = default;
    // The entity new models spawn under; null while there is no level (slots then wait).
    virtual Ekr::tEntity* fSpawnParent() = 0;
    // The scene resource of the model file, its load started at priority 2 when it has no
    // data and none runs; null when there is no such resource.
    virtual Ekr::tResourcePtr fRequestScene(const Ekr::tFilePathPtr& path, const void* requester) = 0;
    // Data present and no load in progress.
    virtual bool fIsLoaded(const Ekr::tResource& scene) = 0;
    // A new child of the parent holding the loaded scene; null when it spawns nothing.
    virtual Ekr::tEntity* fSpawn(Ekr::tEntity& parent, const Ekr::tResource& scene) = 0;
    // Readies a spawned model for display: its standard physics disabled, a unit marked as a
    // display model with its table's display scale applied to the target's rotation.
    virtual void fPrepare(Ekr::tEntity& model, Ekr::Math::tMat3f& target) = 0;
    // The root searched for the anchor and the player shown to when the case is given none.
    virtual Ekr::tEntity* fDefaultRoot() = 0;
    virtual tPlayer* fDefaultPlayer() = 0;

    // The game's (beside the level logic): the scene depot, the current level, the level's first
    // player.
    static tDisplayCaseModels& fGame();
    // The units' part of the game's `fPrepare` (creation type and display scale), installed by
    // the code that knows units; null leaves units as spawned.
    using tUnitPreparer = void (*)(Ekr::tEntity& model, Ekr::Math::tMat3f& target);
    static void fSetUnitPreparer(tUnitPreparer preparer) noexcept;
};

// One place of the row and the model standing in it.
struct tDisplayCaseSlot
{
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
    Ekr::Math::tMat3f mBase = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tVec3f mOffset{0.0f};
    Ekr::s32 mPosition = 0;
    Ekr::tResourcePtr mPendingModel;
    tDisplayCase* mOwner = nullptr;

    void fRequestModel(const Ekr::tFilePathPtr& path);
    // Spawns a model that finished loading, or glides the one standing towards the target.
    void fUpdate(Ekr::f32 time);
    // Takes over the other slot's pending model, else its model.
    void fTakeFrom(tDisplayCaseSlot& other);
    // Deletes the model (deferred) and lets it go.
    void fRelease();
    bool fHasArrived() const;
    void fSetOffset(const Ekr::Math::tVec3f& offset) noexcept { mOffset = offset; }
    void fMatchOffset(const tDisplayCaseSlot& other) noexcept
    {
        mOffset = other.mBase.fTranslation() + other.mOffset - mBase.fTranslation();
    }
    void fClearOffset() noexcept { mOffset = Ekr::Math::tVec3f(0.0f); }
    Ekr::Math::tVec3f fTargetPosition() const noexcept { return mBase.fTranslation() + mOffset; }
    Ekr::Math::tMat3f fTargetTransform() const noexcept
    {
        Ekr::Math::tMat3f target = mBase;
        target.fSetTranslation(fTargetPosition());
        return target;
    }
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
    void fSetItems(const tDisplayCaseItem* items, Ekr::u32 count, Ekr::s32 start);
    // The same, then the seven slots placed around the root's "unitSpawnAnchor" (the default
    // root without one) and their models requested; without an anchor or a player the slots
    // stay as they were. The player is only asked for then: the case keeps none.
    void fSetItems(Ekr::tEntity* root, tPlayer* player, const tDisplayCaseItem* items, Ekr::u32 count,
                   Ekr::s32 start);
    // Every slot's model in its place; a case with placed slots waits for all seven.
    bool fIsReadyForToggle() const;
    bool fIsLoading() const;
    // One item on, wrapping at the end; false, nothing done, unless ready.
    bool fNext();
    bool fPrevious();
    void fTick(Ekr::f32 time);
    // Requests the right item's model for every slot; nothing without items.
    void fRefresh();
    // Turns the middle model by the input towards the direction.
    void fSpin(Ekr::f32 input, bool positive);
    // Where models load and spawn; the game's unless set (tests).
    void fSetModels(tDisplayCaseModels* models) noexcept { mModels = models; }
    tDisplayCaseModels& fModels() const { return mModels != nullptr ? *mModels : tDisplayCaseModels::fGame(); }
    tDisplayCaseSlot& fSlot(Ekr::u32 index) noexcept { return mSlots[index]; }
    const tDisplayCaseSlot& fSlot(Ekr::u32 index) const noexcept { return mSlots[index]; }
    bool fSlotsPlaced() const noexcept { return mSlotsPlaced; }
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

private:
    void fStoreItems(const tDisplayCaseItem* items, Ekr::u32 count, Ekr::s32 start);
    // Points the slots back at this case (a copied case's slots still name the original).
    void fOwnSlots() noexcept;

    tDisplayCaseSlot mSlots[cSlotCount];
    Ekr::tEntityWeakPtr mRoot;
    tDisplayCaseModels* mModels = nullptr;
    bool mSlotsPlaced = false;
};
} // namespace Gav
