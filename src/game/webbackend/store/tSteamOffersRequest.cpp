/*
 * Gathers the offer ids asked for on behalf of one client and sends them as a single GET. A
 * request takes ids while it is in the pending list; fSend takes it out before building the query,
 * so later ids start a new request. The client queues this outer request and the price objects
 * listen to it, while status, poll and body come from an inner HTTP request whose completion
 * finishes the outer one.
 */
#include "game/webbackend/store/tSteamOffersRequest.hpp"

#include "engine/base/text/StringUtil.hpp"

#include <algorithm>

namespace Gav::Client
{
namespace
{
// The offers requests that still take ids; main thread.
std::vector<tSteamOffersRequest*>& fPendingOffersRequests()
{
    // Allocated once and never deleted, so the list is still there for requests destroyed during
    // static teardown.
    static auto* const requests = new std::vector<tSteamOffersRequest*>;
    return *requests;
}
} // namespace

const tRequestClass tSteamOffersRequest::cClass = {"Client::tSteamOffersRequest"};

tSteamOffersRequest::tSteamOffersRequest(tClient* client) : mClient(client)
{
    // Each send makes a new HTTP request: a retry would send one at once, without its wait.
    fSetMaxSends(1);
    mInnerListener.fBind<&tSteamOffersRequest::fOnInnerFinished>(this);
    fPendingOffersRequests().push_back(this);
}

tSteamOffersRequest::~tSteamOffersRequest()
{
    // The list holds plain pointers, so a request destroyed unsent has to remove itself; after a
    // send there is nothing left to remove.
    fLeavePending();
    mInnerListener.fDisconnectAll();
}

Ekr::tRefCounterPtr<tSteamOffersRequest> tSteamOffersRequest::fForOffers(tClient* client,
                                                                         const std::vector<Ekr::s64>& ids)
{
    if (client == nullptr || !client->fConnection() || ids.empty())
    {
        return {};
    }
    for (tSteamOffersRequest* pending : fPendingOffersRequests())
    {
        if (pending->mClient.fGet() == client)
        {
            pending->fAddIds(ids);
            return Ekr::tRefCounterPtr<tSteamOffersRequest>(pending);
        }
    }
    Ekr::tRefCounterPtr<tSteamOffersRequest> request(new tSteamOffersRequest(client));
    request->fAddIds(ids);
    client->fQueueRequest(request.fGetRawPtr(), 2);
    return request;
}

void tSteamOffersRequest::fAddIds(const std::vector<Ekr::s64>& ids)
{
    for (const Ekr::s64 id : ids)
    {
        // Keeps the order of first asking: 11, 12, 11 gives 11, 12.
        if (std::find(mOfferIds.begin(), mOfferIds.end(), id) == mOfferIds.end())
        {
            mOfferIds.push_back(id);
        }
    }
}

bool tSteamOffersRequest::fTakesIds() const noexcept
{
    const std::vector<tSteamOffersRequest*>& pending = fPendingOffersRequests();
    return std::find(pending.begin(), pending.end(), this) != pending.end();
}

void tSteamOffersRequest::fLeavePending() noexcept
{
    std::erase(fPendingOffersRequests(), this);
}

tRequestBase* tSteamOffersRequest::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

void tSteamOffersRequest::fReleaseTransfer()
{
    if (mInner)
    {
        mInner->fReleaseTransfer();
    }
}

bool tSteamOffersRequest::fSend(tClientContext& context)
{
    tClient* const client = mClient.fGet();
    if (client == nullptr || !client->fConnection())
    {
        return false;
    }
    // Comes after the connection check: a send refused above leaves the request taking ids.
    fLeavePending();
    std::string ids;
    for (const Ekr::s64 id : mOfferIds)
    {
        // Ids of 0 or below stay in mOfferIds but are not sent: 11, 12, -5 gives "11,12".
        if (id > 0)
        {
            if (!ids.empty())
            {
                ids += ',';
            }
            ids += Ekr::StringUtil::fIntToString(id);
        }
    }
    tRequestDesc description(client->fConnection(), "GET", "/v2/game/steamoffers");
    description.mParameters.fSet(Ekr::tStringPtr("offerids"), ids);
    tHttpRequestPtr inner = tRequest::fCreate(description);
    // Cuts the tie to the inner request of an earlier send, whose late completion would otherwise
    // finish this one.
    mInnerListener.fDisconnectAll();
    mInner = inner;
    if (!mInner)
    {
        return false;
    }
    mInner->fSetMaxSends(1);
    // Connected before the send, so that a completion during it is not missed.
    mInner->fCompletion().fConnect(&mInnerListener);
    return mInner->fTrySend(context);
}

void tSteamOffersRequest::fOnInnerFinished(tRequestBase*)
{
    fFinish(false);
}
} // namespace Gav::Client
