#pragma once

// The front end's store: its offer collections (one row of "StoreOfferCollections" each, with
// the offers of "StoreOffers" that name it), the purchase under way, the offers' "new" marks,
// and the transaction sync that keeps it in step with the web backend's record of real-money
// transactions. The store's player is its `tStoreCustomer`. Look-ups answer null rather than
// fail. Main thread only.

#include "game/uidata/tStoreOffer.hpp"
#include "game/webbackend/store/tSteamTransactionVerify.hpp"

namespace Gav
{
class tStoreOfferCollection
{
public:
    void fInit(Client::tClient* client, Ekr::s32 row, const tStoreTables& tables);

    Ekr::tStringPtr fRowName() const;
    Ekr::tLocalizedString fName() const;
    Ekr::tFilePathPtr fPreviewPath() const;
    bool fHasSectionTag(const Ekr::tStringPtr& tag) const;
    const std::vector<Ekr::tStringPtr>& fSectionTags() const noexcept { return mSectionTags; }
    Ekr::s32 fOfferCount() const noexcept { return static_cast<Ekr::s32>(mOffers.size()); }
    // Null out of range.
    tStoreOffer* fOffer(Ekr::s32 index) const;
    tStoreOffer* fFindOffer(const Ekr::tStringPtr& rowName) const;
    void fCollectResourcePaths(const std::function<void(const Ekr::tFilePathPtr&)>& callback) const;

private:
    Ekr::s32 mRow = -1;
    tStoreTablePtr mTable;
    std::vector<Ekr::tStringPtr> mSectionTags;
    std::vector<tStoreOfferPtr> mOffers;
};

class tStorePurchase : public Ekr::tRefCounter
{
public:
    enum eState : Ekr::s32
    {
        cRunning = 0,
        cSucceeded = 1,
        cFailed = 2,
    };
    // Opens the player's wallet transaction for the offer (none without online services).
    tStorePurchase(tStoreOffer& offer, tStoreCustomer& player);

    bool fIsFinished() const noexcept { return mState != cRunning; }
    bool fIsSuccessful() const noexcept { return mState == cSucceeded; }
    eState fState() const noexcept { return mState; }
    tStoreOffer& fOffer() const noexcept { return *mOffer; }
    // Each ends a running purchase only: the platform rewards and the money display are
    // refreshed and the wallet transaction closed as succeeded; or the transaction is closed as
    // failed (real money) or dropped unsent (tokens).
    void fSucceed();
    void fFail();
    // Fails without sending the wallet transaction, whatever the offer (a real-money purchase
    // refused before any platform transaction was made).
    void fFailUnsent();

private:
    eState mState = cRunning;
    tStoreOfferPtr mOffer;
    tStoreCustomer& mPlayer;
};
using tStorePurchasePtr = Ekr::tRefCounterPtr<tStorePurchase>;

class tStore : public Ekr::tRefCounter
{
public:
    // The player (null for none) outlives the store.
    explicit tStore(tStoreCustomer* player);
    ~tStore() override;
    tStore(const tStore&) = delete;
    tStore& operator=(const tStore&) = delete;

    // Builds the collections; nothing without a player or its web client.
    void fLoad(const tStoreTables& tables);

    Ekr::s32 fOfferCollectionCount() const noexcept { return static_cast<Ekr::s32>(mCollections.size()); }
    const tStoreOfferCollection* fOfferCollection(Ekr::s32 index) const;
    const tStoreOfferCollection* fOfferCollectionByKey(const Ekr::tStringPtr& rowName) const;
    tStoreOffer* fFindStoreOffer(const Ekr::tStringPtr& rowName) const;
    tStoreOffer* fFindUpsellForStoreOffer(const Ekr::tStringPtr& rowName) const;
    bool fIsOfferNew(const Ekr::tStringPtr& rowName) const;
    void fClearOfferIsNew(const Ekr::tStringPtr& rowName);
    void fForEachCollection(const std::function<bool(const tStoreOfferCollection&)>& callback) const;
    void fForEachCollectionWithSection(const Ekr::tStringPtr& tag,
                                       const std::function<bool(const tStoreOfferCollection&)>& callback) const;
    void fForEachOffer(const std::function<bool(tStoreOffer&)>& callback) const;
    void fCollectResourcePaths(const std::function<void(const Ekr::tFilePathPtr&)>& callback) const;
    // Internet access and no failed sync.
    bool fIsAvailable() const;
    bool fSyncFailed() const noexcept { return mSyncFailed; }

    // Purchases --------------------------------------------------------------------------------
    void fStartPurchase(tStoreOffer& offer);
    tStorePurchase* fCurrentPurchase() const noexcept { return mPurchase.fGetRawPtr(); }
    void fClearCurrentPurchase() { mPurchase.fRelease(); }
    // A purchase as the player runs it: refused (false, no purchase) for no offer, one not
    // available, or while a purchase runs. An offer with an external price record never takes
    // tokens: while its price is unknown, or while another real-money transaction is pending,
    // the purchase ends failed at once (false); otherwise the platform transaction is created
    // and the sync's reply ends it. A token purchase takes the tokens and grants, or fails.
    bool fPurchase(const Ekr::tStringPtr& rowName);
    // A transaction the backend reports completed: the first offer whose external record has
    // the key is granted with the transaction key, when its record's found bit is set.
    bool fOnCompletedTransaction(Ekr::u64 offerKey, Ekr::u64 transactionKey);

    // Transaction sync -------------------------------------------------------------------------
    void fRequestSync();
    // A new sync of the player's client; null without a player, its platform account or a
    // connection.
    Client::tSteamTransactionVerify* fStartTransactionSync();
    // The status rules: a 401 on the first or second sending changes nothing (it is sent
    // again); else 200 or 204 clears the failed flag, any other status sets it, and a clear
    // flag asks for another sync.
    void fOnSyncStatus(Ekr::s32 status, Ekr::u32 sendCount);
    // The reply: the profile saved when completed transactions were granted; a waiting
    // real-money purchase ends by the status; a sync asked for meanwhile starts.
    void fOnSyncReply(Ekr::s32 status);

    // Registers the UI classes of the offers, collections, purchases and the store.
    static void fExportFuiInterface();
    // How the UI's per-player offer tests find the player at an index of the application's
    // list (null for none); the game installs it.
    static void fSetPlayerLookup(std::function<tStoreCustomer*(Ekr::s32)> find);

private:
    void fEndOfStatus();
    void fOnStatusEvent(Client::tRequestBase* request);
    void fOnReplyEvent(Client::tRequestBase* request);
    void fOnReady(const Client::tSteamTransactionReady* ready);

    tStoreCustomer* mPlayer;
    std::vector<tStoreOfferCollection> mCollections;
    tStorePurchasePtr mPurchase;
    Client::tRequestSlot mStatusHandler;
    Client::tRequestSlot mReplyHandler;
    Client::tReadySlot mCompletedHandler;
    Ekr::tRefCounterPtr<Client::tSteamTransactionVerify> mSync;
    bool mSyncFailed = false;
    bool mSyncAgain = false;
    bool mHandledCompleted = false;
    bool mAwaitingPurchaseReply = false;
    bool mReplySubscribed = false;
};
using tStorePtr = Ekr::tRefCounterPtr<tStore>;
} // namespace Gav
