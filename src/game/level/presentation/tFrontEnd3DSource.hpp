#pragma once

// What the front end's 3D display reads about the player of its slot, and what it asks of the
// scene: the player's hero items and store offers, the UI items made for the store's offers,
// the gamepad's right stick, the reward models and where they stand. The front end's UI data
// and the players answer through one object; the one installed by default knows no player, so
// the cases keep what they were given and no reward appears.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
struct tDisplayCaseItem;

class tFrontEnd3DSource
{
public:
    // A hero item of the player's UI data, under its hero-table row, with the model it shows
    // (the locked store model unless the hero is owned or unlocked by default).
    struct tHeroItem
    {
        Ekr::tStringPtr mRowName;
        Ekr::tDataStoreObject mItem;
        Ekr::tFilePathPtr mModelPath;
    };
    // An offer of one of the store's collections.
    struct tOffer
    {
        Ekr::tDataStoreObject mOffer;
        bool mAvailable = false;
        Ekr::tFilePathPtr mModelPath;
        Ekr::s32 mHeroIndex = -1;
    };

    virtual ~tFrontEnd3DSource() = default;

    // Whether the slot's player exists and has a user; only then are cases built.
    virtual bool fHasUser(Ekr::s32 player) const = 0;
    virtual void fHeroItems(Ekr::s32 player, Ekr::tGrowableArray<tHeroItem>& out) const = 0;
    virtual void fHeroTableRows(Ekr::tGrowableArray<Ekr::tStringPtr>& out) const = 0;
    // The player's current hero; false when the UI data has none.
    virtual bool fCurrentHero(Ekr::s32 player, tHeroItem& out) const = 0;
    // The current hero's sub-items of the list ("vehicles", "turrets", "wave"), each with its
    // model for the hero's country and its item kind.
    virtual void fHeroSubItems(Ekr::s32 player, const char* list,
                               Ekr::tGrowableArray<tDisplayCaseItem>& out) const = 0;
    // Whether the player has a store, and the offers of one of its collections.
    virtual bool fHasStore(Ekr::s32 player) const = 0;
    virtual void fStoreOffers(Ekr::s32 player, const char* collection,
                              Ekr::tGrowableArray<tOffer>& out) const = 0;
    // A UI item of the kind (4 blind box, 5 store hero) for an offer, with its number.
    virtual Ekr::tDataStoreObject fMakeStoreItem(Ekr::s32 kind, Ekr::s32 number, const tOffer& offer) = 0;
    // The gamepad button's magnitude while the player's gamepad holds it, else false.
    virtual bool fButtonHeld(Ekr::s32 player, const char* button, Ekr::f32& magnitude) const = 0;
    // The player's blind-box rewards (the opened boxes, each presented by the box's scene) and
    // the model scene of the first hero reward (false without one).
    virtual Ekr::u32 fBlindBoxRewardCount(Ekr::s32 player) const = 0;
    virtual Ekr::tFilePathPtr fBlindBoxRewardScene(Ekr::s32 player, Ekr::u32 index) const = 0;
    virtual bool fHeroRewardScene(Ekr::s32 player, Ekr::tFilePathPtr& out) const = 0;
    // Loads the scene (waiting for it), keeps it as the last reward and spawns it below the
    // level; null when it cannot be spawned.
    virtual Ekr::tEntity* fSpawnReward(const Ekr::tFilePathPtr& scene) = 0;
    // Calls the spawned model's script method "DisableIdle" when its logic has one.
    virtual void fDisableIdle(Ekr::tEntity& model) = 0;
    // The level's named object's matrix (false when there is none), the camera of the player's
    // viewport and a move of a model.
    virtual bool fNamedObject(const char* name, Ekr::Math::tMat3f& out) const = 0;
    virtual Ekr::Math::tMat3f fCameraMatrix(Ekr::s32 player) const = 0;
    virtual void fMoveTo(Ekr::tEntity& model, const Ekr::Math::tMat3f& xform) = 0;
    // The player buys the UI item of the kind; the purchase's result.
    virtual Ekr::s32 fPurchase(Ekr::s32 player, const tDisplayCaseItem& item) = 0;

    // The object the records use; the one that knows no player unless another is installed.
    static tFrontEnd3DSource& fGet() noexcept;
    // Installs a source (null puts the default back); the caller keeps it alive.
    static void fInstall(tFrontEnd3DSource* source) noexcept;
};
} // namespace Gav
