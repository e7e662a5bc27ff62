#pragma once

// The batched request for the prices of store offers: the offer ids that price objects of one
// client ask for before it is sent are collected in one "GET" "/v2/game/steamoffers" with the
// parameter "offerids" (the ids above 0, in the order asked, joined by commas). Each send
// builds the HTTP request anew; it is sent at most once, and its completion reaches every
// price object that joined it. Main thread only.

#include "engine/base/core/Types.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <vector>

namespace Gav::Client
{
class tSteamOffersRequest : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // The client's request that still takes ids, with the ids added (each at most once), or a
    // new one queued on queue 2; null without a connection or ids.
    static Ekr::tRefCounterPtr<tSteamOffersRequest> fForOffers(tClient* client,
                                                               const std::vector<Ekr::s64>& ids);

    ~tSteamOffersRequest() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override { return mInner ? mInner->fHttpStatus() : 0; }
    ePoll fPoll() override { return mInner ? mInner->fPoll() : cPollIdle; }
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override;
    tResponseBody fResponseBody() const { return mInner ? mInner->fResponseBody() : tResponseBody(); }

    const std::vector<Ekr::s64>& fOfferIds() const noexcept { return mOfferIds; }
    // Whether later ids still join this request.
    bool fTakesIds() const noexcept;

private:
    explicit tSteamOffersRequest(tClient* client);
    void fAddIds(const std::vector<Ekr::s64>& ids);
    void fLeavePending() noexcept;
    void fOnInnerFinished(tRequestBase* inner);

    tClientWeakPtr mClient;
    std::vector<Ekr::s64> mOfferIds;
    tHttpRequestPtr mInner;
    tRequestSlot mInnerListener;
};
} // namespace Gav::Client
