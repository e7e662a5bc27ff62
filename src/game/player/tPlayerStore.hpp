#pragma once

// A local player's side of the front end's store: the player owns its store and answers it as
// its customer (hero records, tokens through the profile, the wallet telemetry of its user's
// online services, the profile's seen offers and granted transaction keys). The UI buys
// through "purchaseStoreOffer" and "purchaseStoreOfferByID". Main thread only.

#include "game/player/tPlayerContentUpdate.hpp"
#include "game/uidata/tBlindBoxRewards.hpp"
#include "game/uidata/tStore.hpp"
#include "game/webbackend/client/tTextInput.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tDataStoreClass;
}

namespace Gav
{
class tPlayer;

class tPlayerStore final : public tStoreCustomer
{
public:
    explicit tPlayerStore(tPlayer& player);
    ~tPlayerStore() override;
    tPlayerStore(const tPlayerStore&) = delete;
    tPlayerStore& operator=(const tPlayerStore&) = delete;

    // The UI class of the reward records "blindBoxReward" hands out (tPlayerStoreFui.cpp).
    static void fExportRewardClass();

    tStore& fStore() const noexcept { return *mStore; }
    // The update of the content packages through the user's web client.
    tPlayerContentUpdate& fContentUpdate() noexcept { return mContentUpdate; }
    // The five tables of the store file handed to the store; a file not loaded is loaded and
    // waited for first. Nothing for a null file.
    void fLoadStoreTables(const Ekr::tResourcePtr& file);
    // The offer at the index of the collection at the index, bought by its row name; false
    // without collection or offer.
    bool fPurchaseStoreOffer(Ekr::s32 collection, Ekr::s32 index);
    // The store's purchase rules: false when refused.
    bool fPurchaseStoreOfferByID(const Ekr::tStringPtr& rowName);
    // The rewards of the last blind box opened through the store, in grant order: its specific
    // rewards, then its draw.
    const tBlindBoxRewardList& fOpenedBoxRewards() const noexcept { return mOpenedBoxRewards; }
    // A box ("Regular", "Overstuffed") drawn for the hero selected in the player's profile, its
    // rewards granted and appended; nothing without a selected hero's record.
    void fDrawBlindBoxForCurrentHero(const Ekr::tStringPtr& box, bool levelLimited, tBlindBoxRewardList& rewards);

    // The end-game screen's and the debug menu's box: the first blind box of the collection
    // "boxes" for the current hero and of that kind ("Regular", "Overstuffed") is granted.
    // Nothing without a current hero or such a box.
    void fGrantBlindBox(const Ekr::tStringPtr& kind);
    // Every available offer of the collection "heroes" whose hero the player has not unlocked.
    void fForEachLockedHeroOffer(const std::function<void(tStoreOffer&)>& callback) const;

    // UI "requestSetClan": the player is asked for the clan's name (checked by the web backend),
    // whose end reaches the player's clan-operation step. False without a web client, or while
    // the player is still asked.
    bool fRequestSetClan();
    // The longest clan name asked for.
    static constexpr Ekr::u32 cClanNameLength = 4;

    // A platform reward redeemed: every offer of every collection that names the reward id is
    // granted as a reward, and every equipment row ("e0" to "e2" of a hero's data) whose
    // reward-id column (13) names it is unlocked in every hero record. Nothing for the empty id.
    void fGrantRewardOffers(const Ekr::tStringPtr& rewardId);
    static constexpr Ekr::s32 cRewardIdColumn = 13;

    // The rewards the blind boxes opened since the list was cleared gave, in order, as the UI
    // lists them.
    struct tShownBoxReward
    {
        Ekr::tStringPtr mKey;
        // The hero's item table of the reward.
        Ekr::s32 mTable = -1;
        Ekr::tFilePathPtr mIcon;
    };
    void fAddBlindBoxReward(const tStoreReward& reward, const Ekr::tFilePathPtr& icon = {});
    Ekr::u32 fBlindBoxRewardCount() const noexcept { return static_cast<Ekr::u32>(mBlindBoxRewards.size()); }
    // Null at or past the count.
    const tShownBoxReward* fBlindBoxReward(Ekr::u32 index) const noexcept
    {
        return index < mBlindBoxRewards.size() ? &mBlindBoxRewards[index] : nullptr;
    }
    tShownBoxReward* fBlindBoxReward(Ekr::u32 index) noexcept
    {
        return index < mBlindBoxRewards.size() ? &mBlindBoxRewards[index] : nullptr;
    }
    void fClearBlindBoxRewards() noexcept { mBlindBoxRewards.clear(); }
    // The blind boxes the player opened, in order: each box's scene ("BoxEkrmlPath") with the
    // rewards it gave. The front end presents a box's scene as the model of its reward.
    struct tOpenedBox
    {
        Ekr::tFilePathPtr mScene;
        std::vector<tStoreReward> mRewards;
    };
    const std::vector<tOpenedBox>& fOpenedBoxes() const noexcept { return mOpenedBoxes; }
    // The UI class of a reward record: "key" and "icon" as strings, "table" as an Int.
    static constexpr const char* cBlindBoxRewardClass = "struct Gav::tPlayerStore::tShownBoxReward";

