#pragma once

// The price of a store offer of the game's web backend, as the store shows it: one shared
// object per client and offer id, which asks the backend for its record through the client's
// batched offers request. The reply says whether the offer was found, whether it can be
// bought again (its transaction flags have bit 0 clear) and, when it can be bought, its cost
// in cents, display texts and currency. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tCurrencyCode.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <string_view>

namespace Gav::Client
{
class tSteamOffersRequest;

// One element of the offers reply.
struct tPriceRecord
{
    Ekr::s64 mOfferId = 0;
    Ekr::s64 mCostInCents = -1;
    Ekr::u32 mTransactionFlags = 0;
    bool mHasCompletedTransactions = false;
    Ekr::tCurrencyCode mCurrency;
    Ekr::tLocalizedString mDisplayPrice;
    Ekr::tLocalizedString mDisplayListPrice;

    // Members that are absent or of another kind keep their defaults; the display texts are
    // decoded from UTF-8.
    static tPriceRecord fRead(const Ekr::tJsonObject& object);
};

class tOfferPrice : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cFlagFound = 1;
    static constexpr Ekr::u32 cFlagPriced = 2;
    static constexpr Ekr::u32 cFlagRepeatable = 4;

    // The price object of the client's offer, made (and asked for) on the first call; null
    // for offer id 0 or no client. A found object whose offer was not found asks again.
    static Ekr::tRefCounterPtr<tOfferPrice> fForOffer(tClient* client, Ekr::s64 offerId);

    ~tOfferPrice() override;

    // Makes sure a request for the offer is pending: true when one is; false when the client
    // is gone or has no connection (the old values stay).
    bool fRequest();

    Ekr::u32 fFlags() const noexcept { return mFlags; }
    Ekr::s64 fOfferId() const noexcept { return mOfferId; }
    tClient* fClient() const noexcept { return mClient.fGet(); }
    // 0 unless priced.
    Ekr::f64 fPrice() const noexcept { return (mFlags & cFlagPriced) != 0 ? mPrice : 0.0; }
    // The empty text unless priced.
    const Ekr::tLocalizedString& fDisplayPrice() const noexcept;
    const Ekr::tLocalizedString& fDisplayListPrice() const noexcept;
    const Ekr::tCurrencyCode& fCurrency() const noexcept { return mCurrency; }
    bool fCurrencySet() const noexcept { return mCurrencySet != 0; }
    bool fHasPendingRequest() const noexcept { return static_cast<bool>(mPending); }

private:
    tOfferPrice(tClient* client, Ekr::s64 offerId);
    void fOnReply(tRequestBase* request);

    tOfferPrice* mPrevious = nullptr;
    tOfferPrice* mNext = nullptr;
    Ekr::u32 mFlags = 0;
    Ekr::s64 mOfferId = 0;
    tClientWeakPtr mClient;
    Ekr::f64 mPrice = 0.0;
    Ekr::tLocalizedString mDisplayPrice;
    Ekr::tLocalizedString mDisplayListPrice;
    Ekr::tCurrencyCode mCurrency;
    Ekr::u32 mCurrencySet = 0;
    Ekr::tRefCounterPtr<tSteamOffersRequest> mPending;
    tRequestSlot mReplyListener;
};
using tOfferPricePtr = Ekr::tRefCounterPtr<tOfferPrice>;
} // namespace Gav::Client
