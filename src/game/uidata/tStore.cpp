/*
 * Builds the shop's collections and offers from data tables, runs one purchase at a time and keeps
 * grants in step with the web backend. Loading fills the collections and then leads to a
 * transaction sync, at once or after the status of one already pending. A token purchase spends,
 * grants and ends inside the call; a real-money one stays running until the platform transaction
 * reports back and a following sync replies. Completed transactions that arrive during a sync
 * grant their offers, and the reply then saves the profile, ends the waiting purchase and starts
 * any sync asked for meanwhile.
 */
#include "game/uidata/tStore.hpp"

#include "engine/ui/FuiServices.hpp"

#include <algorithm>
#include <string_view>

namespace Gav
{
using namespace Ekr;

// Collections -------------------------------------------------------------------------------------
void tStoreOfferCollection::fInit(Client::tClient* client, s32 row, const tStoreTables& tables)
{
    mRow = row;
    mTable = tables.mCollections;
    mSectionTags.clear();
    const tStringPtr sections = mTable ? mTable->fString(mRow, "Sections") : tStringPtr("");
    std::string_view rest = sections.fView();
    // Splits the section list at semicolons. "A;B" gives "A" and "B"; "A;;B" keeps an empty tag
    // between them, while a trailing semicolon adds none, because the loop ends once the rest is
    // empty.
    while (!rest.empty())
    {
        const std::size_t cut = rest.find(';');
        // The copy ends the piece with a null for c_str(); the view itself runs on into the
        // following sections.
        const std::string piece(rest.substr(0, cut));
        mSectionTags.emplace_back(piece.c_str());
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    mOffers.clear();
    const tStringPtr name = fRowName();
    // An empty name would otherwise match the offers whose own collection column is empty.
    if (!tables.mOffers || name.fEmpty())
    {
        return;
    }
    for (u32 offerRow = 0; offerRow < tables.mOffers->fRowCount(); ++offerRow)
    {
        if (tables.mOffers->fString(static_cast<s32>(offerRow), "OfferCollection") == name)
        {
            tStoreOfferPtr offer(new tStoreOffer);
            mOffers.push_back(offer);
            offer->fInit(client, static_cast<s32>(offerRow), tables);
        }
    }
}

tStringPtr tStoreOfferCollection::fRowName() const
{
    return mTable ? mTable->fRowName(mRow) : tStringPtr("");
}

tLocalizedString tStoreOfferCollection::fName() const
{
    return mTable ? mTable->fText(mRow, "Name") : tLocalizedString();
}

tFilePathPtr tStoreOfferCollection::fPreviewPath() const
{
    return mTable ? mTable->fPath(mRow, "PreviewPath") : tFilePathPtr();
}

bool tStoreOfferCollection::fHasSectionTag(const tStringPtr& tag) const
{
    return std::find(mSectionTags.begin(), mSectionTags.end(), tag) != mSectionTags.end();
}

tStoreOffer* tStoreOfferCollection::fOffer(s32 index) const
{
    // The range test comes before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < fOfferCount() ? mOffers[static_cast<std::size_t>(index)].fGetRawPtr() : nullptr;
}

tStoreOffer* tStoreOfferCollection::fFindOffer(const tStringPtr& rowName) const
{
    for (const tStoreOfferPtr& offer : mOffers)
    {
        if (offer->fRowName() == rowName)
        {
            return offer.fGetRawPtr();
        }
    }
    return nullptr;
}

void tStoreOfferCollection::fCollectResourcePaths(const std::function<void(const tFilePathPtr&)>& callback) const
{
    for (const tStoreOfferPtr& offer : mOffers)
    {
        offer->fCollectResourcePaths(callback);
    }
    // Called even without a table, when the path is a default one, so the callback has to cope
    // with that.
    callback(fPreviewPath());
}

// Purchases ---------------------------------------------------------------------------------------
tStorePurchase::tStorePurchase(tStoreOffer& offer, tStoreCustomer& player) : mOffer(&offer), mPlayer(player)
{
    // Without online services no wallet transaction is opened, so the ending methods repeat this
    // test before they close or drop one.
    if (!mPlayer.fHasOnlineServices())
    {
        return;
    }
    tStoreCustomer::tWalletRecord record;
    record.mItemId = offer.fRowName();
    record.mVector = tStringPtr("Vector_Purchase");
    record.mLocation = tStringPtr("Location_Store");
    // Other offers, token ones among them, leave currency and price at the record's defaults.
    if (offer.fHasExternalOffer() && offer.fExternalOffer()->fCurrency().fIsValid())
    {
        record.mCurrency = offer.fExternalOffer()->fCurrency().fCStr();
        record.mPrice = offer.fExternalOffer()->fPrice();
    }
    record.mSessionTime = mPlayer.fSessionTotalTime();
    mPlayer.fOpenWalletTransaction(record);
}

void tStorePurchase::fSucceed()
{
    // A purchase ends once: later calls find the state changed and touch neither rewards nor
    // wallet.
    if (mState != cRunning)
    {
        return;
    }
    mState = cSucceeded;
    mPlayer.fUpdateOrviaRewards();
    mPlayer.fRefreshMoneyDisplay();
    if (mPlayer.fHasOnlineServices())
    {
        mPlayer.fCloseWalletTransaction(true);
    }
}

void tStorePurchase::fFailUnsent()
{
    if (mState != cRunning)
    {
        return;
    }
    mState = cFailed;
    if (mPlayer.fHasOnlineServices())
    {
        mPlayer.fDropWalletTransaction();
    }
}

void tStorePurchase::fFail()
{
    if (mState != cRunning)
    {
        return;
    }
    // Delegates before the state changes. Were mState set to failed first, fFailUnsent would
    // return at its own guard and the wallet transaction would stay open.
    if (!mOffer->fHasExternalOffer())
    {
        fFailUnsent();
        return;
    }
    mState = cFailed;
    if (mPlayer.fHasOnlineServices())
    {
        mPlayer.fCloseWalletTransaction(false);
    }
}

// The store ---------------------------------------------------------------------------------------
tStore::tStore(tStoreCustomer* player) : mPlayer(player)
{
    // The slots are bound once here and connected later: the status slot in fLoad, the other two
    // with each new sync.
    mStatusHandler.fBind<&tStore::fOnStatusEvent>(this);
    mReplyHandler.fBind<&tStore::fOnReplyEvent>(this);
    mCompletedHandler.fBind<&tStore::fOnReady>(this);
}

tStore::~tStore()
{
    // The slots point back at this store, and a request they are connected to may still report
    // after it is gone.
    mStatusHandler.fDisconnectAll();
    mReplyHandler.fDisconnectAll();
    mCompletedHandler.fDisconnectAll();
}

// Loading again destroys the previous collections, so pointers obtained from fOfferCollection do
// not survive it. When there is no client the old collections stay as they are.
void tStore::fLoad(const tStoreTables& tables)
{
    Client::tClient* const client = mPlayer != nullptr ? mPlayer->fWebClient() : nullptr;
    if (client == nullptr)
    {
        return;
    }
    mCollections.clear();
    const u32 rows = tables.mCollections ? tables.mCollections->fRowCount() : 0u;
    mCollections.reserve(rows);
    for (u32 row = 0; row < rows; ++row)
    {
        mCollections.emplace_back();
        mCollections.back().fInit(client, static_cast<s32>(row), tables);
    }
    // A sync already under way decides by its status whether another follows; with none pending
    // that step is taken directly.
    if (mSync && mSync->fIsPending())
    {
        mSync->fCompletion().fConnect(&mStatusHandler);
    }
    else
    {
        fEndOfStatus();
    }
}

const tStoreOfferCollection* tStore::fOfferCollection(s32 index) const
{
    return index >= 0 && index < fOfferCollectionCount() ? &mCollections[static_cast<std::size_t>(index)] : nullptr;
}

const tStoreOfferCollection* tStore::fOfferCollectionByKey(const tStringPtr& rowName) const
{
    for (const tStoreOfferCollection& collection : mCollections)
    {
        if (collection.fRowName() == rowName)
        {
            return &collection;
        }
    }
    return nullptr;
}

tStoreOffer* tStore::fFindStoreOffer(const tStringPtr& rowName) const
{
    for (const tStoreOfferCollection& collection : mCollections)
    {
        if (tStoreOffer* const offer = collection.fFindOffer(rowName))
        {
            return offer;
        }
    }
    return nullptr;
}

// The order of the upsell ids is their priority: the first that exists and is available wins, and
// names without an offer are skipped.
tStoreOffer* tStore::fFindUpsellForStoreOffer(const tStringPtr& rowName) const
{
    const tStoreOffer* const offer = fFindStoreOffer(rowName);
    if (offer == nullptr)
    {
        return nullptr;
    }
    for (const tStringPtr& upsellName : offer->fUpsellOfferIds())
    {
        tStoreOffer* const upsell = fFindStoreOffer(upsellName);
        if (upsell != nullptr && upsell->fIsAvailable())
        {
            return upsell;
        }
    }
    return nullptr;
}

bool tStore::fIsOfferNew(const tStringPtr& rowName) const
{
    // A cleared mark outranks the offer's default, and a name that matches no offer is not new.
    if (const std::vector<tStringPtr>* const cleared = mPlayer != nullptr ? mPlayer->fClearedOffers() : nullptr)
    {
        if (std::find(cleared->begin(), cleared->end(), rowName) != cleared->end())
        {
            return false;
        }
    }
    const tStoreOffer* const offer = fFindStoreOffer(rowName);
    return offer != nullptr && offer->fNewByDefault();
}

void tStore::fClearOfferIsNew(const tStringPtr& rowName)
{
    std::vector<tStringPtr>* const cleared = mPlayer != nullptr ? mPlayer->fClearedOffers() : nullptr;
    // The search keeps each name from being added twice by this method, so clearing again does not
    // lengthen the player's list.
    if (cleared != nullptr && std::find(cleared->begin(), cleared->end(), rowName) == cleared->end())
    {
        cleared->push_back(rowName);
    }
}

// The callback returns true to stop the walk and false to go on.
void tStore::fForEachCollection(const std::function<bool(const tStoreOfferCollection&)>& callback) const
{
    for (const tStoreOfferCollection& collection : mCollections)
    {
        if (callback(collection))
        {
            return;
        }
    }
}

void tStore::fForEachCollectionWithSection(const tStringPtr& tag,
                                           const std::function<bool(const tStoreOfferCollection&)>& callback) const
{
    // A collection without the tag yields false before the callback is reached, so the walk simply
    // continues.
    fForEachCollection([&](const tStoreOfferCollection& collection)
                       { return collection.fHasSectionTag(tag) && callback(collection); });
}

void tStore::fForEachOffer(const std::function<bool(tStoreOffer&)>& callback) const
{
    for (const tStoreOfferCollection& collection : mCollections)
    {
        for (s32 i = 0; i < collection.fOfferCount(); ++i)
        {
            if (callback(*collection.fOffer(i)))
            {
                // Leaves both loops, so no later collection is visited either.
                return;
            }
        }
    }
}

void tStore::fCollectResourcePaths(const std::function<void(const tFilePathPtr&)>& callback) const
{
    for (const tStoreOfferCollection& collection : mCollections)
    {
        collection.fCollectResourcePaths(callback);
    }
}

bool tStore::fIsAvailable() const
{
    return fIsInternetAvailable() && !mSyncFailed;
}

// Replaces the held purchase without ending it; fPurchase makes sure beforehand that none is
// running.
void tStore::fStartPurchase(tStoreOffer& offer)
{
    if (mPlayer != nullptr)
    {
        mPurchase = tStorePurchasePtr(new tStorePurchase(offer, *mPlayer));
    }
}

bool tStore::fPurchase(const tStringPtr& rowName)
{
    tStoreOffer* const offer = fFindStoreOffer(rowName);
    if (mPlayer == nullptr || offer == nullptr || !offer->fIsAvailable() || (mPurchase && !mPurchase->fIsFinished()))
    {
        return false;
    }
    fStartPurchase(*offer);
    tStorePurchase& purchase = *mPurchase;
    // Tests whether a price record exists at all; whether its price can be used is asked
    // separately below.
    if (offer->fExternalOffer())
    {
        // Real money only: such an offer is never granted for tokens. An unknown price, or a
        // platform transaction still pending, ends the purchase at once rather than leaving it
        // running to block the store.
        if (!offer->fHasExternalOffer() || mPlayer->fRealMoneyTransactionPending())
        {
            purchase.fFailUnsent();
            return false;
        }
        // This reference, also captured by the callback, keeps the purchase alive if the UI
        // releases it meanwhile. Its address then cannot be reused, so comparing it with mPurchase
        // reliably tells an old purchase from a new one.
        const tStorePurchasePtr started = mPurchase;
        const bool posted = mPlayer->fPostPlatformTransaction(
            offer->fExternalOffer(),
            [this, started](s32 status)
            {
                // A purchase the UI let go ends with nothing more (the player's open wallet
                // transaction may be another's now); a transaction made for it still reaches
                // the player through the sync's completed transactions.
                if (mPurchase != started)
                {
                    if (status == 200)
                    {
                        fRequestSync();
                    }
                    return;
                }
                // Starts a new sync even if one is pending, as that one may have begun before this
                // transaction. If none can be started no reply would come, so the purchase fails
                // at once instead of running on and blocking the next.
                if (status == 200 && fStartTransactionSync() != nullptr)
                {
                    mAwaitingPurchaseReply = true;
                }
                else
                {
                    started->fFail();
                }
            });
        if (!posted)
        {
            purchase.fFail();
        }
        return true;
    }
    // A balance equal to the price is enough: 100 tokens buy an offer at 100. Spending comes
    // before granting, so a refused spend grants nothing.
    if (mPlayer->fStoreTokens() >= static_cast<u32>(offer->fTokenPrice()) &&
        mPlayer->fSpendStoreTokens(static_cast<u32>(offer->fTokenPrice())))
    {
        offer->fGrant(*mPlayer);
        purchase.fSucceed();
        return true;
    }
    purchase.fFail();
    return false;
}

bool tStore::fOnCompletedTransaction(u64 offerKey, u64 transactionKey)
{
    if (mPlayer == nullptr)
    {
        return false;
    }
    tStoreOffer* found = nullptr;
    fForEachOffer(
        [&](tStoreOffer& offer)
        {
            if (offer.fExternalOffer() && static_cast<u64>(offer.fExternalOffer()->fOfferId()) == offerKey)
            {
                found = &offer;
                return true;
            }
            return false;
        });
    // The search picks only offers with an external record, so it can be read here. Just the first
    // match counts: if its found bit is clear, no later offer is tried.
    if (found == nullptr || (found->fExternalOffer()->fFlags() & Client::tOfferPrice::cFlagFound) == 0)
    {
        return false;
    }
    found->fGrant(*mPlayer, transactionKey);
    return true;
}

void tStore::fRequestSync()
{
    // Requests made while a reply is awaited collapse into one: three calls set the same flag, and
    // fOnSyncReply starts a single further sync.
    if (mSync && mSync->fIsPending() && mReplySubscribed)
    {
        mSyncAgain = true;
        return;
    }
    fStartTransactionSync();
}

Client::tSteamTransactionVerify* tStore::fStartTransactionSync()
{
    if (mPlayer == nullptr || !mPlayer->fHasPlatformAccount())
    {
        return nullptr;
    }
    // The new sync also answers any request noted so far. The old slots are disconnected so that a
    // replaced sync can neither end a purchase nor report transactions into this one.
    mSyncAgain = false;
    mReplyHandler.fDisconnectAll();
    mReplySubscribed = false;
    mCompletedHandler.fDisconnectAll();
    mHandledCompleted = false;
    const Client::tTransactionIdListPtr completed(new Client::tTransactionIdList);
    if (const std::vector<u64>* const keys = mPlayer->fGrantedTransactionKeys())
    {
        for (const u64 key : *keys)
        {
            completed->mIds.push_back(static_cast<s64>(key));
        }
    }
    mSync = Client::fVerifySteamTransactions(mPlayer->fWebClient(), completed, &mCompletedHandler);
    // Without a request mReplySubscribed stays false, so fRequestSync does not wait for a reply
    // that cannot come.
    if (mSync)
    {
        mSync->fCompletion().fConnect(&mReplyHandler);
        mReplySubscribed = true;
    }
    return mSync.fGetRawPtr();
}

void tStore::fOnSyncStatus(s32 status, u32 sendCount)
{
    // A 401 with a send count of 0 or 1 leaves the slot connected for the next sending's status;
    // with a count of 2 it falls through and marks the sync failed.
    if (status == 401 && sendCount <= 1)
    {
        return;
    }
    mSyncFailed = !(status == 200 || status == 204);
    fEndOfStatus();
}

void tStore::fEndOfStatus()
{
    if (!mSyncFailed)
    {
        fRequestSync();
    }
    // The status slot serves one decision only; later syncs are followed through their reply.
    mStatusHandler.fDisconnectAll();
}

void tStore::fOnSyncReply(s32 status)
{
    mReplyHandler.fDisconnectAll();
    mReplySubscribed = false;
    // Saves before the purchase ends, so grants are handed to the profile save whatever the
    // reply's status.
    if (mHandledCompleted && mPlayer != nullptr)
    {
        mPlayer->fSaveProfile();
    }
    mHandledCompleted = false;
    if (mAwaitingPurchaseReply)
    {
        // Cleared even if the UI has released the purchase, so a later reply cannot end a
        // different one by mistake.
        mAwaitingPurchaseReply = false;
        if (mPurchase)
        {
            if (status == 200)
            {
                mPurchase->fSucceed();
            }
            else
            {
                mPurchase->fFail();
            }
        }
    }
    // Comes last because starting a sync resets the flags and slots that the steps above still
    // use.
    if (mSyncAgain)
    {
        fStartTransactionSync();
    }
}

void tStore::fOnStatusEvent(Client::tRequestBase* request)
{
    fOnSyncStatus(request->fHttpStatus(), request->fRetryState().mSendCount);
}

void tStore::fOnReplyEvent(Client::tRequestBase* request)
{
    fOnSyncReply(request->fHttpStatus());
}

void tStore::fOnReady(const Client::tSteamTransactionReady* ready)
{
    // The reply counts as having handled completed transactions once one was reported.
    mHandledCompleted = true;
    // A null event grants nothing, yet the reply will still save the profile.
    if (ready != nullptr)
    {
        fOnCompletedTransaction(ready->mOfferId, ready->mTransactionId);
    }
}
} // namespace Gav