    // tStoreCustomer ---------------------------------------------------------------------------
    tHeroRecord* fStoreHeroRecord(const Ekr::tStringPtr& hero) override;
    bool fIsHeroLocked(const Ekr::tStringPtr& hero) override;
    Ekr::s32 fHeroTableIndex(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& table) override;
    bool fHeroTableHasRow(const Ekr::tStringPtr& hero, Ekr::s32 table, const Ekr::tStringPtr& row) override;
    void fGenerateBlindBoxRewards(const Ekr::tStringPtr& hero, const Ekr::tStringPtr& boxSize,
                                  std::vector<tStoreReward>& rewards) override;
    void fShowUnlockedReward(const Ekr::tStringPtr& hero, const tStoreReward& reward) override;
    void fAddOpenedBox(const Ekr::tFilePathPtr& boxPath, const std::vector<tStoreReward>& rewards) override;
    void fQueueHeroReward(const Ekr::tStringPtr& hero) override;
    void fUnlockHero(const Ekr::tStringPtr& hero) override;
    void fUnlockHeroUpgrades(const Ekr::tStringPtr& hero, Ekr::s32 toLevel) override;
    bool fUnlockHeroItem(const Ekr::tStringPtr& hero, Ekr::s32 table, const Ekr::tStringPtr& row) override;
    void fRecountHeroCollection() override;
    // After a purchase's grant: the offer's platform actions are completed, and the offer is
    // posted to the user's social feed.
    bool fOnOfferFulfilled(tStoreOffer& offer) override;
    // The player's UI data is rebuilt from the profile.
    void fOnProductsGranted() override;
    Ekr::u32 fStoreTokens() override;
    bool fSpendStoreTokens(Ekr::u32 amount) override;
    void fAddTokenPack(Ekr::u32 amount) override;
    void fIncStat(const char* id, Ekr::f32 amount) override;
    bool fHasOnlineServices() override;
    void fOpenWalletTransaction(const tWalletRecord& record) override;
    void fAddWalletItem(const char* type, const Ekr::tStringPtr& id) override;
    void fCloseWalletTransaction(bool succeeded) override;
    void fDropWalletTransaction() override;
    void fRecordLastPurchase(const Ekr::tStringPtr& analyticId, const Ekr::tStringPtr& row,
                             Ekr::f32 sessionTime) override;
    Ekr::f32 fSessionTotalTime() override;
    std::vector<Ekr::tStringPtr>* fClearedOffers() override;
    std::vector<Ekr::u64>* fGrantedTransactionKeys() override;
    void fSaveProfile() override;
    void fUpdateOrviaRewards() override;
    void fRefreshMoneyDisplay() override;
    Client::tClient* fWebClient() override;
    bool fHasPlatformAccount() override;
    // While the player's platform transaction is being created.
    bool fRealMoneyTransactionPending() override;
    // The platform transaction of the offer through the player's web client; false without a
    // connection or a known price, or while one is being created.
    bool fPostPlatformTransaction(const Client::tOfferPricePtr& price,
                                  std::function<void(Ekr::s32)> posted) override;

private:
    void fOnTransactionPosted(Client::tRequestBase* request);
    void fOnClanNameEntered(Client::tRequestBase* request);

    tPlayer& mPlayer;
    tStorePtr mStore;
    std::vector<tShownBoxReward> mBlindBoxRewards;
    std::vector<tOpenedBox> mOpenedBoxes;
    tPlayerContentUpdate mContentUpdate;
    Client::tTextInputPtr mClanInput;
    Client::tRequestSlot mClanInputSlot;
    Client::tRequestPtr mTransaction;
    std::function<void(Ekr::s32)> mPosted;
    Client::tRequestSlot mPostedSlot;
    tBlindBoxRewardList mOpenedBoxRewards;
};
} // namespace Gav
