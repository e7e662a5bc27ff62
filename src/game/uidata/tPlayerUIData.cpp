/*
 * Keeps the UI's picture of the player: a list of heroes, their campaigns by map type, the chosen
 * hero and level, and the store offers on show. A rebuild filters the hero records and fills keys,
 * items and campaigns in one order, so a hero's index means the same in each of them. The owner
 * holds the selected hero's key, from which the index here is derived again after a rebuild or a
 * selection. Store items are created on demand, with one box and one hero offer cached. The
 * exported functions at the end turn UI arguments into bounds-checked lookups on these lists.
 */
#include "game/uidata/tPlayerUIData.hpp"

#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tStore.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The value names of map types 0 to 6, the keys of the campaigns of lists 0 to 6.
constexpr const char* cMapTypeKeys[tPlayerUIData::cOwnCampaignList] = {
    "FRONTEND", "HEADTOHEAD", "OFFENSE", "SURVIVAL", "MINIGAME", "DEVSINGLEPLAYER", "WAR"};

// Entries kept keep their chosen level; new ones start empty.
void fResizeCampaigns(tGrowableArray<tCampaignUIData>& list, u32 count)
{
    list.fSetCount(count);
}

// Registered the first time a rebuild meets an available hero.
void fRegisterNoSuchHeroReport()
{
    // Being a static local, the variable is constructed on the first call and later calls do
    // nothing. The cast to void merely keeps the unused name from raising a warning.
    static tDevVarEnum sReport("Gameplay_Profile_Errors_NoSuchHero", cFuiErrorWarning, fFuiErrorLevels());
    (void)sReport;
}
} // namespace

// Collects the usable records first and builds from them afterwards, so that the number of heroes
// is known before the campaign lists are resized. Pointers into mHeroes handed out earlier, by
// fFindHero for example, are invalid after this call.
void tPlayerUIData::fRebuild(const std::function<void(const std::function<bool(tHeroRecord&)>&)>& forEachRecord)
{
    mHeroes.clear();
    mHeroKeys.clear();
    tHeroTable& table = tHeroTable::fInstance();
    std::vector<tHeroRecordPtr> records;
    forEachRecord(
        [&](tHeroRecord& record)
        {
            const tStringPtr& key = record.fConfig().fHeroKey();
            const s32 row = key.fEmpty() ? -1 : table.fRowIndex(key);
            // Records with an empty key, a hero the table does not know or one marked unavailable
            // are left out. They take up no index: if the second of three records is dropped, the
            // third becomes hero 1.
            if (row < 0 || !table.fIsAvailable(row))
            {
                return true;
            }
            fRegisterNoSuchHeroReport();
            records.emplace_back(&record);
            // Pushed together with the record, so that records[i] and mHeroKeys[i] describe the
            // same hero. The loops below and the index searches depend on that pairing.
            mHeroKeys.push_back(key);
            return true;
        });
    mHeroes.reserve(records.size());
    tStore* store = mOwner != nullptr ? mOwner->fStore() : nullptr;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const s32 row = table.fRowIndex(mHeroKeys[i]);
        tStoreOfferPtr offer;
        // Only a locked hero gets an offer looked up. For an unlocked one, or without a store, the
        // item is built with a null offer.
        if (store != nullptr && records[i]->fIsLocked())
        {
            offer = tStoreOfferPtr(store->fFindStoreOffer(table.fText(tHeroTable::cStoreOfferId, row)));
        }
        mHeroes.emplace_back(row, records[i], std::move(offer));
    }
    const u32 count = static_cast<u32>(mHeroes.size());
    // Fills one list per map type with one campaign per hero, addressed as [map type][hero index].
    // With three heroes the seven lists take 21 builds, and the hero's own list below adds three
    // more.
    for (u32 k = 0; k < cOwnCampaignList; ++k)
    {
        fResizeCampaigns(mCampaignsByMapType[k], count);
        const tStringPtr key(cMapTypeKeys[k]);
        for (u32 i = 0; i < count; ++i)
        {
            mCampaignsByMapType[k][i].fBuild(records[i]->fLevelProgressPtr(), key);
        }
    }
    fResizeCampaigns(mCampaignsByMapType[cOwnCampaignList], count);
    for (u32 i = 0; i < count; ++i)
    {
        // Unlike the lists above, which share one key for all heroes, this list takes the key from
        // each hero's own table row.
        mCampaignsByMapType[cOwnCampaignList][i].fBuild(records[i]->fLevelProgressPtr(),
                                                        table.fCampaignKey(table.fRowIndex(mHeroKeys[i])));
    }
    // Positions may have shifted, so the index is found anew from the owner's key. It has to
    // happen before the choice is replayed, because fChooseLevel stores the level under
    // mCurrentHero.
    mCurrentHero = fCurrentHeroIndex();
    if (mUnlistedChoice.fHasRow())
    {
        // Works on a copy because fChooseLevel overwrites or clears mUnlistedChoice itself, and
        // its argument should not change under it.
        const tLevelUIData choice = mUnlistedChoice;
        fChooseLevel(choice);
    }
}

