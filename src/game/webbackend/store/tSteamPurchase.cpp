/*
 * Runs two kinds of Steam purchase, chosen by the sign of the offer id. fPostSteamTransaction
 * makes a job that queues itself on the offer's client, which then sends and polls it. A backend
 * transaction needs both the reply with the order id and Steam's authorization of that order,
 * which may come in either order. A store-page purchase opens the overlay and waits until it
 * closes, noting whether the content was installed. Both are bounded by a time limit and report
 * 200 for bought, 402 for not bought and 500 for out of time.
 */
#include "game/webbackend/store/tSteamPurchase.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"

namespace Gav::Client
{
const tRequestClass tSteamPurchaseClass::cClass = {"Client::tSteamPurchase"};
const tRequestClass tSteamTransaction::cClass = {"Client::tSteamTransaction"};
const tRequestClass tSteamStorePurchase::cClass = {"Client::tSteamStorePurchase"};

namespace
{
// Steam's store-page flag: add the item to the cart and show the cart.
constexpr Ekr::s32 cAddToCartAndShow = 2;

// Called from the jobs' constructors, so a job is queued before its maker holds a pointer to it.
// Without an offer or a client nothing is queued.
void fQueueOnOffersClient(tRequestBase* job, const tOfferPricePtr& offer)
{
    if (offer && offer->fClient() != nullptr)
    {
        offer->fClient()->fQueueRequest(job, 0);
    }
}
} // namespace

void tPurchaseTimeLimit::fStart() noexcept
{
    mRunning = true;
    mStart = fNow();
}

// A limit that is not running does not expire, nor does one whose clock reads earlier than its
// start. The bound is inclusive: with a limit of 60 seconds, exactly 60 counts as expired.
bool tPurchaseTimeLimit::fExpired() const noexcept
{
    const Ekr::Time::tStamp now = fNow();
    return mRunning && now >= mStart &&
           Ekr::Time::fStampDeltaSeconds(mStart, now) >= Settings::fPurchaseTimeLimitS();
}

// ---- tSteamTransaction ----

tSteamTransaction::tSteamTransaction(const tHttpRequestPtr& request, const tOfferPricePtr& offer)
    : mRequest(request), mOffer(offer)
{
    // One send for the job and one for its HTTP request, so that a failure does not post the order
    // again.
    fSetMaxSends(1);
    mRequest->fSetMaxSends(1);
    mRequestListener.fBind<&tSteamTransaction::fOnRequestFinished>(this);
    mRequest->fCompletion().fConnect(&mRequestListener);
    fQueueOnOffersClient(this, mOffer);
}

tSteamTransaction::~tSteamTransaction()
{
    mRequestListener.fDisconnectAll();
}

// Answers to its own class and to the one both kinds of purchase share, so a caller can recognise
// a purchase without knowing its kind.
tRequestBase* tSteamTransaction::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass || requestClass == &tSteamPurchaseClass::cClass
               ? this
               : tRequestBase::fQueryDerived(requestClass);
}

// An HTTP status other than 200 is passed on. After a 200 the result is 0 while the authorization
// is awaited, 500 once the time is up, and 200 or 402 as the matching authorization says.
Ekr::s32 tSteamTransaction::fHttpStatus() const
{
    const Ekr::s32 status = mRequest->fHttpStatus();
    if (status != 200)
    {
        return status;
    }
    if (mTimedOut)
    {
        return 500;
    }
    if (!mMatched)
    {
        return 0;
    }
    return mResponse.mAuthorized != 0 ? 200 : 402;
}

ePoll tSteamTransaction::fPoll()
{
    const ePoll poll = mRequest->fPoll();
    if (poll == cPollFailed)
    {
        fFinish(true);
        return cPollFailed;
    }
    if (poll != cPollDone)
    {
        return poll;
    }
    // After a 200 reply the purchase is not over: the job keeps running until fMatch finds the
    // authorization or the limit expires.
    if (!mMatched)
    {
        if (!mLimit.fExpired())
        {
            return cPollRunning;
        }
        Ekr::fLogPrint(cLogGroupClient, "Steam authorization of a purchase did not come in time\n");
        // Set before fFinish, so that listeners reading the status find 500 and not the 0 of a
        // purchase still waiting.
        mTimedOut = true;
        mCallback.fUnregister();
        fFinish(true);
        return cPollFailed;
    }
    // The purchase may have changed the offer's record: one that can be bought only once loses its
    // price with the next reply.
    if (fHttpStatus() == 200)
    {
        mOffer->fRequest();
    }
    fFinish(true);
    return cPollDone;
}

