/*
 * Supplies a front end's 3D displays with heroes, store offers, rewards, input and camera data,
 * and carries out purchases made from them. Items are passed around as an untyped instance pointer
 * with a type name and a kind, and the purchase step uses the kind to cast the pointer back, so
 * the two must stay in step. Store items made here are cached in the source, as is the last reward
 * scene that was requested. Lookups start from a player index and give an empty, null or false
 * answer when the player or its data is missing.
 */
#include "game/app/services/tGameFrontEnd3DSource.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/presentation/tDisplayCase.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tStore.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/user/tUser.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
using tKind = tDisplayCaseItem;

constexpr u32 cRewardLoadPriority = 2;

// The data store takes a mutable pointer, hence the cast. The type name must be that of the object
// the pointer really addresses, since the compiler cannot check the pair.
tDataStoreObject fObject(const void* instance, const char* typeName)
{
    return tFuiDataStore::fInstance().fObject(const_cast<void*>(instance), typeName);
}

// The index is checked at both ends: with three heroes, -1 and 3 both give null. The result points
// into the player's own hero list, so it should not be kept across a change to that list.
const tHeroUIItem* fCurrentHeroItem(const tPlayer& player)
{
    const s32 index = player.fData().fCurrentHeroIndex();
    const std::vector<tHeroUIItem>& heroes = player.fData().fHeroes();
    return index >= 0 && static_cast<std::size_t>(index) < heroes.size()
               ? &heroes[static_cast<std::size_t>(index)]
               : nullptr;
}

// A hero is shown unlocked when the table unlocks it by default or the player owns it.
tFrontEnd3DSource::tHeroItem fHeroItem(const tHeroUIItem& hero)
{
    const tHeroRecord* const record = hero.fRecord();
    const bool locked = record == nullptr || record->fIsLocked();
    tFrontEnd3DSource::tHeroItem item;
    // A negative index has no table row, so both the row name here and the model path below come
    // out empty.
    item.mRowName =
        hero.mIndex >= 0 ? tHeroTable::fInstance().fRowName(static_cast<u32>(hero.mIndex)) : tStringPtr();
    item.mItem = fObject(&hero, "tHeroUIItem");
    item.mModelPath = tGameFrontEnd3DSource::fHeroModel(hero.mIndex, locked);
    return item;
}

// Appends entries until the accessor returns null, so the accessor must do that past its last item
// or the loop would not end. With two items, indices 0 and 1 are added and index 2 stops it.
// Existing entries of the output are kept.
template <typename tItem, typename tAt>
void fAddSubItems(tAt at, s32 kind, const char* typeName, tGrowableArray<tDisplayCaseItem>& out)
{
    for (u32 i = 0;; ++i)
    {
        const tItem* const item = at(i);
        if (item == nullptr)
        {
            return;
        }
        out.fPushBack(tDisplayCaseItem{fObject(item, typeName), kind, item->fPreviewScene()});
    }
}
} // namespace

// The cached store items are owned by this object, so the instances handed out by fMakeStoreItem
// end with it.
tGameFrontEnd3DSource::~tGameFrontEnd3DSource() = default;

// The sign is checked before the cast, because -1 would turn into 4294967295 as an unsigned index.
tPlayer* tGameFrontEnd3DSource::fPlayerAt(s32 player) const noexcept
{
    return player >= 0 ? mApp.fPlayer(static_cast<u32>(player)) : nullptr;
}

// The locked flag picks which column of the hero's row gives the path; a negative row yields an
// empty path without touching the table.
tFilePathPtr tGameFrontEnd3DSource::fHeroModel(s32 heroRow, bool locked)
{
    if (heroRow < 0)
    {
        return {};
    }
    return tHeroTable::fInstance().fPathCell(locked ? tHeroTable::cLockedStoreEkrml : tHeroTable::cEkrml,
                                             heroRow);
}

bool tGameFrontEnd3DSource::fHasUser(s32 player) const
{
    const tPlayer* const found = fPlayerAt(player);
    return found != nullptr && found->fUser() != nullptr;
}

