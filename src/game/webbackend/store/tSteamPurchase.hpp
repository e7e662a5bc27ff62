#pragma once

// Buying through Steam, from the price object of a store offer. A backend offer (id above 0)
// is a micro-transaction: the backend opens a Steam transaction for it ("POST"
// "/v1/game/steamtransaction") and Steam asks the user in its overlay, whose answer for that
// order (callback 152) decides the job: 200 authorised, 402 not. Downloadable content (id below
// 0, the application being the negated low 32 bits) is bought on its store page in the Steam
// overlay: the content installing (callback 1005) is a success, the overlay closing first
// records a failure (402).
//
// Both jobs run in the client's active slot; a job that waits for Steam longer than
// "GameClient_Requests_PurchaseTimeLimitS" (600 s) fails with 500, so that it cannot hold the
// client's only slot for good. Neither is sent twice: a transaction the backend may have opened
// already is never posted again. Main thread only: the Steam pump delivers the callbacks.

#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "game/webbackend/store/tOfferPrice.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"
#include "game/webbackend/store/tSteamTransactionState.hpp"
#include "platform/steam/SteamCallbacks.hpp"

#include <vector>

namespace Gav::Client
{
// The class both purchase jobs answer for.
struct tSteamPurchaseClass
{
    static const tRequestClass cClass;
};

// A job's wait for Steam, measured on the requests' clock.
class tPurchaseTimeLimit
{
public:
    void fStart() noexcept;
    void fStop() noexcept { mRunning = false; }
    // Whether the limit has passed since the start (never while stopped).
    bool fExpired() const noexcept;

private:
    bool mRunning = false;
    Ekr::Time::tStamp mStart = 0;
};

class tSteamTransaction : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // Queues itself on queue 0 of the offer's client.
    tSteamTransaction(const tHttpRequestPtr& request, const tOfferPricePtr& offer);
    ~tSteamTransaction() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override;
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override;

    const tSteamTransactionState& fState() const noexcept { return mState; }
    bool fStateKnown() const noexcept { return mStateKnown; }
    bool fMatched() const noexcept { return mMatched; }
    const tRequest& fRequest() const noexcept { return *mRequest; }

    // Authorisations kept until the transaction is known; more are dropped, oldest first.
    static constexpr Ekr::u32 cMaxPendingResponses = 64;

private:
    void fOnRequestFinished(tRequestBase* request);
    void fOnAuthorization(const Platform::Steam::tMicroTxnAuthorizationResponse& response);
    void fMatch();

    tHttpRequestPtr mRequest;
    Platform::Steam::tCallback<Platform::Steam::tMicroTxnAuthorizationResponse, tSteamTransaction> mCallback;
    tSteamTransactionState mState;
    bool mStateKnown = false;
    Platform::Steam::tMicroTxnAuthorizationResponse mResponse;
    bool mMatched = false;
    tOfferPricePtr mOffer;
    std::vector<Platform::Steam::tMicroTxnAuthorizationResponse> mPendingResponses;
    tPurchaseTimeLimit mLimit;
    bool mTimedOut = false;
    tRequestSlot mRequestListener;
};

class tSteamStorePurchase : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // Queues itself on queue 0 of the offer's client.
    explicit tSteamStorePurchase(const tOfferPricePtr& offer);
    ~tSteamStorePurchase() override = default;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override;
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    // Opens the store page; fails when the overlay cannot be shown.
    bool fSend(tClientContext& context) override;

    Ekr::u32 fAppId() const noexcept;

private:
    void fOnOverlay(const Platform::Steam::tGameOverlayActivated& overlay);
    void fOnInstalled(const Platform::Steam::tDlcInstalled& installed);

    Platform::Steam::tCallback<Platform::Steam::tGameOverlayActivated, tSteamStorePurchase> mOverlayCallback;
    Platform::Steam::tCallback<Platform::Steam::tDlcInstalled, tSteamStorePurchase> mInstalledCallback;
    Ekr::u32 mOverlayOpen = 0;
    Ekr::u32 mStarted = 0;
    Ekr::u32 mSucceeded = 0;
    Ekr::u32 mDone = 0;
    tOfferPricePtr mOffer;
    tPurchaseTimeLimit mLimit;
    bool mTimedOut = false;
};

// The purchase job of an offer whose client has a connection, queued on queue 0; null
// otherwise, for offer id 0, for a backend offer that is not priced or whose currency is not
// known, or when the request cannot be made. Downloadable content needs no price: its store
// page shows Steam's.
tRequestPtr fPostSteamTransaction(const tOfferPricePtr& offer);
} // namespace Gav::Client