// Returns the job to its state before a send. The kept responses and the order id go together, so
// nothing from one run can match in the next.
void tSteamTransaction::fReleaseTransfer()
{
    mCallback.fUnregister();
    mMatched = false;
    mResponse = {};
    mState = {};
    mStateKnown = false;
    mPendingResponses.clear();
    mLimit.fStop();
    mTimedOut = false;
    mRequest->fReleaseTransfer();
}

bool tSteamTransaction::fSend(tClientContext& context)
{
    if (!mMatched)
    {
        // Registered before the send, since the authorization may arrive ahead of the reply that
        // tells the order id; it is then kept until the id is known.
        mCallback.fRegister(this, &tSteamTransaction::fOnAuthorization);
    }
    return mRequest->fTrySend(context);
}

void tSteamTransaction::fOnRequestFinished(tRequestBase* request)
{
    if (request->fHttpStatus() != 200)
    {
        return;
    }
    // A reply that does not read leaves the zero state, which no order matches.
    tSteamTransactionState state;
    if (!state.fReadReply(mRequest->fResponseBody().fView()))
    {
        state = {};
    }
    mState = state;
    mStateKnown = true;
    // The time counts from the reply, not from the send. It has to start before fMatch, which
    // stops it when the authorization is already there; the other way round it would be left
    // running.
    mLimit.fStart();
    fMatch();
}

void tSteamTransaction::fOnAuthorization(const Platform::Steam::tMicroTxnAuthorizationResponse& response)
{
    if (mMatched)
    {
        return;
    }
    // A full list gives up its oldest response to make room for the new one.
    if (mPendingResponses.size() >= cMaxPendingResponses)
    {
        mPendingResponses.erase(mPendingResponses.begin());
    }
    mPendingResponses.push_back(response);
    if (mStateKnown)
    {
        fMatch();
    }
}

void tSteamTransaction::fMatch()
{
    if (mMatched || !mStateKnown)
    {
        return;
    }
    for (const Platform::Steam::tMicroTxnAuthorizationResponse& response : mPendingResponses)
    {
        // The check for 0 keeps the state of an unreadable reply from matching a response whose
        // order id is 0.
        if (mState.mId != 0 && response.mOrderId == static_cast<Ekr::u64>(mState.mId))
        {
            mResponse = response;
            mMatched = true;
            mLimit.fStop();
            mCallback.fUnregister();
            break;
        }
    }
    // With the order id known, responses that did not match belong to other orders. The matching
    // one was copied to mResponse, so clearing the list does not lose it.
    mPendingResponses.clear();
}

// ---- tSteamStorePurchase ----

tSteamStorePurchase::tSteamStorePurchase(const tOfferPricePtr& offer) : mOffer(offer)
{
    fSetMaxSends(1);
    fQueueOnOffersClient(this, mOffer);
}

tRequestBase* tSteamStorePurchase::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass || requestClass == &tSteamPurchaseClass::cClass
               ? this
               : tRequestBase::fQueryDerived(requestClass);
}

// Store-page offers carry the app id negated. The subtraction is done on unsigned words, where
// wrapping is defined: offer -1000 becomes 0xFFFFFC18, and 0 minus that is 1000.
Ekr::u32 tSteamStorePurchase::fAppId() const noexcept
{
    return 0u - static_cast<Ekr::u32>(static_cast<Ekr::u64>(mOffer->fOfferId()));
}

Ekr::s32 tSteamStorePurchase::fHttpStatus() const
{
    if (mTimedOut)
    {
        return 500;
    }
    if (mDone == 0)
    {
        return 0;
    }
    return mSucceeded != 0 ? 200 : 402;
}