void tGameFrontEnd3DSource::fHeroItems(s32 player, tGrowableArray<tHeroItem>& out) const
{
    if (const tPlayer* const found = fPlayerAt(player))
    {
        for (const tHeroUIItem& hero : found->fData().fHeroes())
        {
            out.fPushBack(fHeroItem(hero));
        }
    }
}

// Lists the whole hero table, whichever heroes a player has.
void tGameFrontEnd3DSource::fHeroTableRows(tGrowableArray<tStringPtr>& out) const
{
    const tHeroTable& table = tHeroTable::fInstance();
    for (u32 row = 0; row < table.fRowCount(); ++row)
    {
        out.fPushBack(table.fRowName(row));
    }
}

// The output is written only on success; on false the caller's item keeps its old value.
bool tGameFrontEnd3DSource::fCurrentHero(s32 player, tHeroItem& out) const
{
    const tPlayer* const found = fPlayerAt(player);
    const tHeroUIItem* const hero = found != nullptr ? fCurrentHeroItem(*found) : nullptr;
    if (hero == nullptr)
    {
        return false;
    }
    out = fHeroItem(*hero);
    return true;
}

void tGameFrontEnd3DSource::fHeroSubItems(s32 player, const char* list,
                                          tGrowableArray<tDisplayCaseItem>& out) const
{
    const tPlayer* const found = fPlayerAt(player);
    const tHeroUIItem* const hero = found != nullptr ? fCurrentHeroItem(*found) : nullptr;
    if (hero == nullptr || list == nullptr)
    {
        return;
    }
    // Copied into a string so the comparisons below test the text and not the pointer. A name
    // other than these three adds nothing.
    const std::string name(list);
    if (name == "vehicles")
    {
        fAddSubItems<tVehicleUIItem>([hero](u32 i) { return hero->fVehicle(i); }, tKind::cKindVehicle,
                                     "tVehicleUIItem", out);
    }
    else if (name == "turrets")
    {
        fAddSubItems<tTurretUIItem>([hero](u32 i) { return hero->fTurret(i); }, tKind::cKindTurret, "tTurretUIItem",
                                    out);
    }
    else if (name == "wave")
    {
        fAddSubItems<tHeroWavesUIItem>([hero](u32 i) { return hero->fWave(i); }, tKind::cKindWave,
                                       "tHeroWavesUIItem", out);
    }
}

bool tGameFrontEnd3DSource::fHasStore(s32 player) const
{
    const tPlayer* const found = fPlayerAt(player);
    return found != nullptr && found->fStore() != nullptr;
}

void tGameFrontEnd3DSource::fStoreOffers(s32 player, const char* collection,
                                         tGrowableArray<tOffer>& out) const
{
    const tPlayer* const found = fPlayerAt(player);
    const tStore* const store = found != nullptr ? found->fStore() : nullptr;
    if (store == nullptr || collection == nullptr)
    {
        return;
    }
    tStoreCustomer* const customer = &found->fStoreCustomer();
    store->fForEachCollectionWithSection(tStringPtr(collection),
                                         [&](const tStoreOfferCollection& offers)
                                         {
                                             // Offers the customer cannot get are listed too,
                                             // marked through mAvailable, so the caller decides
                                             // how to present them.
                                             for (s32 i = 0; i < offers.fOfferCount(); ++i)
                                             {
                                                 tStoreOffer* const offer = offers.fOffer(i);
                                                 tOffer entry;
                                                 entry.mOffer = fObject(offer, "tStoreOffer");
                                                 entry.mAvailable = offer->fIsAvailableFor(customer);
                                                 entry.mModelPath = offer->fStoreEkrmlPath();
                                                 // The offer refers to its hero by a table key, which
                                                 // is turned into a row index here.
                                                 entry.mHeroIndex =
                                                     tHeroTable::fInstance().fRowIndex(offer->fHeroIndex());
                                                 out.fPushBack(entry);
                                             }
                                             return false;
                                         });
}