const tHeroUIItem* tPlayerUIData::fFindHero(const tStringPtr& key) const
{
    // The search runs over mHeroKeys, but the index is valid for mHeroes too, since a rebuild
    // fills both in step.
    const s32 index = fFindHeroIndex(key);
    return index >= 0 ? &mHeroes[static_cast<std::size_t>(index)] : nullptr;
}

s32 tPlayerUIData::fFindHeroIndex(const tStringPtr& key) const
{
    // A linear search in which the first match wins, so with a duplicate key the later hero is not
    // reachable by key.
    for (std::size_t i = 0; i < mHeroKeys.size(); ++i)
    {
        if (mHeroKeys[i] == key)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 tPlayerUIData::fCurrentHeroIndex() const
{
    // Gives -1 without an owner, and also when the owner's selected hero was left out of the last
    // rebuild.
    return mOwner != nullptr ? fFindHeroIndex(mOwner->fSelectedHeroKey()) : -1;
}

// The owner is told first, so the profile save and the sent choice come after the selection has
// been made. The key is not checked against mHeroKeys. The session stat grows by 1 on every call
// with an owner, even if the same hero is picked again.
void tPlayerUIData::fSelectHeroKey(const tStringPtr& key)
{
    if (mOwner == nullptr)
    {
        return;
    }
    mOwner->fSelectHero(key);
    mOwner->fAddSessionStat(tStringPtr(cHeroesChosenStat), 1.0f);
    mOwner->fSaveProfile();
    mOwner->fSendHeroChoice();
    // Read back from the owner instead of being derived from the argument, so the index follows
    // what the owner actually holds.
    mCurrentHero = fCurrentHeroIndex();
}

// A level counts as locked only if no hero has it open. With one hero locked and another unlocked
// at the given difficulty the answer is false; heroes whose campaign lacks the level have no say.
// With no campaigns at all the answer is true.
bool tPlayerUIData::fIsCampaignLevelLocked(s32 level, u32 difficulty) const
{
    const tGrowableArray<tCampaignUIData>& own = mCampaignsByMapType[cOwnCampaignList];
    for (const tCampaignUIData& campaign : own)
    {
        const tLevelUIData* entry = campaign.fLevel(level);
        if (entry != nullptr && !entry->fIsLocked(difficulty))
        {
            return false;
        }
    }
    return true;
}

// One hero's completion is enough. Campaigns without the level are passed over, and an empty list
// gives false.
bool tPlayerUIData::fIsCampaignLevelCompleteForAnyHero(s32 level, u32 difficulty) const
{
    for (const tCampaignUIData& campaign : mCampaignsByMapType[cOwnCampaignList])
    {
        const tLevelUIData* entry = campaign.fLevel(level);
        if (entry != nullptr && entry->fIsComplete(difficulty))
        {
            return true;
        }
    }
    return false;
}

// Finds the n-th box offer available to this customer, counted across all collections of the
// section. The returned item belongs to the cache and lives until a call with another index
// replaces it, so callers must not keep it across such calls. While the cached index matches, the
// store is not asked again.
tBlindBoxUIItem* tPlayerUIData::fBoxOfferAt(s32 n)
{
    if (mCachedBoxOffer && mCachedBoxOffer->mIndex == n)
    {
        return mCachedBoxOffer.get();
    }
    // Dropped before the checks below, so a request that finds nothing does not leave an item of
    // another index behind to be returned at the end.
    mCachedBoxOffer.reset();
    tStore* store = mOwner != nullptr ? mOwner->fStore() : nullptr;
    if (store == nullptr || n < 0)
    {
        return nullptr;
    }
    tStoreCustomer* customer = mOwner->fStoreCustomer();
    s32 seen = 0;
    tStoreOffer* found = nullptr;
    store->fForEachCollectionWithSection(
        tStringPtr("boxes"),
        [&](const tStoreOfferCollection& collection)
        {
            for (s32 i = 0; i < collection.fOfferCount() && found == nullptr; ++i)
            {
                tStoreOffer* offer = collection.fOffer(i);
                // The counter moves only for available offers, because && skips seen++ for the
                // rest. For n = 1 and offers available, unavailable, available: the first compares
                // 0 with 1 and raises seen to 1, the second is passed over, and the third matches.
                if (offer->fIsAvailableFor(customer) && seen++ == n)
                {
                    found = offer;
                }
            }
            return found != nullptr;
        });
    if (found != nullptr)
    {
        mCachedBoxOffer = std::make_unique<tBlindBoxUIItem>(n, tStoreOfferPtr(found));
    }
    return mCachedBoxOffer.get();
}

// Caches like fBoxOfferAt, but counts every offer whether or not the customer can have it. That
// lets it step over a whole collection by its size instead of testing each offer.
tHeroStoreUIItem* tPlayerUIData::fHeroOfferAt(s32 n)
{
    if (mCachedHeroOffer && mCachedHeroOffer->mIndex == n)
    {
        return mCachedHeroOffer.get();
    }
    mCachedHeroOffer.reset();
    tStore* store = mOwner != nullptr ? mOwner->fStore() : nullptr;
    if (store == nullptr || n < 0)
    {
        return nullptr;
    }
    s32 seen = 0;
    tStoreOffer* found = nullptr;
    store->fForEachCollectionWithSection(tStringPtr("heroes"),
                                         [&](const tStoreOfferCollection& collection)
                                         {
                                             const s32 count = collection.fOfferCount();
                                             // seen is the number of offers in the collections
                                             // already passed. For n = 5 and collections of 3 and
                                             // 4 offers, 5 is not below 3, so seen becomes 3; then
                                             // 5 - 3 = 2 is below 4 and offer 2 of the second
                                             // collection is taken.
                                             if (n - seen < count)
                                             {
                                                 found = collection.fOffer(n - seen);
                                             }
                                             seen += count;
                                             return found != nullptr;
                                         });
    if (found != nullptr)
    {
        mCachedHeroOffer = std::make_unique<tHeroStoreUIItem>(n, tStoreOfferPtr(found));
    }
    return mCachedHeroOffer.get();
}

const tLevelUIData* tPlayerUIData::fSelectedLevel() const noexcept
{
    const tGrowableArray<tCampaignUIData>& own = mCampaignsByMapType[cOwnCampaignList];
    // The index can be -1 when no hero is selected, and it is also checked against the list
    // length. Testing the sign first keeps -1 from being cast to a huge unsigned value.
    if (mCurrentHero < 0 || static_cast<u32>(mCurrentHero) >= own.fCount())
    {
        return nullptr;
    }
    return own[static_cast<u32>(mCurrentHero)].fCurrentLevel();
}

// Makes the level current in the current hero's own campaign, adding it if the campaign does not
// list it. An added level is also remembered in mUnlistedChoice, which lets fRebuild choose it
// again after the campaigns have been built anew.
void tPlayerUIData::fChooseLevel(const tLevelUIData& level)
{
    tGrowableArray<tCampaignUIData>& own = mCampaignsByMapType[cOwnCampaignList];
    if (mCurrentHero < 0)
    {
        // Without a current hero the choice goes to entry 0, which is created below if need be.
        // The own list can therefore hold one campaign while mHeroes is empty.
        mCurrentHero = 0;
    }
    const u32 hero = static_cast<u32>(mCurrentHero);
    if (own.fCount() <= hero)
    {
        own.fSetCount(hero + 1);
    }
    // The reference is taken only after the list has grown, since growing may move the entries.
    tCampaignUIData& campaign = own[hero];
    for (u32 i = 0; i < campaign.mLevels.fCount(); ++i)
    {
        const tLevelUIData& listed = campaign.mLevels[i];
        // Table index and row together identify a level; a row number alone can occur in several
        // tables.
        if (listed.mTableIndex == level.mTableIndex && listed.mRow == level.mRow)
        {
            campaign.mCurrentLevelIndex = static_cast<s32>(i);
            // Listed by the campaign's build (its entries ask a tracker), not by an earlier choice.
            if (listed.mTracker)
            {
                mUnlistedChoice = tLevelUIData();
            }
            return;
        }
    }
    campaign.mLevels.fPushBack(level);
    // The count already includes the new entry: a fifth level makes it 5, and the current index
    // becomes 4.
    campaign.mCurrentLevelIndex = static_cast<s32>(campaign.mLevels.fCount() - 1);
    mUnlistedChoice = level;
}

namespace
{
tPlayerUIData& fData(void* instance)
{
    // The store passes instances as untyped pointers, so this holds only for functions registered
    // under tPlayerUIData's own class name.
    return *static_cast<tPlayerUIData*>(instance);
}

template <typename T>
tDataStoreObject fObjectOf(const T* object, const char* type)
{
    // The object carries a non-const pointer, hence the const_cast. The type name has to be the
    // one that T is registered under, as nothing here compares the two.
    return tFuiDataStore::fInstance().fObject(const_cast<T*>(object), type);
}

// A list of campaigns by map type 0 to 7; null past them.
const tGrowableArray<tCampaignUIData>* fList(tPlayerUIData& data, s32 mapType)
{
    return mapType >= 0 && static_cast<u32>(mapType) < tPlayerUIData::cCampaignListCount
               ? &data.mCampaignsByMapType[static_cast<u32>(mapType)]
               : nullptr;
}

const tCampaignUIData* fCampaign(const tGrowableArray<tCampaignUIData>* list, s32 index)
{
    // Checks run from left to right: the null list that fList gives for a bad map type is caught
    // before its count is read, and a negative index before the cast. Both cases end in the same
    // null.
    return list != nullptr && index >= 0 && static_cast<u32>(index) < list->fCount()
               ? &(*list)[static_cast<u32>(index)]
               : nullptr;
}
} // namespace

void tPlayerUIData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"currentHero", tFunction::tIntFunction(
                                          [](void* instance, tFuiFunctionArgs& args)
                                          {
                                              tPlayerUIData& data = fData(instance);
                                              // With an argument the function selects, without one
                                              // it only reads. An index outside the list leaves
                                              // the selection alone, and the answer is in each
                                              // case the index of the hero the owner now has
                                              // selected.
                                              if (args.fHasNext())
                                              {
                                                  const s32 index = args.fNextInt();
                                                  if (index >= 0 && static_cast<std::size_t>(index) <
                                                                        data.mHeroKeys.size())
                                                  {
                                                      data.fSelectHeroKey(
                                                          data.mHeroKeys[static_cast<std::size_t>(index)]);
                                                  }
                                              }
                                              return data.fCurrentHeroIndex();
                                          })})
        .fAddFunction({"currentHeroKey", tFunction::tStringFunction(
                                             [](void* instance, tFuiFunctionArgs& args)
                                             {
                                                 tPlayerUIData& data = fData(instance);
                                                 if (args.fHasNext())
                                                 {
                                                     // Goes straight to fSelectHeroKey, without the
                                                     // membership check that currentHero makes through
                                                     // its index.
                                                     data.fSelectHeroKey(args.fNextStringPtr());
                                                 }
                                                 return data.mOwner != nullptr
                                                            ? std::string(data.mOwner->fSelectedHeroKey().fView())
                                                            : std::string();
                                             })})
        .fAddFunction({"socialFeed", tFunction::tObjectFunction(
                                         [](void* instance, tFuiFunctionArgs&)
                                         {
                                             tPlayerUIData& data = fData(instance);
                                             return data.mOwner != nullptr ? data.mOwner->fSocialFeed()
                                                                           : tDataStoreObject();
                                         })})
        .fAddFunction({"newsFeed", tFunction::tObjectFunction(
                                       [](void* instance, tFuiFunctionArgs&)
                                       {
                                           tPlayerUIData& data = fData(instance);
                                           return data.mOwner != nullptr ? data.mOwner->fNewsFeed()
                                                                         : tDataStoreObject();
                                       })})
        .fAddFunction({"hero", tFunction::tObjectFunction(
                                   [](void* instance, tFuiFunctionArgs& args)
                                   {
                                       tPlayerUIData& data = fData(instance);
                                       const s32 index = args.fNextInt();
                                       const tHeroUIItem* item =
                                           index >= 0 && static_cast<std::size_t>(index) < data.mHeroes.size()
                                               ? &data.mHeroes[static_cast<std::size_t>(index)]
                                               : nullptr;
                                       return fObjectOf(item, "tHeroUIItem");
                                   })})
        .fAddFunction({"findHero", tFunction::tObjectFunction(
                                       [](void* instance, tFuiFunctionArgs& args)
                                       { return fObjectOf(fData(instance).fFindHero(args.fNextStringPtr()),
                                                          "tHeroUIItem"); })})
        .fAddFunction({"findHeroIndex", tFunction::tIntFunction(
                                            [](void* instance, tFuiFunctionArgs& args)
                                            { return fData(instance).fFindHeroIndex(args.fNextStringPtr()); })})
        .fAddFunction({"campaign", tFunction::tObjectFunction(
                                       [](void* instance, tFuiFunctionArgs& args)
                                       {
                                           tPlayerUIData& data = fData(instance);
                                           // The own list has one campaign per hero in hero order,
                                           // so after a rebuild the argument is the same index
                                           // that "hero" takes.
                                           return fObjectOf(fCampaign(fList(data, cOwnCampaignList), args.fNextInt()),
                                                            tCampaignUIData::cDataStoreName);
                                       })})
        .fAddFunction({"campaignCountForMapType", tFunction::tIntFunction(
                                                      [](void* instance, tFuiFunctionArgs& args)
                                                      {
                                                          const auto* list = fList(fData(instance), args.fNextInt());
                                                          return list != nullptr ? static_cast<s32>(list->fCount()) : 0;
                                                      })})
        .fAddFunction({"campaignForMapType", tFunction::tObjectFunction(
                                                 [](void* instance, tFuiFunctionArgs& args)
                                                 {
                                                     // The arguments are read in separate statements
                                                     // because each call consumes the next one. Inside a
                                                     // single call expression C++ would not fix the
                                                     // order, and map type and index could be swapped.
                                                     const s32 mapType = args.fNextInt();
                                                     const s32 index = args.fNextInt();
                                                     return fObjectOf(fCampaign(fList(fData(instance), mapType), index),
                                                                      tCampaignUIData::cDataStoreName);
                                                 })})
        .fAddFunction({"unlockedItemCount", tFunction::tIntFunction(
                                                [](void* instance, tFuiFunctionArgs&)
                                                { return static_cast<s32>(fData(instance).mUnlockedItems.size()); })})
        .fAddFunction({"unlockedItem", tFunction::tObjectFunction(
                                           [](void* instance, tFuiFunctionArgs& args)
                                           {
                                               const auto& items = fData(instance).mUnlockedItems;
                                               const s32 index = args.fNextInt();
                                               // Points into the list itself, so the object is good
                                               // only until the unlocked items change, for instance
                                               // through clearUnlockedItems.
                                               const tUnlockedItemUI* item =
                                                   index >= 0 && static_cast<std::size_t>(index) < items.size()
                                                       ? &items[static_cast<std::size_t>(index)]
                                                       : nullptr;
                                               return fObjectOf(item, tUnlockedItemUI::cDataStoreName);
                                           })})
        .fAddFunction({"clearUnlockedItems", tFunction::tIntFunction(
                                                 [](void* instance, tFuiFunctionArgs&)
                                                 {
                                                     fData(instance).fClearUnlockedItems();
                                                     // There is nothing to report, but an integer
                                                     // function has to return a value.
                                                     return 0;
                                                 })})
        .fAddFunction({"isCampaignLevelLocked", tFunction::tIntFunction(
                                                    [](void* instance, tFuiFunctionArgs& args)
                                                    {
                                                        // The level comes first and the difficulty second,
                                                        // read one by one to keep that order. The answer
                                                        // covers all heroes together, not just the selected
                                                        // one.
                                                        const s32 level = args.fNextInt();
                                                        const u32 difficulty = static_cast<u32>(args.fNextInt());
                                                        return fData(instance).fIsCampaignLevelLocked(level, difficulty)
                                                                   ? 1
                                                                   : 0;
                                                    })});
}
} // namespace Gav