ePoll tSteamStorePurchase::fPoll()
{
    if (mStarted == 0)
    {
        return cPollIdle;
    }
    // An install notice alone does not end the job: it goes on running until the overlay is closed
    // too, or the time is up.
    if (mDone == 0 || mOverlayOpen != 0)
    {
        if (!mLimit.fExpired())
        {
            return cPollRunning;
        }
        Ekr::fLogPrint(cLogGroupClient, "Steam store purchase did not end in time\n");
        mTimedOut = true;
        mOverlayCallback.fUnregister();
        mInstalledCallback.fUnregister();
        fFinish(true);
        return cPollFailed;
    }
    // The outcome is settled: later notices change nothing.
    mOverlayCallback.fUnregister();
    mInstalledCallback.fUnregister();
    fFinish(true);
    return cPollDone;
}

void tSteamStorePurchase::fReleaseTransfer()
{
    mOverlayCallback.fUnregister();
    mInstalledCallback.fUnregister();
    mOverlayOpen = mStarted = mSucceeded = mDone = 0;
    mLimit.fStop();
    mTimedOut = false;
}

bool tSteamStorePurchase::fSend(tClientContext&)
{
    // Checked before anything is registered, so a refused send leaves no callbacks behind.
    if (!Platform::Steam::fIsInitialised() || !Platform::Steam::fIsOverlayEnabled())
    {
        return false;
    }
    // Both callbacks are in place before the overlay opens, so that no notice of it is missed.
    mOverlayCallback.fRegister(this, &tSteamStorePurchase::fOnOverlay);
    mInstalledCallback.fRegister(this, &tSteamStorePurchase::fOnInstalled);
    Platform::Steam::fActivateGameOverlayToStore(fAppId(), cAddToCartAndShow);
    mOverlayOpen = 1;
    mStarted = 1;
    mLimit.fStart();
    return true;
}

void tSteamStorePurchase::fOnOverlay(const Platform::Steam::tGameOverlayActivated& overlay)
{
    // A non-zero value reports the overlay opening, which settles nothing.
    if (overlay.mActive != 0)
    {
        return;
    }
    // Closing the overlay ends the purchase with what is known then: bought only when the
    // content has installed.
    mOverlayOpen = 0;
    mDone = 1;
    mStarted = 1;
}

void tSteamStorePurchase::fOnInstalled(const Platform::Steam::tDlcInstalled& installed)
{
    // Notices for other content are ignored. An install that comes after the overlay has closed
    // but before the next poll still counts, because the callbacks stay registered until then.
    if (installed.mAppId == fAppId())
    {
        mSucceeded = 1;
        mDone = 1;
    }
}

// ---- the purchase ----

tRequestPtr fPostSteamTransaction(const tOfferPricePtr& offer)
{
    tClient* const client = offer ? offer->fClient() : nullptr;
    if (client == nullptr || !client->fConnection())
    {
        return {};
    }
    // Downloadable content is priced by Steam's store page: the backend has no record of it.
    const Ekr::s64 offerId = offer->fOfferId();
    if (offerId < 0)
    {
        return tRequestPtr(new tSteamStorePurchase(offer));
    }
    // A backend order needs a priced offer with its currency, so one not found, or already bought
    // for good, gives null.
    if (offerId == 0 || (offer->fFlags() & tOfferPrice::cFlagPriced) == 0 || !offer->fCurrencySet())
    {
        return {};
    }
    Ekr::tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("offerId", Ekr::StringUtil::fIntToString(offerId));
    writer.fMember("currency", offer->fCurrency().fCStr());
    writer.fMember("language", Ekr::tLocMgr::fInstance().fLanguageCode());
    writer.fEndObject();
    const std::string body = fJsonText(writer);
    if (body.empty())
    {
        return {};
    }
    const tHttpRequestPtr request = tRequest::fCreate(
        tRequestDesc(client->fConnection(), "POST", "/v1/game/steamtransaction", body.c_str()));
    if (!request)
    {
        return {};
    }
    // The constructor has already queued the job; the returned pointer lets the caller follow it.
    return tRequestPtr(new tSteamTransaction(request, offer));
}
} // namespace Gav::Client