// Wraps an offer as a blind box or store hero item; other kinds and a missing offer give an empty
// object.
tDataStoreObject tGameFrontEnd3DSource::fMakeStoreItem(s32 kind, s32 number, const tOffer& offer)
{
    tStoreOffer* const storeOffer = static_cast<tStoreOffer*>(offer.mOffer.mInstance);
    if (storeOffer == nullptr || (kind != tKind::cKindBlindBox && kind != tKind::cKindStoreHero))
    {
        return {};
    }
    // The key joins kind, number and offer, so asking again with the same three returns the same
    // instance. A new key inserts an empty slot, which the block below fills at once.
    std::unique_ptr<t3DUIItem>& item = mStoreItems[{kind, number, storeOffer}];
    if (!item)
    {
        if (kind == tKind::cKindBlindBox)
        {
            item = std::make_unique<tBlindBoxUIItem>(number, tStoreOfferPtr(storeOffer));
        }
        else
        {
            item = std::make_unique<tHeroStoreUIItem>(number, tStoreOfferPtr(storeOffer));
        }
    }
    // The pointer is cast to its concrete type before it becomes untyped. fPurchase later casts
    // the untyped pointer straight back to that type, which is valid only if it was stored as that
    // type and not as the base.
    return kind == tKind::cKindBlindBox ? fObject(static_cast<tBlindBoxUIItem*>(item.get()), "tBlindBoxUIItem")
                                 : fObject(static_cast<tHeroStoreUIItem*>(item.get()), "tHeroStoreUIItem");
}

// Reports the named button and, while it is held, how far the right stick is pushed. The magnitude
// is left unchanged when the result is false.
bool tGameFrontEnd3DSource::fButtonHeld(s32 player, const char* button, f32& magnitude) const
{
    const tPlayer* const found = fPlayerAt(player);
    const tUser* const user = found != nullptr ? found->fUser() : nullptr;
    if (user == nullptr || button == nullptr)
    {
        return false;
    }
    const tGamepad& gamepad = user->fRawGamepad();
    if (gamepad.fButtonHeld(tGamepad::fButtonsFromName(tStringPtr(button))) == 0)
    {
        return false;
    }
    magnitude = gamepad.fRightStick().fLength();
    return true;
}

// A blind box's reward is presented by the box's own scene: the entries of the player's opened
// boxes carry it (the UI's list of rewards holds keys and icons only).
u32 tGameFrontEnd3DSource::fBlindBoxRewardCount(s32 player) const
{
    const tPlayer* const found = fPlayerAt(player);
    return found != nullptr ? static_cast<u32>(found->fStoreCustomer().fOpenedBoxes().size()) : 0u;
}

tFilePathPtr tGameFrontEnd3DSource::fBlindBoxRewardScene(s32 player, u32 index) const
{
    const tPlayer* const found = fPlayerAt(player);
    // The index must be below the opened box count: with two boxes, 0 and 1 are valid and 2 gives
    // an empty path.
    if (found == nullptr || index >= found->fStoreCustomer().fOpenedBoxes().size())
    {
        return {};
    }
    return found->fStoreCustomer().fOpenedBoxes()[index].mScene;
}

bool tGameFrontEnd3DSource::fHeroRewardScene(s32 player, tFilePathPtr& out) const
{
    tPlayer* const found = fPlayerAt(player);
    const tHeroRewardUI* const reward = found != nullptr ? found->fHeroReward(0) : nullptr;
    // The reward names its hero by key, so it must be found in the player's hero list to learn the
    // table row for the model.
    const tHeroUIItem* const hero = reward != nullptr ? found->fData().fFindHero(reward->mHeroKey) : nullptr;
    if (hero == nullptr)
    {
        return false;
    }
    out = fHeroModel(hero->mIndex, true);
    return true;
}

// Loads the reward's scene and spawns it under the current level's entity, blocking the caller
// until loading ends. Returns null without a depot, level or path, or when the load brings no
// data.
tEntity* tGameFrontEnd3DSource::fSpawnReward(const tFilePathPtr& scene)
{
    tResourceDepot* const depot = fSceneDepot();
    tEntity* const parent = tLevelLogic::fCurrentEntity();
    if (depot == nullptr || parent == nullptr || scene.fEmpty())
    {
        return nullptr;
    }
    tResourcePtr resource = depot->fQuery({Rtti::FixedId::tSceneGraphFile, fReplaceMlWithB(scene)});
    if (!resource)
    {
        return nullptr;
    }
    // A load is requested only if none is finished or running; a running one is simply waited for
    // below.
    if (!resource->fHasData() && !resource->fIsLoading())
    {
        resource->fLoad(cRewardLoadPriority);
    }
    resource->fBlockUntilLoaded();
    // Keeps a reference to the resource after this call, replacing the one held for the previous
    // reward. This happens even if the load failed.
    mRewardScene = resource;
    return resource->fHasData() ? parent->fSpawnChild(resource->fId().mPath) : nullptr;
}

