#pragma once

// The per-player object through which the front-end screens see the player's profile: the
// heroes the player can choose (hero UI items), each hero's campaign of every map type (lists 0
// to 6, entry i being hero i's) and each hero's own campaign (list 7), the hero selected, the
// items the last blind box unlocked, the store's box and hero offers and the player's feeds.
// The player owns it and rebuilds it from its profile whenever the profile or the game data
// change; what it asks of the player goes through `tPlayerUIDataOwner`, which the player
// detaches when it goes (every operation then does nothing or answers empty). The level the
// player has chosen is the chosen level of the selected hero's own campaign.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tCampaignUIData.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroUIItem.hpp"
#include "game/uidata/tUnlockRegistry.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace Gav
{
class tStore;
class tStoreCustomer;

// What the player data asks of its player.
class tPlayerUIDataOwner
{
public:
    virtual ~tPlayerUIDataOwner() = default;

    // The profile's selected hero; empty without a profile.
    virtual Ekr::tStringPtr fSelectedHeroKey() = 0;
    virtual void fSelectHero(const Ekr::tStringPtr& key) = 0;
    virtual void fAddSessionStat(const Ekr::tStringPtr& stat, Ekr::f32 value) = 0;
    virtual void fSaveProfile() = 0;
    // The network manager sends the local players' hero choices to the session.
    virtual void fSendHeroChoice() = 0;
    // The player's store and its customer (the store's player test); null without them.
    virtual tStore* fStore() = 0;
    virtual tStoreCustomer* fStoreCustomer() = 0;
    // The feeds as UI instances; null instances without them.
    virtual Ekr::tDataStoreObject fSocialFeed() = 0;
    virtual Ekr::tDataStoreObject fNewsFeed() = 0;
};

class tPlayerUIData : public Ekr::tRefCounter
{
public:
    static constexpr const char* cDataStoreName = "tPlayerUIData";
    static constexpr Ekr::u32 cCampaignListCount = 8;
    // The list of each hero's own campaign; lists below it are those of map types 0 to 6.
    static constexpr Ekr::u32 cOwnCampaignList = 7;
    static constexpr const char* cHeroesChosenStat = "SESSION_STATS_HEROS_CHOSEN";

    explicit tPlayerUIData(tPlayerUIDataOwner* owner = nullptr) noexcept : mOwner(owner) {}
    // The player's link; null once the player is gone.
    void fSetOwner(tPlayerUIDataOwner* owner) noexcept { mOwner = owner; }

    // Rebuilds the hero items and the campaign lists from the profile's hero records, given in
    // the profile's order: each record the hero table lists whose hero is available now.
    void fRebuild(const std::function<void(const std::function<bool(tHeroRecord&)>&)>& forEachRecord);

    const std::vector<tHeroUIItem>& fHeroes() const noexcept { return mHeroes; }
    // The first hero item of the key; null (or -1) when none.
    const tHeroUIItem* fFindHero(const Ekr::tStringPtr& key) const;
    Ekr::s32 fFindHeroIndex(const Ekr::tStringPtr& key) const;
    // The selected hero's place in the hero list; -1 when it is not listed.
    Ekr::s32 fCurrentHeroIndex() const;

    // Selects the hero for the player, counts the choice, saves and tells the session.
    void fSelectHeroKey(const Ekr::tStringPtr& key);

    void fAddUnlockedItem(const tUnlockedItemUI& item) { mUnlockedItems.push_back(item); }
    void fClearUnlockedItems() noexcept { mUnlockedItems.clear(); }
    const std::vector<tUnlockedItemUI>& fUnlockedItems() const noexcept { return mUnlockedItems; }

    // The hero the end-game screen presents as the player's reward; empty when none was shown.
    void fSetRewardHero(const Ekr::tStringPtr& key) { mRewardHero = key; }
    const Ekr::tStringPtr& fRewardHero() const noexcept { return mRewardHero; }

    // Whether no hero's own campaign has an unlocked level at the index on the difficulty
    // (true with no heroes).
    bool fIsCampaignLevelLocked(Ekr::s32 level, Ekr::u32 difficulty) const;
    bool fIsCampaignLevelCompleteForAnyHero(Ekr::s32 level, Ekr::u32 difficulty) const;

    // The n-th box on offer to the player (collections tagged "boxes"), and the n-th hero offer
    // (collections tagged "heroes"); the answer is kept while n is unchanged. Null for none.
    tBlindBoxUIItem* fBoxOfferAt(Ekr::s32 n);
    tHeroStoreUIItem* fHeroOfferAt(Ekr::s32 n);

    // The chosen level of the selected hero's own campaign; null without a selected hero or a
    // chosen level.
    const tLevelUIData* fSelectedLevel() const noexcept;
    // Makes the level the chosen level of the selected hero's own campaign, listing it there
    // when the campaign does not; without a selected hero, hero 0 is selected (and its campaign
    // made when there is none). A level the campaign did not list stays the choice through the
    // rebuilds that follow (a profile that loads later lists the campaign anew) until one lists
    // it: the campaign's chosen index then names it there.
    void fChooseLevel(const tLevelUIData& level);

    // The UI class "tPlayerUIData".
    static void fExportFuiInterface();

    Ekr::tGrowableArray<tCampaignUIData> mCampaignsByMapType[cCampaignListCount];
    // The selected hero's place in the hero list, as the level choice knows it; -1 for none.
    Ekr::s32 mCurrentHero = -1;

private:
    std::vector<tHeroUIItem> mHeroes;
    // The hero-table row name of each hero item.
    std::vector<Ekr::tStringPtr> mHeroKeys;
    std::vector<tUnlockedItemUI> mUnlockedItems;
    Ekr::tStringPtr mRewardHero;
    // The level `fChooseLevel` listed itself; no row while there is none.
    tLevelUIData mUnlistedChoice;
    std::unique_ptr<tBlindBoxUIItem> mCachedBoxOffer;
    std::unique_ptr<tHeroStoreUIItem> mCachedHeroOffer;
    tPlayerUIDataOwner* mOwner = nullptr;
};
using tPlayerUIDataPtr = Ekr::tRefCounterPtr<tPlayerUIData>;
} // namespace Gav