void tGameFrontEnd3DSource::fDisableIdle(tEntity& model)
{
    if (!model.fLogicHolder().fHasScriptObject())
    {
        return;
    }
    const tScriptFunction disableIdle(model.fLogicHolder().fScriptObject(), "DisableIdle");
    // The script function is optional, so a model whose script lacks it is left as it is.
    if (!disableIdle.fIsNull())
    {
        disableIdle.fCall();
    }
}

// Writes the matrix of the level's named object; when the level, name or object is missing, the
// output stays untouched.
bool tGameFrontEnd3DSource::fNamedObject(const char* name, Math::tMat3f& out) const
{
    const tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
    const tEntity* const named =
        level != nullptr && name != nullptr ? level->fNamedObject(tStringPtr(name)) : nullptr;
    if (named == nullptr)
    {
        return false;
    }
    out = named->fGetMatrix();
    return true;
}

Math::tMat3f tGameFrontEnd3DSource::fCameraMatrix(s32 player) const
{
    const tPlayer* const found = fPlayerAt(player);
    const tUser* const user = found != nullptr ? found->fUser() : nullptr;
    const Gfx::tViewport* const viewport = user != nullptr ? user->fViewport() : nullptr;
    // Identity is the fallback, so a caller cannot tell a missing viewport from a camera at the
    // origin.
    return viewport != nullptr ? viewport->fCamera().fCameraToWorld() : Math::tMat3f::cIdentity;
}

void tGameFrontEnd3DSource::fMoveTo(tEntity& model, const Math::tMat3f& xform)
{
    model.fMoveToXForm(xform);
}

// Returns 1 when the purchase call reports success and 0 otherwise, including for an unknown kind
// or an empty item.
s32 tGameFrontEnd3DSource::fPurchase(s32 player, const tDisplayCaseItem& item)
{
    tPlayer* const found = fPlayerAt(player);
    if (found == nullptr || item.mObject.mInstance == nullptr)
    {
        return 0;
    }
    const auto subItem = [&](tPlayer::tHeroItem kind, const tHeroUISubItem& bought)
    {
        // Vehicles, turrets and waves are bought by the owning hero's index plus their own row; an
        // item without an owner passes -1 as the hero.
        const s32 hero = bought.mOwner != nullptr ? bought.mOwner->mIndex : -1;
        return found->fPurchaseHeroItem(kind, hero, bought.mRow) ? 1 : 0;
    };
    const auto offer = [&](const tStoreOffer* bought) {
        return bought != nullptr && found->fStoreCustomer().fPurchaseStoreOfferByID(bought->fRowName()) ? 1
                                                                                                        : 0;
    };
    void* const instance = item.mObject.mInstance;
    // The kind is the sole guide to the instance's real type. A new kind needs a case here with
    // the type it was stored as, or its purchase returns 0.
    switch (item.mKind)
    {
        case tKind::cKindHero:
            return offer(static_cast<const tHeroUIItem*>(instance)->fOffer());
        case tKind::cKindVehicle:
            return subItem(tPlayer::tHeroItem::cVehicle, *static_cast<const tVehicleUIItem*>(instance));
        case tKind::cKindTurret:
            return subItem(tPlayer::tHeroItem::cTurret, *static_cast<const tTurretUIItem*>(instance));
        case tKind::cKindWave:
            return subItem(tPlayer::tHeroItem::cWave, *static_cast<const tHeroWavesUIItem*>(instance));
        case tKind::cKindBlindBox:
            return offer(static_cast<const tBlindBoxUIItem*>(instance)->fOffer());
        case tKind::cKindStoreHero:
            return offer(static_cast<const tHeroStoreUIItem*>(instance)->fOffer());
        default:
            return 0;
    }
}
} // namespace Gav
